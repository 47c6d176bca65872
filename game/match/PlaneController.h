#pragma once
// The transport plane: it flies straight at a constant speed, offers the jump button while
// its local z is inside (zMin, zMax), and forces the jump at zMin. The jump hides the
// flight-phase objects and releases the player character, which rides inactive under the
// plane until then.
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

class PlaneController : public eng::Component {
 public:
  float speed = 15;
  float zMax = 300;
  float zMin = 200;
  eng::ObjectRef plane;
  eng::ObjectRef indicatorObject;
  eng::ObjectRef mapKorpus;
  eng::ObjectRef freefall_btn;
  eng::ObjectRef planeController;
  bool isFreefall = false;

  // The jump button's click. Every call starts another jump routine.
  void StartFreefall();

  void OnStart() override;
  void OnUpdate() override;
  const eng::OperationTable* Operations() const override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  eng::Routine MoveForward();
  eng::Routine StartFreefalled();
};
