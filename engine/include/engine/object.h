#pragma once
// Scene objects, their transforms and their components.
//
// A scene object owns its components; the first component is always its Transform (a
// RectTransform for UI objects). The engine owns every scene object and removes destroyed
// ones at the end of the frame. Lifecycle hooks are documented in engine.h.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/operations.h"

namespace eng {

class Engine;
class SceneObject;
class Transform;
class Collider;
class Collider2D;
struct Collision;
struct Collision2D;
struct PointerEventData;
class PublishedValues;
class Routine;
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

// Which hooks a component class overrides; found at compile time when it is added, so
// components pay only for the phases they use.
enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookPhysicsStep = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookPointerDown = 1u << 3,
  kHookPointerUp = 1u << 4,
  kHookPointerClick = 1u << 5,
  kHookDrag = 1u << 6,
  kHookEndDrag = 1u << 7,
  kHookBeginDrag = 1u << 8,
  // Any of the trigger and collision callbacks of the 3D world, and of the 2D world: only
  // components with one are called when their object touches something.
  kHookContact = 1u << 13,
  kHookContact2D = 1u << 14,
  // Kinds the engine keeps live lists of for drawing (engine.h, the render seam). A class
  // declares its kind with `static constexpr uint32_t kRenderRole = kRoleRenderer;`, and
  // classes derived from it inherit it.
  kRoleRenderer = 1u << 9,
  kRoleWidget = 1u << 10,
  kRoleCamera = 1u << 11,
  kRoleCanvas = 1u << 12,
};

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  // --- lifecycle hooks (override them public) ---
  // Creation hook: runs when the component is added; for a scene or template being built,
  // after the whole tree exists, so other components may be looked up.
  virtual void OnCreate() {}
  // Each time the component becomes active (object active in the hierarchy) and enabled.
  virtual void OnEnable() {}
  // First-active hook: once, before the component's first physics-step or per-frame hook,
  // and only once it is both active and enabled.
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics callbacks: after each physics step; they reach disabled components too.
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnTriggerEnter2D(Collider2D& other) {}
  virtual void OnTriggerExit2D(Collider2D& other) {}
  virtual void OnCollisionEnter2D(const Collision2D& c) {}
  virtual void OnCollisionExit2D(const Collision2D& c) {}

  // Pointer handlers: dispatched by the event system once a frame, to active, enabled
  // components of the pressed object or its nearest ancestor that handles the event.
  virtual void OnPointerDown(PointerEventData& e) {}
  virtual void OnPointerUp(PointerEventData& e) {}
  virtual void OnPointerClick(PointerEventData& e) {}
  virtual void OnBeginDrag(PointerEventData& e) {}
  virtual void OnDrag(PointerEventData& e) {}
  virtual void OnEndDrag(PointerEventData& e) {}

  // Named operations of this class, for timed calls and host-to-scene messages.
  virtual const OperationTable* Operations() const { return nullptr; }

  // Writes the component's published values (published.h) when someone asks for them.
  virtual void Publish(PublishedValues& out) const {}

  // --- state ---
  SceneObject& Object() const { return *object_; }
  Transform& GetTransform() const;
  const std::string& Name() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, not being destroyed, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroying() const { return destroying_; }
  bool Started() const { return started_; }
  uint32_t Hooks() const { return hooks_; }
  Engine& GetEngine() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // --- routines and timed calls ---
  // Runs the routine's body at once, up to its first wait. Routines end when the object
  // is deactivated or destroyed, without resuming.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  // Timed calls of a named operation in scaled seconds. They keep running while the object
  // is inactive and end only when it is destroyed or they are cancelled.
  void Invoke(std::string_view operation, float delay, OpArg arg = {});
  void InvokeRepeating(std::string_view operation, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;
  bool IsInvoking() const;
  // Calls the named operation now; false (and an error logged) when it is unknown.
  bool CallOperation(std::string_view operation, const OpArg& arg = {});

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool started_ = false;
  bool startQueued_ = false;
  bool created_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool destroying_ = false;
  bool createPending_ = false;  // waits for the end of a build for its creation hook
  uint32_t typeBits_ = 0;       // the engine's indexed types this component is one of
};

