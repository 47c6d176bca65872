#pragma once
// UI widgets and the event system. Headless runs keep all of it as data; a window draws the
// same tree. Screen positions are pixels with the origin at the bottom left; a root canvas
// covers the screen, so a UI object's world position is its screen position.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"

namespace eng {

class Material;  // engine/modules/render.h

class Texture;
struct Sprite;

// A Transform with a rectangle: anchors and pivot in the parent's rectangle, a size delta.
class RectTransform : public Transform {
 public:
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, sizeDelta{100, 100};

  // Position of the pivot relative to the anchors' reference point.
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Size in local units: sizeDelta plus the anchors' share of the parent's size.
  Vec2 Size() const;
  // The rectangle in local coordinates around the pivot.
  Rect LocalRect() const;
  // The rectangle in screen pixels (rotation ignored).
  Rect ScreenRect() const;
  Vec2 ScreenCenter() const { return ScreenRect().Center(); }
  // Stretch over the whole parent.
  void Stretch();
};

// Drawing order and tap order are one rule, GraphicsInDrawOrder below. A graphic belongs to
// the sorting canvas above it: the nearest active canvas that overrides sorting, else the root
// canvas. Graphics are drawn by their sorting canvas's sortingOrder, lowest first; within one
// order, in hierarchy order (a parent before its children, an earlier sibling before a later
// one, an earlier root before a later root). The event system's hit test walks the same list
// from the front, so what is drawn on top is what takes the tap.
class Canvas : public Component {
 public:
  static constexpr uint32_t kRenderRole = kRoleCanvas;
  int sortingOrder = 0;
  // A nested canvas that overrides sorting places its subtree by its own sortingOrder
  // instead of its root canvas's.
  bool overrideSorting = false;
  // The screen size the layout is made for. A root canvas covers the screen: it is scaled by
  // the smaller of the screen's and this size's ratios, each way, so the whole layout stays
  // on screen, and its rectangle grows in the other direction. (0, 0): no scaling.
  Vec2 referenceSize{1920, 1080};
  float ScaleFactor() const;
  // Fits a root canvas to the screen (also when the screen's size changes).
  void OnCreate() override;
  bool IsRoot() const;
};

// Clips what lies below it, drawing and taps alike, to its own rectangle (a window onto a
// larger picture that slides under it). Masks inside masks clip to where they overlap.
class RectMask2D : public Component {};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class Graphic : public Component {
 public:
  static constexpr uint32_t kRenderRole = kRoleWidget;
  Color color = Color::White();
  bool raycastTarget = true;
  // A material whose shader the window draws over the graphic; null: none. The window knows
  // "Map/ZoneClip": the circles "_Center" (radius sqrt("_BigRSquare")) and "_CenterSmall"
  // (radius "_SmallR") as rings over the picture. Their units: by default pixels of the
  // graphic's rectangle from its centre; with "_MapTransform" (x, y scale and x, y offset)
  // and "_MapRadiusScale", centre * scale + offset and radius * radius scale are 0..1 of the
  // rectangle from its lower-left corner.
  std::shared_ptr<Material> material;
  RectTransform* Rect() const;
  // The alpha of the CanvasGroups above it, times its own colour's alpha.
  float EffectiveAlpha() const;
};

// Where the graphic may show, in screen pixels: the overlap of the rectangles of the active
// masks on its object and above it; none when no mask holds it (an empty rectangle when
// masks that do not overlap hold it).
std::optional<Rect> ClipRectOf(const Graphic& graphic);

class Image : public Graphic {
 public:
  std::string sprite;
  // A picture made at run time (a screen capture); drawn in place of `sprite` when set.
  std::shared_ptr<Sprite> picture;
  float fillAmount = 1;
  enum class Type { Simple, Sliced, Tiled, Filled } type = Type::Simple;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  // The rectangle of the texture shown, in 0..1 texture coordinates.
  eng::Rect uvRect{0, 0, 1, 1};
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 24;
  enum class Align { Left, Center, Right } alignment = Align::Center;
  // A character of the window's icon face, drawn in place of `text` (centred, 70 % of the
  // rectangle's smaller side) when the window has that face and the character. `text` stays
  // what headless runs read and what a window without the icon face shows.
  std::string icon;
};

class Selectable : public Component {
 public:
  bool interactable = true;
  // Interactable and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
};

class Button : public Selectable {
 public:
  UiEvent<> onClick;
  // The picture its image shows while a finger holds it; none: the image darkens instead.
  std::shared_ptr<Sprite> pressedPicture;
  void OnPointerClick(PointerEventData& e) override;
  // As a click would, for tests and the window's keyboard navigation.
  void Press();
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  ToggleGroup* group = nullptr;
  bool IsOn() const { return isOn_; }
  // Sets the value; raises onValueChanged when it changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  void OnPointerClick(PointerEventData& e) override;
  void OnDestroy() override;

 private:
  bool isOn_ = false;
};

// At most one toggle of the group is on; with allowSwitchOff false a click on the toggle
// that is on leaves it on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t);
  // The members in the order they registered.
  const std::vector<Toggle*>& Toggles() const;
  void OnDestroy() override;

 private:
  // A toggle that leaves leaves only the set at once, the list when it is next read, so a
  // group whose many toggles go together is not filtered once for each of them.
  mutable std::vector<Toggle*> toggles_;
  std::unordered_set<const Toggle*> members_;  // the toggles in toggles_
  mutable bool stale_ = false;                 // toggles_ holds some that left
};

class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;
  float Value() const { return value_; }
  void SetValue(float v);  // clamped; raises onValueChanged when it changes
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  float Clamped(float v) const;
  void SetFromPointer(Vec2 screen);
  float value_ = 0;
};

struct PointerEventData {
  int pointerId = 0;  // a touch's finger id; -1 for the mouse
  Vec2 position{0};
  Vec2 delta{0};
  Vec2 pressPosition{0};
  ObjectRef pointerPress;  // the object that received the press
  ObjectRef pointerDrag;   // the object that receives drags
  ObjectRef pointerEnter;  // the topmost object under the pointer
  bool dragging = false;
  bool used = false;
};

class Engine;

// The active graphics under an active canvas, back to front (the order a window draws them
// in). The hit test of EventSystem uses this list, front to back.
std::vector<Graphic*> GraphicsInDrawOrder(const Engine& engine);

// Routes pointer input to widgets once a frame: press, release, click, begin drag, drag and
// drag end go to the topmost active raycast target under the pointer, or its nearest
// ancestor that handles the event.
class EventSystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}
  // Pixels a pointer must move before a drag begins.
  float dragThreshold = 0;
  // The topmost active raycast target under a screen point, or null.
  SceneObject* Raycast(Vec2 screen) const;
  // Every active raycast target under the point, topmost first.
  std::vector<SceneObject*> RaycastAll(Vec2 screen) const;
  // The engine calls this in the frame's pointer step.
  void Process();
  // Whether a pointer (finger id, -1 the mouse) is over a UI raycast target.
  bool IsPointerOverUI(int pointerId) const;

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
  };
  void Press(PointerState& s, Vec2 pos);
  void Move(PointerState& s, Vec2 pos);
  void Release(PointerState& s, Vec2 pos);
  Engine& engine_;
  std::vector<std::pair<int, PointerState>> pointers_;
  std::map<int, ObjectRef> clickTargets_;
};

}  // namespace eng
