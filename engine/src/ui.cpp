/*
 * Places rectangles relative to their parents, works out canvas order, clipping and group state,
 * and turns mouse or touch input into component callbacks. Process feeds each pointer through
 * Press, Move and Release; a press finds the topmost graphic under the pointer, climbs to the
 * nearest ancestors with the wanted hooks and keeps them as targets for what follows. Hit testing
 * walks the draw order backwards, so what is drawn last is hit first.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {

// ---------------- RectTransform ----------------

static Rect ParentRect(const RectTransform& rt) {
  if (auto* p = dynamic_cast<RectTransform*>(rt.Parent())) return p->LocalRect();
  return {};
}

// Climbs through ParentRect and LocalRect until a parent is not a RectTransform. sizeDelta adds to
// the span between the anchors: anchors 0.25 and 0.75 in a parent 200 wide with a sizeDelta of 10
// give 110.
Vec2 RectTransform::Size() const {
  Rect pr = ParentRect(*this);
  return sizeDelta + (anchorMax - anchorMin) * Vec2(pr.width, pr.height);
}

Rect RectTransform::LocalRect() const {
  Vec2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The point in the parent's local space that anchored positions are measured from, set between the
// anchors by the pivot. A parent spanning -100 to 100, anchors 0 and 1 and pivot 0.25 give -50.
static Vec2 AnchorReference(const RectTransform& rt) {
  Rect pr = ParentRect(rt);
  Vec2 size(pr.width, pr.height);
  Vec2 lo = pr.Min() + rt.anchorMin * size;
  Vec2 hi = pr.Min() + rt.anchorMax * size;
  return lo + (hi - lo) * rt.pivot;
}

Vec2 RectTransform::AnchoredPosition() const { return Vec2(LocalPosition()) - AnchorReference(*this); }

void RectTransform::SetAnchoredPosition(Vec2 p) {
  Vec2 ref = AnchorReference(*this);
  SetLocalPosition({ref.x + p.x, ref.y + p.y, LocalPosition().z});
}

// Taking the minimum and absolute differences keeps the size non-negative when a negative scale
// swaps the corners.
Rect RectTransform::ScreenRect() const {
  Rect r = LocalRect();
  Vec3 a = TransformPoint({r.x, r.y, 0});
  Vec3 b = TransformPoint({r.x + r.width, r.y + r.height, 0});
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0);
  anchorMax = Vec2(1);
  sizeDelta = Vec2(0);
  // Comes last because the reference point is computed from the anchors just set.
  SetAnchoredPosition(Vec2(0));
}

// ---------------- Canvas and graphics ----------------

bool Canvas::IsRoot() const {
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->Object().GetComponent<Canvas>()) return false;
  return true;
}

// Fits a root canvas to the screen; nested ones keep their own layout. The size is divided by the
// scale that is then applied, so a 1600 by 900 screen at scale 2 gets 800 by 450 units.
void Canvas::OnCreate() {
  if (!IsRoot()) return;
  auto* rt = dynamic_cast<RectTransform*>(&GetTransform());
  if (!rt) return;
  Engine& e = GetEngine();
  Vec2 screen(e.ScreenWidth(), e.ScreenHeight());
  float scale = ScaleFactor();
  rt->pivot = Vec2(0.5f);
  rt->anchorMin = rt->anchorMax = Vec2(0.5f);
  rt->sizeDelta = screen / scale;
  rt->SetLocalScale(Vec3(scale, scale, 1));
  rt->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
}

// The smaller ratio wins so the whole reference area fits: 1600 by 900 against 800 by 600 gives
// 1.5, not 2. A non-positive reference size means no scaling.
float Canvas::ScaleFactor() const {
  if (referenceSize.x <= 0 || referenceSize.y <= 0) return 1;
  const Engine& e = GetEngine();
  return std::min(e.ScreenWidth() / referenceSize.x, e.ScreenHeight() / referenceSize.y);
}

RectTransform* Graphic::Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

// Groups on the object itself count as well as those above, and disabled ones are skipped: color
// alpha 0.8 under two groups of 0.5 gives 0.2.
float Graphic::EffectiveAlpha() const {
  float a = color.a;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    for (CanvasGroup* g : t->Object().GetComponents<CanvasGroup>())
      if (g->Enabled()) a *= g->alpha;
  return a;
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    for (CanvasGroup* g : t->Object().GetComponents<CanvasGroup>())
      if (g->Enabled() && !g->interactable) return false;
  return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// The state is stored before the group hears of it. NotifyOn then switches the others off, which
// doesn't notify the group again, so their listeners run before this toggle's own.
void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  if (on && group) group->NotifyOn(this);
  onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  // Applies to clicks only; SetIsOn(false) can still leave the group with nothing on.
  if (isOn_ && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
  if (group) group->Unregister(this);
}

// Membership is looked up in a set, so registering stays constant-time however many toggles
// the group holds.
void ToggleGroup::Register(Toggle* t) {
  // Without this, the pointer left behind by Unregister would count as a member again and the
  // toggle would be listed twice.
  Toggles();  // a toggle that left and comes back takes a new place
  if (members_.insert(t).second) toggles_.push_back(t);
  t->group = this;
}

// Only marks the list; the pointer stays in toggles_ until Toggles() sweeps it out by value,
// without dereferencing it, so many removals share one pass.
void ToggleGroup::Unregister(Toggle* t) {
  if (members_.erase(t) > 0) stale_ = true;
}

const std::vector<Toggle*>& ToggleGroup::Toggles() const {
  if (stale_) {
    std::erase_if(toggles_, [this](const Toggle* t) { return members_.count(t) == 0; });
    stale_ = false;
  }
  return toggles_;
}

void ToggleGroup::NotifyOn(Toggle* on) {
  // Iterates over a copy because SetIsOn runs listeners, which may register or unregister toggles.
  for (Toggle* t : std::vector<Toggle*>(Toggles()))
    if (t != on && t->IsOn()) t->SetIsOn(false);
}

// Its toggles outlive it without a group.
void ToggleGroup::OnDestroy() {
  for (Toggle* t : Toggles())
    if (t->group == this) t->group = nullptr;
  toggles_.clear();
  members_.clear();
}

// std::clamp needs its bounds in order, so a reversed range is sorted first.
float Slider::Clamped(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

// Compares after clamping, so 15 on a 0 to 10 slider already at 10 raises no event.
void Slider::SetValue(float v) {
  v = Clamped(v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamped(v); }

// An empty range gives 0 and avoids dividing by zero. A reversed one works too: from 10 to 0, a
// value of 7.5 gives 0.25.
float Slider::NormalizedValue() const {
  return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

// Only the horizontal position counts. With the rect at x 100 and 200 wide, a pointer at 150 is a
// quarter along, so a 0 to 10 slider gets 2.5, or 3 with wholeNumbers.
void Slider::SetFromPointer(Vec2 screen) {
  if (!IsInteractable()) return;
  auto* rt = dynamic_cast<RectTransform*>(&GetTransform());
  if (!rt) return;
  Rect r = rt->ScreenRect();
  if (r.width <= 0) return;
  SetValue(minValue + (maxValue - minValue) * math::Clamp01((screen.x - r.x) / r.width));
}

void Slider::OnPointerDown(PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

// ---------------- EventSystem ----------------

namespace {
bool BlocksRaycasts(const SceneObject& o) {
  for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
    for (CanvasGroup* g : t->Object().GetComponents<CanvasGroup>())
      if (g->Enabled() && !g->blocksRaycasts) return false;
  return true;
}

// The canvas whose sortingOrder places the object: the nearest active one that overrides
// sorting, else the topmost active one. Null outside every active canvas.
Canvas* SortingCanvasOf(const SceneObject& o) {
  Canvas* root = nullptr;
  for (const Transform* t = &o.GetTransform(); t; t = t->Parent()) {
    auto* c = t->Object().GetComponent<Canvas>();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (c->overrideSorting) return c;
    root = c;
  }
  return root;
}

// Climbs from the hit object, so a press on a button's label reaches the button. bit may combine
// several hooks; one match is enough.
SceneObject* HandlerOf(SceneObject* o, uint32_t bit) {
  for (; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Object() : nullptr)
    for (auto& c : o->Components())
      if ((c->Hooks() & bit) && c->IsActiveAndEnabled()) return o;
  return nullptr;
}

template <class F>
void SendTo(Engine& engine, const ObjectRef& target, uint32_t bit, const char* what, F&& call) {
  SceneObject* o = target.Get();
  if (!o || o->IsDestroying()) return;
  // Handlers may destroy or disable components, or change the object's list, so references are
  // gathered first and each is checked again just before its call.
  std::vector<Ref<Component>> comps;
  for (auto& c : o->Components())
    if (c->Hooks() & bit) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    engine.Guard(o, what, [&] { call(*c); });
  }
}
}  // namespace

std::vector<Graphic*> GraphicsInDrawOrder(const Engine& engine) {
  std::vector<std::pair<int, Graphic*>> drawn;
  // The engine's live list is in hierarchy order already.
  const SceneObject* last = nullptr;
  Canvas* canvas = nullptr;
  for (Graphic& g : engine.Widgets()) {
    if (!g.IsActiveAndEnabled()) continue;
    if (&g.Object() != last) {
      last = &g.Object();
      canvas = SortingCanvasOf(g.Object());
    }
    if (canvas) drawn.emplace_back(canvas->sortingOrder, &g);
  }
  // Stable: within one order the hierarchy order stands.
  std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Graphic*> out;
  out.reserve(drawn.size());
  for (auto& d : drawn) out.push_back(d.second);
  return out;
}

// Intersects the rects of the active masks on the graphic's object and above: spans 0 to 100 and
// 60 to 200 leave x 60, width 40. No mask gives an empty optional, whereas masks that don't
// overlap give a zero-sized rect.
std::optional<Rect> ClipRectOf(const Graphic& graphic) {
  std::optional<Rect> clip;
  for (const Transform* t = &graphic.GetTransform(); t; t = t->Parent()) {
    const SceneObject& o = t->Object();
    auto* mask = o.GetComponent<RectMask2D>();
    auto* rt = dynamic_cast<const RectTransform*>(t);
    if (!mask || !mask->IsActiveAndEnabled() || !rt) continue;
    Rect r = rt->ScreenRect();
    if (clip) {
      float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
      float x1 = std::min(clip->x + clip->width, r.x + r.width), y1 = std::min(clip->y + clip->height, r.y + r.height);
      r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clip = r;
  }
  return clip;
}

std::vector<SceneObject*> EventSystem::RaycastAll(Vec2 screen) const {
  std::vector<Graphic*> drawn = GraphicsInDrawOrder(engine_);
  std::vector<SceneObject*> out;
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    RectTransform* rt = g->Rect();
    if (!rt || !rt->ScreenRect().Contains(screen)) continue;
    if (auto clip = ClipRectOf(*g); clip && !clip->Contains(screen)) continue;  // masked off
    SceneObject& o = g->Object();
    // An object with several graphics is listed once, at its topmost hit.
    if (!BlocksRaycasts(o) || std::find(out.begin(), out.end(), &o) != out.end()) continue;
    out.push_back(&o);
  }
  return out;
}

SceneObject* EventSystem::Raycast(Vec2 screen) const {
  auto all = RaycastAll(screen);
  return all.empty() ? nullptr : all.front();
}

// A negative id asks about the mouse; an id with no current touch is over nothing.
bool EventSystem::IsPointerOverUI(int pointerId) const {
  const Input& in = engine_.GetInput();
  Vec2 pos = in.MousePosition();
  if (pointerId >= 0) {
    const Touch* t = in.FindTouch(pointerId);
    if (!t) return false;
    pos = t->position;
  }
  return Raycast(pos) != nullptr;
}

// Starts from fresh event data, keeping only the id. Without a down handler the click handler
// stands in as pointerPress and so still gets the pointer-up. The click target is kept separately
// because the nearest down handler can be another object.
void EventSystem::Press(PointerState& s, Vec2 pos) {
  int id = s.data.pointerId;
  s.data = PointerEventData{};
  s.data.pointerId = id;
  s.data.position = s.data.pressPosition = pos;
  s.pressed = true;
  SceneObject* hit = Raycast(pos);
  s.data.pointerEnter = ObjectRef(hit);
  SceneObject* down = HandlerOf(hit, kHookPointerDown);
  SceneObject* click = HandlerOf(hit, kHookPointerClick);
  s.data.pointerPress = ObjectRef(down ? down : click);
  s.data.pointerDrag = ObjectRef(HandlerOf(hit, kHookDrag | kHookBeginDrag | kHookEndDrag));
  clickTargets_[id] = ObjectRef(click);
  SendTo(engine_, ObjectRef(down), kHookPointerDown, "OnPointerDown", [&](Component& c) { c.OnPointerDown(s.data); });
}

void EventSystem::Move(PointerState& s, Vec2 pos) {
  s.data.delta = pos - s.data.position;
  s.data.position = pos;
  if (s.data.delta == Vec2(0)) return;
  ObjectRef drag = s.data.pointerDrag;
  if (!drag) return;
  // Distance is measured from the press, not the last move: pressed at (100, 100) with a threshold
  // of 10, a move to (106, 108) starts the drag and also sends OnDrag.
  if (!s.data.dragging && glm::length(pos - s.data.pressPosition) >= dragThreshold) {
    s.data.dragging = true;
    SendTo(engine_, drag, kHookBeginDrag, "OnBeginDrag", [&](Component& c) { c.OnBeginDrag(s.data); });
  }
  if (s.data.dragging) SendTo(engine_, drag, kHookDrag, "OnDrag", [&](Component& c) { c.OnDrag(s.data); });
}

void EventSystem::Release(PointerState& s, Vec2 pos) {
  s.data.delta = Vec2(0);
  s.data.position = pos;
  s.pressed = false;
  int id = s.data.pointerId;
  SendTo(engine_, s.data.pointerPress, kHookPointerUp, "OnPointerUp", [&](Component& c) { c.OnPointerUp(s.data); });
  // Cast again after OnPointerUp, so it sees what that handler changed. The click goes out only if
  // this hit leads to the same click handler as the press did.
  SceneObject* hit = Raycast(pos);
  ObjectRef click = clickTargets_[id];
  if (click && HandlerOf(hit, kHookPointerClick) == click.Get())
    SendTo(engine_, click, kHookPointerClick, "OnPointerClick", [&](Component& c) { c.OnPointerClick(s.data); });
  if (s.data.dragging)
    SendTo(engine_, s.data.pointerDrag, kHookEndDrag, "OnEndDrag", [&](Component& c) { c.OnEndDrag(s.data); });
  s.data.dragging = false;
  clickTargets_.erase(id);
}

void EventSystem::Process() {
  const Input& in = engine_.GetInput();
  auto state = [this](int id) -> PointerState& {
    // emplace_back can move the entries, so a returned reference holds only until the next new id.
    for (auto& [pid, s] : pointers_)
      if (pid == id) return s;
    pointers_.emplace_back(id, PointerState{});
    pointers_.back().second.data.pointerId = id;
    return pointers_.back().second;
  };
  // The mouse, pointer -1, is read only while there are no touches.
  if (in.TouchCount() > 0) {
    for (const Touch& t : in.Touches()) {
      PointerState& s = state(t.fingerId);
      switch (t.phase) {
        case TouchPhase::Began: Press(s, t.position); break;
        case TouchPhase::Moved:
          if (s.pressed) Move(s, t.position);
          break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
          if (s.pressed) Release(s, t.position);
          break;
        case TouchPhase::Stationary: break;
      }
    }
  } else {
    PointerState& s = state(-1);
    Vec2 pos = in.MousePosition();
    if (in.GetMouseButtonDown(0)) Press(s, pos);
    else if (s.pressed && in.GetMouseButton(0)) Move(s, pos);
    else if (s.pressed && !in.GetMouseButton(0)) Release(s, pos);
  }
  // Released pointers go only now, since the code above holds references into the list; the idle
  // mouse entry made by state(-1) goes too.
  std::erase_if(pointers_, [](auto& p) { return !p.second.pressed; });
}

}  // namespace eng