// Hook detection: a class overrides a hook when &T::Hook is no longer Component's.
template <class T>
constexpr uint32_t DetectHooks() {
  using C = Component;
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (C::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (C::*)()>) m |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (C::*)()>) m |= kHookLateUpdate;
  using P = void (C::*)(PointerEventData&);
  if constexpr (!std::is_same_v<decltype(&T::OnPointerDown), P>) m |= kHookPointerDown;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerUp), P>) m |= kHookPointerUp;
  if constexpr (!std::is_same_v<decltype(&T::OnPointerClick), P>) m |= kHookPointerClick;
  if constexpr (!std::is_same_v<decltype(&T::OnBeginDrag), P>) m |= kHookBeginDrag;
  if constexpr (!std::is_same_v<decltype(&T::OnDrag), P>) m |= kHookDrag;
  if constexpr (!std::is_same_v<decltype(&T::OnEndDrag), P>) m |= kHookEndDrag;
  using Tr = void (C::*)(Collider&);
  using Co = void (C::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), Tr> || !std::is_same_v<decltype(&T::OnTriggerStay), Tr> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), Tr> || !std::is_same_v<decltype(&T::OnCollisionEnter), Co> ||
                !std::is_same_v<decltype(&T::OnCollisionStay), Co> || !std::is_same_v<decltype(&T::OnCollisionExit), Co>)
    m |= kHookContact;
  using Tr2 = void (C::*)(Collider2D&);
  using Co2 = void (C::*)(const Collision2D&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter2D), Tr2> || !std::is_same_v<decltype(&T::OnTriggerExit2D), Tr2> ||
                !std::is_same_v<decltype(&T::OnCollisionEnter2D), Co2> ||
                !std::is_same_v<decltype(&T::OnCollisionExit2D), Co2>)
    m |= kHookContact2D;
  if constexpr (requires { T::kRenderRole; }) m |= T::kRenderRole;
  return m;
}

enum class Space { World, Self };

class Transform : public Component {
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  Vec3 LossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  void SetForward(Vec3 f);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;
  Vec3 TransformVector(Vec3 local) const;
  Vec3 InverseTransformVector(Vec3 world) const;

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});

  Transform* Parent() const { return parent_; }
  // Keeps the world pose unless worldPositionStays is false; refuses a cycle with a logged
  // error and returns false.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // Child by name ("a") or relative path ("a/b/c"), inactive ones included; null if none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* other) const;  // true for itself too
  Transform* Root();
  // Bumped whenever this transform's local pose changes; the physics layer watches it.
  uint64_t PoseVersion() const { return poseVersion_; }

 protected:
  virtual void OnParentChanged() {}

 private:
  friend class Engine;
  friend class SceneObject;
  void Touch();
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t poseVersion_ = 0;
  bool poseWatched_ = false;  // moves are queued for the physics layer (Engine::WatchPose)
  bool poseQueued_ = false;
};

// Which scene a root belongs to: a loaded scene's serial, or one of the two kinds of object
// that outlive scene loads.
enum : int { kSceneSurvivor = -1, kSceneHidden = -2 };

// Only the engine makes scene objects.
class ObjectKey {
  friend class Engine;
  ObjectKey() = default;
};

class SceneObject : public Tracked {
 public:
  SceneObject(ObjectKey, Engine& engine, std::string name);
  ~SceneObject() override;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  Transform& GetTransform() const { return *transform_; }
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroying() const { return destroying_; }
  bool IsHidden() const { return RootScene() == kSceneHidden; }
  int RootScene() const;
  Engine& GetEngine() const { return *engine_; }
  // "Root/child/object": the names from the root down.
  std::string Path() const;

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned), DetectHooks<T>());
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The hooks (kHook...) of its components not being destroyed, together.
  uint32_t LiveHooks() const { return liveHooks_; }

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c, uint32_t hooks);

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool removing_ = false;  // being freed by the end-of-frame removal
  uint32_t liveHooks_ = 0;
  int scene_ = 0;  // meaningful on roots
  uint32_t slot_ = 0;  // place in the engine's storage
  size_t rootSlot_ = 0;     // place among the engine's roots, while a root
  uint64_t rootOrder_ = 0;  // creation number as a root: the order of roots
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->Children())
    if (auto* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->Children())
    for (T* t : child->Object().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->Parent())
    if (auto* c = t->Object().GetComponent<T>()) return c;
  return nullptr;
}

// Inline: every pass of hooks asks it of each component.
inline bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && object_ && object_->ActiveInHierarchy() && !object_->IsDestroying();
}

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return object_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return object_->GetComponentInParent<T>(); }

using ObjectRef = Ref<SceneObject>;

// Checked lookups for content a component relies on: the child at a relative path, the
// child at an index, or a component of an object; a MissingObjectError naming what is
// missing otherwise, which fails only the step that needed it.
Transform& RequireChild(const Transform& parent, std::string_view path);
Transform& RequireChildAt(const Transform& parent, int index);
template <class T>
T& Require(const Transform& t) {
  T* c = t.Object().GetComponent<T>();
  if (!c) ThrowMissing(("a needed component is missing on '" + t.Object().Name() + "'").c_str());
  return *c;
}

}  // namespace eng
