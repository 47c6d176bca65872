/*
 * Draws a developer window over the game with frame figures, the scene tree, details of the
 * selected object and the latest log lines. While it is visible, CollectGlyphs has to run before
 * Fonts::Rebuild, and Rebuild before the ImGui frame in which Build draws, or new characters are
 * missing from the atlas. A click in the tree sets `selected_`, which the details panel and the
 * next glyph collection read. Log lines arrive through a sink that the overlay shares with the
 * engine's log.
 */
#include "overlay.h"

#include <imgui.h>

#include <cstdio>
#include <cxxabi.h>
#include <typeinfo>

#include "engine/modules/camera.h"
#include "engine/modules/render.h"

namespace render {
namespace {

// Limits both the memory RecentLog keeps and the lines Build lays out in a frame.
constexpr size_t kLogLines = 40;

// typeid on a reference to a polymorphic object names its real class, not Component. If the name
// cannot be demangled, the raw one is shown.
std::string TypeName(const eng::Component& c) {
  int status = 0;
  const char* mangled = typeid(c).name();
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  // __cxa_demangle allocates the result with malloc, so it is freed here once copied; on failure
  // it is null, which free accepts.
  std::free(plain);
  return name;
}

void Vec(const char* label, eng::Vec3 v) { ImGui::Text("%s %.2f %.2f %.2f", label, v.x, v.y, v.z); }

}  // namespace

// Adds the line and then drops the oldest, so the 41st entry pushes out the first. The lock keeps
// this apart from a Lines call on another thread.
void RecentLog::Write(const eng::LogEntry& e) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::string(eng::LogLevelName(e.level)) + ": " + e.text);
  if (lines_.size() > kLogLines) lines_.pop_front();
}

// Returns a copy, so callers can walk the lines without holding the lock while new entries arrive.
std::deque<std::string> RecentLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// The sink is registered for the overlay's whole life and removed in the destructor, so the engine
// must outlive the overlay.
Overlay::Overlay(eng::Engine& engine) : engine_(engine), log_(std::make_shared<RecentLog>()) {
  engine_.GetLog().AddSink(log_);
}

Overlay::~Overlay() { engine_.GetLog().RemoveSink(log_); }

// Mirrors the game's own strings that Build shows: log lines, object names, and the path, tag and
// text of the selection. A new string from the game shown in the window needs its Need call here
// as well.
void Overlay::CollectGlyphs(Fonts& fonts) const {
  if (!visible) return;
  for (const std::string& line : log_->Lines()) fonts.Need(line);
  for (eng::SceneObject* root : engine_.Roots()) TreeGlyphs(*root, fonts);
  if (eng::SceneObject* o = selected_.Get()) {
    fonts.Need(o->Path());
    fonts.Need(o->Tag());
    for (auto& c : o->Components())
      if (auto* text = dynamic_cast<eng::Text*>(c.get())) fonts.Need(text->text);
  }
}

void Overlay::TreeGlyphs(const eng::SceneObject& o, Fonts& fonts) const {
  // Skips the same objects as Tree, together with their children.
  if (o.IsDestroying()) return;
  fonts.Need(o.Name());
  for (eng::Transform* child : o.GetTransform().Children()) TreeGlyphs(child->Object(), fonts);
}

