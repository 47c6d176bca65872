#pragma once
// Tilts a scene object by the device's accelerometer, sideways (roll) or forward and back
// (pitch), and writes each tilted reading to a text panel. The panel keeps the latest 200
// lines.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

class GravityContral : public eng::Component {
 public:
  static constexpr size_t kMaxLogLines = 200;

  eng::ObjectRef global;
  eng::Ref<eng::Text> tex;
  eng::Quat q{1, 0, 0, 0};
  float a = 0;
  float b = 0;
  std::string str;
  int32_t isleftright = 0;  // 0 off, 1 sideways, 2 forward and back

  void OnStart() override;
  void OnUpdate() override;
  void DebugText(const std::string& text);
  void OnClear();
  void OnTest();
  const eng::OperationTable* Operations() const override;
};
