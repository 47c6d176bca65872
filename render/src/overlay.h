#pragma once
// The developer overlay: frame time, the scene tree with active flags, the selected object's
// components and the values they publish, and the last log lines.
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/engine.h"
#include "fonts.h"
#include "render/window.h"

namespace render {

class RecentLog : public eng::LogSink {
 public:
  void Write(const eng::LogEntry& e) override;
  std::deque<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
};

class Overlay {
 public:
  explicit Overlay(eng::Engine& engine);
  ~Overlay();
  bool visible = false;
  // Notes the characters of what the overlay shows (log lines, object names, the selected
  // object's texts) while it is visible, before the atlas is rebuilt for the frame.
  void CollectGlyphs(Fonts& fonts) const;
  // ImGui windows for this frame (inside an ImGui frame).
  void Build(const Fonts& fonts, double frameMs, double drawMs, const DrawStats& stats);

 private:
  void Tree(eng::SceneObject& o);
  void TreeGlyphs(const eng::SceneObject& o, Fonts& fonts) const;
  void Selected();
  eng::Engine& engine_;
  std::shared_ptr<RecentLog> log_;
  eng::ObjectRef selected_;
};

}  // namespace render