void Overlay::Build(const Fonts& fonts, double frameMs, double drawMs, const DrawStats& stats) {
  if (!visible) return;
  // The pop at the end repeats this test, so the face must not change in between.
  if (fonts.Face()) ImGui::PushFont(fonts.Face());
  // FirstUseEver applies the place and size only when ImGui has none remembered for the window, so
  // a window the user has moved stays put.
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  if (ImGui::Begin("Developer (F1)")) {
    // Shows the face at 15 pixels: 15 / 30 is a scale of 0.5 on the baked size.
    ImGui::SetWindowFontScale(15.0f / Fonts::kBakedSize);
    ImGui::Text("frame %llu  %.2f ms  draw %.2f ms  %d draw calls  %lld triangles",
                static_cast<unsigned long long>(engine_.FrameCount()), frameMs, drawMs, stats.drawCalls, stats.triangles);
    ImGui::Text("scene %d %s  screen %d x %d", engine_.ActiveSceneIndex(), engine_.ActiveSceneName().c_str(),
                engine_.ScreenWidth(), engine_.ScreenHeight());
    if (ImGui::CollapsingHeader("Scene tree", ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::BeginChild("tree", ImVec2(0, 200), true);
      for (eng::SceneObject* root : engine_.Roots()) Tree(*root);
      ImGui::EndChild();
    }
    if (ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) Selected();
    if (ImGui::CollapsingHeader("Log", ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::BeginChild("log", ImVec2(0, 140), true);
      for (const std::string& line : log_->Lines()) ImGui::TextWrapped("%s", line.c_str());
      // Runs after the last line in each frame and aligns it with the bottom, which keeps the
      // newest entry in view.
      ImGui::SetScrollHereY(1.0f);
      ImGui::EndChild();
    }
  }
  // ImGui wants End even when Begin returned false for a collapsed window, so it stands outside
  // the if.
  ImGui::End();
  if (fonts.Face()) ImGui::PopFont();
}

// Draws one object and, when its node is open, its children by recursion.
void Overlay::Tree(eng::SceneObject& o) {
  if (o.IsDestroying()) return;
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.GetTransform().ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  // Grey marks an object that is inactive for whatever reason, while "(off)" marks its own switch.
  // A child left on under a parent that is off is grey without the suffix.
  if (!o.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
  // The object's address is the node's ID, so siblings with the same name open and close
  // separately.
  bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s%s", o.Name().c_str(), o.ActiveSelf() ? "" : " (off)");
  if (!o.ActiveInHierarchy()) ImGui::PopStyleColor();
  // Asks about the item drawn last, so it must come before the children are drawn. With
  // OpenOnArrow, a click on the label selects without unfolding the node.
  if (ImGui::IsItemClicked()) selected_ = eng::ObjectRef(&o);
  if (open) {
    for (eng::Transform* child : o.GetTransform().Children()) Tree(child->Object());
    // Needed only for an open node, since a closed one pushed nothing on ImGui's ID stack.
    ImGui::TreePop();
  }
}

void Overlay::Selected() {
  eng::SceneObject* o = selected_.Get();
  // Get can give null, as when nothing has been picked; the panel then ends here and the input
  // lines below are not shown either.
  if (!o) {
    ImGui::TextUnformatted("click an object in the tree");
    return;
  }
  ImGui::Text("%s  active %s (self %s)  tag '%s'", o->Path().c_str(), o->ActiveInHierarchy() ? "yes" : "no",
              o->ActiveSelf() ? "yes" : "no", o->Tag().c_str());
  const eng::Transform& t = o->GetTransform();
  Vec("position", t.Position());
  Vec("rotation", t.EulerAngles());
  Vec("scale", t.LossyScale());
  for (auto& c : o->Components()) {
    ImGui::BulletText("%s%s", TypeName(*c).c_str(), c->Enabled() ? "" : " (disabled)");
    // The first matching type decides the detail line. Graphic is tested last so that the types
    // above keep their own line even if they derive from it; a new specific type belongs before
    // it.
    if (auto* rt = dynamic_cast<eng::RectTransform*>(c.get())) {
      eng::Rect r = rt->ScreenRect();
      ImGui::Text("    screen rect %.0f %.0f %.0f x %.0f", r.x, r.y, r.width, r.height);
    } else if (auto* text = dynamic_cast<eng::Text*>(c.get())) {
      ImGui::Text("    \"%s\" size %d", text->text.c_str(), text->fontSize);
    } else if (auto* slider = dynamic_cast<eng::Slider*>(c.get())) {
      ImGui::Text("    value %.3f (%.3f..%.3f)", slider->Value(), slider->minValue, slider->maxValue);
    } else if (auto* toggle = dynamic_cast<eng::Toggle*>(c.get())) {
      ImGui::Text("    on %s", toggle->IsOn() ? "yes" : "no");
    } else if (auto* button = dynamic_cast<eng::Button*>(c.get())) {
      ImGui::Text("    interactable %s", button->IsInteractable() ? "yes" : "no");
    } else if (auto* camera = dynamic_cast<eng::Camera*>(c.get())) {
      ImGui::Text("    fov %.1f far %.1f ortho %s depth %.1f", camera->fieldOfView, camera->farClipPlane,
                  camera->orthographic ? "yes" : "no", camera->depth);
    } else if (auto* image = dynamic_cast<eng::Graphic*>(c.get())) {
      ImGui::Text("    colour %.2f %.2f %.2f %.2f", image->color.r, image->color.g, image->color.b, image->color.a);
    }
  }
  const eng::Input& in = engine_.GetInput();
  ImGui::Separator();
  ImGui::Text("axes: Horizontal %.2f Vertical %.2f  virtual: Horizontal %.2f Vertical %.2f",
              in.GetAxis("Horizontal"), in.GetAxis("Vertical"), engine_.GetVirtualInput().GetAxisValue("Horizontal"),
              engine_.GetVirtualInput().GetAxisValue("Vertical"));
  ImGui::Text("touches %d  mouse %.0f %.0f", in.TouchCount(), in.MousePosition().x, in.MousePosition().y);
}

}  // namespace render
