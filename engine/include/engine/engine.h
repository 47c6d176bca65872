#pragma once
// The engine: scene objects and their components, one frame at a time.
//
// THE RENDER SEAM (what a window uses; no drawing happens here):
//   engine.Step(dt);                 // a frame of real duration dt (seconds), see step 1
//   class Window : public EngineModule {
//     void Render(const FrameView& view) override {
//       view.interpolation;          // leftover physics time, in fixed steps (0..1)
//       view.delta;                  // this frame's real duration
//       for (Camera& c : view.cameras.As<Camera>()) ...      // modules' own classes
//       for (Renderer& r : view.renderers.As<Renderer>()) ...
//       for (Graphic* g : GraphicsInDrawOrder(engine)) ...    // widgets, back to front
//     }
//   };
//   Rigidbody::InterpolatedPosition()/InterpolatedRotation() give a dynamic body's pose
//   between its last two physics steps at view.interpolation.
// The lists (renderers, widgets, cameras, canvases) hold every live component of that kind
// (not being destroyed), active or not, in hierarchy order; check IsActiveAndEnabled when
// drawing. The engine keeps them with the hook lists, so a frame finds them without walking
// the tree. They hold still while modules render: what a module makes or destroys in its
// Render shows in the lists from the next frame on (nothing is freed before step 13). Step() is the fixed frame of headless runs (the frame duration of the config);
// Step(dt) keeps real time.
//
// ONE FRAME, in this order (Engine::Step):
//  0. The frame count goes up by one. Fixed frames only (Step()): while an HTTP transfer
//     started in an earlier frame is still running, the frame waits for it (each transfer at
//     most its own time-out), so an answer is seen at the same simulated moment on every
//     machine.
//  1. Time advances: unscaled time += the frame duration (Step()) or dt
//     (Step(dt)); scaled delta = min(that, maximum delta) x time scale. Injected input for
//     this frame is applied. The local date-time advances with the unscaled clock.
//  2. First-active hooks (OnStart) pending since the last pass.
//  3. 0..n physics steps of the fixed step, while the accumulator of scaled time holds one:
//     each runs the physics-step hooks (OnPhysicsStep), then every module's step (the
//     physics simulation, then its contact and trigger callbacks). At most
//     kMaxPhysicsStepsPerFrame steps run in one frame; scaled time left over beyond them is
//     dropped from the accumulator (game time still advances by the whole scaled delta, the
//     physics does not catch up), with one warning per run of such frames.
//  4. Host-to-scene messages due in this frame are delivered, oldest first.
//  5. First-active hooks pending again (components made active by steps 3 and 4).
//  6. Per-frame hooks (OnUpdate).
//  7. Finished HTTP requests are completed; routines due resume (next frame, seconds,
//     until/while, child routine, async operation); timed calls due run.
//  8. Scene loads advance: a requested load reads progress 0.9 in the first frame after the
//     request; if its activation is allowed it activates in that same step: the old scene's
//     objects are destroyed, the new scene is built (creation hooks run), progress reads 1 and
//     IsDone becomes true. Held back, it stays at 0.9 and activates in the step of the frame
//     in which activation was allowed.
//  9. After-all-updates hooks (OnLateUpdate).
// 10. Pointer events (press, release, click, begin drag, drag, drag end) are dispatched.
// 11. Render: every module's Render(FrameView) (headless: keeps its data).
// 12. End-of-frame routines resume.
// 13. Deferred destruction: objects and components destroyed during the frame get OnDisable
//     and OnDestroy and are removed; their handles then test false.
//
// RULES
// - Hooks of one kind run in scene-hierarchy order: roots in the order they were created or
//   loaded (objects that survive scene loads keep their place), each subtree depth first,
//   and on one object its components in the order they were added.
// - A component's creation hook (OnCreate) runs when it is added; for a scene or template
//   being built, once the whole tree exists, in hierarchy order. OnEnable follows when the
//   component is active and enabled.
// - The first-active hook runs once, when the component is both active and enabled, at the
//   next of steps 2 and 5; physics-step, per-frame and after-all-updates hooks run only for
//   started components. A component disabled before its first frame starts at its first enable.
// - From the destroy call on, the object's components receive no more hooks, handlers,
//   contacts, pointer events, routine steps or timed calls; the object is removed in step 13.
// - Starting a routine runs it at once up to its first wait. Deactivating or destroying the
//   owner ends its routines without resuming them; disabling the component does not.
// - Timed calls keep running while the owner is inactive; they end when it is destroyed or
//   they are cancelled.
// - Every hook, handler, routine step, routine wait condition and timed call runs inside a
//   catch of anything thrown: an error is logged at error level with the object's name, and
//   the frame goes on with the next one. A failure repeating at the same place (object or
//   component, and step) is logged once, and again only when its text changes.
// - Handles (Ref) resolve in the engine that made their object, whatever other engines
//   exist. While an engine runs a frame (and while it loads a scene, is built or torn down)
//   it is Engine::Current() and static Log calls write to its log.
// - The time scale lies in [0, kMaxTimeScale]; SetTimeScale clamps anything else with a
//   warning (a value that is not a number counts as 0).
// - Randomness: GetRandom() is the engine's one generator, seeded from EngineConfig::seed.
// - Clocks: Time() is scaled game time since start, TimeSinceLevelLoad() since the active
//   scene was loaded, UnscaledTime() real time; DeltaTime() inside a physics-step hook is the
//   fixed step.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/culture.h"
#include "engine/host.h"
#include "engine/http.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/settings.h"
#include "engine/statics.h"
#include "engine/ui.h"

namespace eng {

class HookLists;
class Scheduler;
template <class T>
class Pool;
struct RoutineState;
struct SchedulerClock;

struct EngineConfig {
  double frameDuration = 1.0 / 60.0;
  double fixedDeltaTime = 0.02;
  double maximumDeltaTime = 1.0 / 3.0;
  std::filesystem::path dataDir;                    // stored settings; empty: the player's data folder
  std::vector<std::filesystem::path> assetFolders;  // first match wins
  int screenWidth = 1920;
  int screenHeight = 1080;
  std::string culture = "zh-CN";
  uint64_t seed = Random::kDefaultSeed;  // the engine's random generator
  double httpTimeout = 10;               // seconds a request may take, redirects included
};

inline constexpr float kMaxTimeScale = 100;
inline constexpr int kMaxPhysicsStepsPerFrame = 100;

// Live components of one kind in hierarchy order, read as T (a class of that kind).
template <class T>
class ComponentList {
 public:
  explicit ComponentList(const std::vector<Component*>& list) : list_(&list) {}
  class iterator {
   public:
    explicit iterator(std::vector<Component*>::const_iterator it) : it_(it) {}
    T& operator*() const { return static_cast<T&>(**it_); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const iterator& o) const { return it_ == o.it_; }

   private:
    std::vector<Component*>::const_iterator it_;
  };
  iterator begin() const { return iterator(list_->begin()); }
  iterator end() const { return iterator(list_->end()); }
  size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  T& operator[](size_t i) const { return static_cast<T&>(*(*list_)[i]); }
  template <class U>
  ComponentList<U> As() const {
    return ComponentList<U>(*list_);
  }

 private:
  const std::vector<Component*>* list_;
};

// What the render step hands every module.
struct FrameView {
  uint64_t frame = 0;
  double delta = 0;         // this frame's real (unscaled) duration
  double scaledDelta = 0;   // its game-time duration
  float interpolation = 0;  // physics time accumulated past the last step, in fixed steps
  ComponentList<Component> renderers;  // eng::Renderer (render.h)
  ComponentList<Graphic> widgets;
  ComponentList<Component> cameras;    // eng::Camera (camera.h)
  ComponentList<Canvas> canvases;
};

// Systems beside the core (physics, rendering) that take part in the frame.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // After the physics-step hooks of each physics step.
  virtual void PhysicsStep(float dt) {}
  // In the render step of every frame.
  virtual void Render(const FrameView& view) {}
  // Before deferred destruction removes objects (the object is still whole).
  virtual void BeforeRemove(SceneObject& object) {}
};

class SceneLoad : public AsyncOperation {
 public:
  bool allowSceneActivation = true;
  bool IsDone() const override { return done_; }
  float Progress() const override { return progress_; }
  int BuildIndex() const { return buildIndex_; }

 private:
  friend class Engine;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool done_ = false;
  uint64_t requestFrame_ = 0;
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine whose frame is running, else the newest one alive.
  static Engine& Instance();
  static Engine* Current();

  // --- frames ---
  // A fixed frame: the config's frame duration (headless runs).
  void Step();
  // A frame of real duration dt seconds (a window's display rate). A dt that is not a
  // finite number of at least 0 counts as 0, with a warning.
  void Step(double dt);
  void RunFrames(int count);
  void RunSeconds(double seconds);  // frames until that much unscaled time has passed
  uint64_t FrameCount() const { return frame_; }
  void SetFrameDuration(double seconds);
  double FrameDuration() const { return config_.frameDuration; }

  // --- time ---
  float DeltaTime() const;
  float UnscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  double Time() const { return time_; }
  double UnscaledTime() const { return unscaledTime_; }
  double TimeSinceLevelLoad() const { return time_ - levelLoadTime_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  float FixedDeltaTime() const { return static_cast<float>(config_.fixedDeltaTime); }
  void SetFixedDeltaTime(double seconds);
  float MaximumDeltaTime() const { return static_cast<float>(config_.maximumDeltaTime); }
  bool InPhysicsStep() const { return inPhysicsStep_; }
  // Scaled time accumulated past the last physics step, in fixed steps (0..1).
  float Interpolation() const;

  // --- objects ---
  // A new active object: a root of the scene being built or the active scene, or a child.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  SceneObject& CreateUIObject(std::string name, Transform* parent = nullptr);
  // A hidden object that belongs to no scene and outlives scene loads.
  SceneObject& CreateHiddenObject(std::string name);
  void Destroy(SceneObject& object);
  void Destroy(Component& component);
  void Destroy(SceneObject& object, float delaySeconds);
  // Marks the object's root to survive scene loads.
  void DontDestroyOnLoad(SceneObject& object);
  // A copy of a registered template (or a template itself) under `parent`; null ref and an
  // error logged when the path names no template.
  ObjectRef Instantiate(std::string_view templatePath, Transform* parent = nullptr);
  ObjectRef Instantiate(const Template& t, Transform* parent = nullptr);
  // Builds several objects as one batch: creation hooks run when the outermost batch ends.
  void BeginBuild();
  void EndBuild();

  // --- lookups (live objects only: destroyed ones are never found) ---
  // An active object whose name and nearest ancestors' names match "a/b/c"; "/a/b" must
  // start at a root.
  SceneObject* Find(std::string_view path) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  // Any live object of that name, active or not, hidden ones included; active ones first.
  SceneObject* FindAnyByName(std::string_view name) const;
  // Components of a type (or derived from it) in hierarchy order, from the engine's index of
  // components by type: a type's first lookup builds its list with one walk, and from then on
  // the list is kept as components come and go, so a lookup costs what it returns.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    if (const auto* list = TypeIndex(typeid(T), &IsA<T>)) {
      for (Component* c : *list)
        if (includeInactive || c->Object().ActiveInHierarchy()) return As<T>(c);
      return nullptr;
    }
    T* found = nullptr;
    ForEachObject([&](SceneObject& o) {
      if (!found && (includeInactive || o.ActiveInHierarchy())) found = o.GetComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    if (const auto* list = TypeIndex(typeid(T), &IsA<T>)) {
      for (Component* c : *list)
        if (includeInactive || c->Object().ActiveInHierarchy()) out.push_back(As<T>(c));
      return out;
    }
    ForEachObject([&](SceneObject& o) {
      if (includeInactive || o.ActiveInHierarchy())
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
  }
  // Every live object, depth first in hierarchy order.
  void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
  // The roots in hierarchy order.
  const std::vector<SceneObject*>& Roots() const;
  // The render seam's lists (see the top of this header).
  ComponentList<Component> Renderers() const { return ComponentList<Component>(RoleList(kRenderers)); }
  ComponentList<Graphic> Widgets() const { return ComponentList<Graphic>(RoleList(kWidgets)); }
  ComponentList<Component> Cameras() const { return ComponentList<Component>(RoleList(kCameras)); }
  ComponentList<Canvas> Canvases() const { return ComponentList<Canvas>(RoleList(kCanvases)); }

  // --- scenes ---
  void RegisterScene(int buildIndex, std::string name, SceneBuilder build);
  bool HasScene(int buildIndex) const;
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  // Replaces the active scene now (start-up and tests); false if the index is unknown.
  bool LoadScene(int buildIndex);
  int ActiveSceneIndex() const { return activeSceneIndex_; }
  std::string ActiveSceneName() const;
  bool IsSceneLoaded(int buildIndex) const { return activeSceneIndex_ == buildIndex; }
  int BuildIndexOf(std::string_view name) const;

  // --- messages ---
  // Calls the operation on every component of the object that has it; false when none has.
  bool SendMessage(SceneObject& object, std::string_view operation, const OpArg& arg = {});
  HostInbox& Inbox() { return inbox_; }
  void SetCurrentActivity(std::shared_ptr<HostActivity> activity) { activity_ = std::move(activity); }
  HostActivity* CurrentActivity() const { return activity_.get(); }

  // --- subsystems ---
  Log& GetLog() { return *log_; }
  Settings& GetSettings() { return *settings_; }
  Resources& GetResources() { return resources_; }
  Input& GetInput() { return input_; }
  VirtualAxisRegistry& GetVirtualInput() { return virtualInput_; }
  EventSystem& GetEventSystem() { return *eventSystem_; }
  HttpClient& Http() { return *http_; }
  // Carries HTTP requests from now on (curl by default); requests in flight are cancelled.
  void SetHttpTransport(std::unique_ptr<HttpTransport> transport) { http_->SetTransport(std::move(transport)); }
  LocalClock& Clock() { return clock_; }
  Random& GetRandom() { return random_; }
  uint64_t Seed() const { return config_.seed; }
  const Culture& GetCulture() const { return *culture_; }
  bool SetCulture(std::string_view name);
  int ScreenWidth() const { return config_.screenWidth; }
  int ScreenHeight() const { return config_.screenHeight; }
  void SetScreenSize(int width, int height);
  template <class T, class... A>
  T& AddModule(A&&... args) {
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *m;
    modules_.push_back(std::move(m));
    return ref;
  }
  template <class T>
  T* GetModule() const {
    // Modules are only ever added, so the first one of a type stays the first: once found
    // it is remembered, and later lookups cost no cast.
    for (const auto& [type, module] : moduleLookups_)
      if (*type == typeid(T)) return static_cast<T*>(module);
    for (auto& m : modules_)
      if (auto* t = dynamic_cast<T*>(m.get())) {
        moduleLookups_.push_back({&typeid(T), const_cast<void*>(static_cast<const void*>(t))});
        return t;
      }
    return nullptr;
  }
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // --- for the physics layer: what moved and what is going, without walking everything ---
  // A watched transform that moves (or below a parent that moves) is queued once until the
  // queue is taken; the queue goes to `into`, which is cleared first.
  void WatchPose(Transform& t);
  void TakeMovedPoses(std::vector<Ref<Transform>>& into);
  // Bumped whenever an object or a component begins being destroyed.
  uint64_t DestroyCount() const { return destroyCount_; }
  // Bumped whenever an object is given a new parent.
  uint64_t ReparentCount() const { return reparentCount_; }

  // --- used by components and the UI layer ---
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component& owner);
  size_t RoutineCount() const;
  void AddTimedCall(Component& owner, std::string_view op, float delay, float rate, OpArg arg);
  void CancelTimedCalls(const Component& owner, std::optional<std::string_view> op);
  bool HasTimedCall(const Component& owner, std::optional<std::string_view> op) const;
  // Runs fn inside the engine's catch, logging a failure with the object's name.
  bool Guard(const SceneObject* object, const char* what, const std::function<void()>& fn);

 private:
  void LogFailure(const Tracked* where, std::string_view what, const std::string& text);
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  // Makes this engine current (Engine::Current, the static log) until it ends.
  class Scope {
   public:
    explicit Scope(Engine& engine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
   private:
    Engine* previous_;
    Log::Scope log_;
  };

  void LogError(const std::string& text);
  void LogWarning(const std::string& text);
  template <class T>
  static bool IsA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);
  }
  // The index's list of the type's components (registering the type at its first lookup);
  // null once kIndexedTypes types are indexed, and the lookup walks instead.
  const std::vector<Component*>* TypeIndex(const std::type_info& type, bool (*matches)(const Component&)) const;
  uint32_t IndexedTypesOf(const Component& c) const;
  SceneObject& NewObject(std::string name, Transform* parent, bool ui, int scene);
  void AttachComponent(SceneObject& object, std::unique_ptr<Component> c, uint32_t hooks);
  void CreateComponent(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void QueueStart(Component& c);
  void RunPendingStarts();
  void OnActiveChanged(SceneObject& object);
  void SetActiveInHierarchy(SceneObject& object, bool parentActive);
  void MarkDestroying(SceneObject& object);
  void RemoveRoot(SceneObject& object);
  void AddRoot(SceneObject& object);
  void CompactRoots() const;
  SceneObject* RootByOrder(uint64_t order) const;
  // The hook and role lists of the object's root are brought up to date before they are
  // next read: call after anything below it changed (components with hooks added or being
  // destroyed, children added, moved or reordered).
  void SubtreeChanged(const SceneObject& object);
  void MarkRootChanged(uint64_t order) const;
  const std::vector<Component*>& RoleList(int list) const;
  void RunFrame(double dt, bool fixed);
  void RunHooks(int list, void (Component::*hook)(), const char* what);
  void RunRoutines(bool endOfFrame);
  bool ResumeRoutine(RoutineState& r);
  void ArmWait(RoutineState& r);
  // The frame and clocks as the scheduler measures waits against them.
  SchedulerClock SchedulerNow() const;
  void RunTimedCalls();
  void DeliverMessages();
  void AdvanceSceneLoads();
  void ActivateScene(int buildIndex);
  void FlushDestroyed();

  EngineConfig config_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<HandleRegistry> handles_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<EventSystem> eventSystem_;
  Resources resources_;
  Input input_;
  VirtualAxisRegistry virtualInput_;
  LocalClock clock_;
  Random random_;
  const Culture* culture_ = nullptr;
  HostInbox inbox_;
  std::shared_ptr<HostActivity> activity_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  mutable std::vector<std::pair<const std::type_info*, void*>> moduleLookups_;  // GetModule's finds

  // objects
  std::unique_ptr<Pool<SceneObject>> objects_;  // every object, at its slot (SceneObject::slot_)
  // Roots in creation order, each at its slot (SceneObject::rootSlot_) beside its creation
  // number; a root that leaves leaves a null at its slot until the next compaction.
  mutable std::vector<SceneObject*> roots_;
  mutable std::vector<uint64_t> rootOrders_;
  mutable size_t rootHoles_ = 0;
  uint64_t nextRootOrder_ = 1;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<std::pair<double, ObjectRef>> delayedDestroy_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Transform>> movedPoses_;  // watched transforms moved since the last take
  uint64_t destroyCount_ = 0;
  uint64_t reparentCount_ = 0;
  std::vector<Component*> pendingCreate_;
  int buildDepth_ = 0;

  // Ordered lists of the components with a hook (or a render role), in hierarchy order;
  // each root's entries lie together, so a change below one root replaces just those.
  enum { kUpdates, kPhysicsSteps, kLateUpdates };
  enum { kRenderers, kWidgets, kCameras, kCanvases };
  std::unique_ptr<HookLists> hookLists_;          // updated only before a pass of hooks
  std::unique_ptr<HookLists> roleLists_;          // updated whenever they are read
  // The index of components by type: a list per type looked up, one bit of
  // Component::typeBits_ each, updated when read and at the end of every frame.
  struct IndexedType {
    const std::type_info* type;
    bool (*matches)(const Component&);
  };
  static constexpr size_t kIndexedTypes = 32;
  mutable std::vector<IndexedType> indexedTypes_;
  std::unique_ptr<HookLists> typeLists_;

  std::unique_ptr<Scheduler> scheduler_;
  bool inEndOfFrame_ = false;
  bool rendering_ = false;  // modules are rendering: the role lists hold still

  // scenes
  struct SceneInfo {
    std::string name;
    SceneBuilder build;
  };
  std::map<int, SceneInfo> scenes_;
  std::vector<std::shared_ptr<SceneLoad>> loads_;
  int activeSceneIndex_ = -1;
  int activeSceneSerial_ = 1;
  int buildingSceneSerial_ = 0;

  // time
  uint64_t frame_ = 0;
  double time_ = 0, unscaledTime_ = 0, levelLoadTime_ = 0;
  double delta_ = 0, unscaledDelta_ = 0, accumulator_ = 0;
  float timeScale_ = 1;
  bool inPhysicsStep_ = false;
  bool quitRequested_ = false;
  bool droppingSteps_ = false;
};

}  // namespace eng
