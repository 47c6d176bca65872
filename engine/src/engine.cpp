/*
 * Advances a scene of objects and components one frame at a time: RunFrame works out the frame's
 * times, then runs pending starts, physics steps, messages, updates, routines, timed calls, late
 * updates, rendering and removal, in that order. Roots carry growing order numbers in an array
 * parallel to the root list; a change below a root marks that number in the hook, role and type
 * lists, which are refreshed when next needed. Destroying marks a subtree at once but leaves its
 * hooks and freeing to FlushDestroyed, so pointers gathered during a frame stay usable. Exceptions
 * from hooks end up in the log and the frame goes on.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "hook_lists.h"
#include "pool.h"
#include "scheduler.h"

namespace eng {
namespace {
std::vector<Engine*> g_live;    // every engine alive, oldest first
Engine* g_scoped = nullptr;     // the engine whose frame is running
// Room made for an object's components when it is made: its transform and the few most
// objects have, without regrowing the list as they are added.
constexpr size_t kComponentsReserved = 4;
// Destruction hooks may destroy more; that is removed in the same frame for this many rounds,
// and whatever a longer chain destroys waits for the next frame, so no chain of hooks can hold
// the frame.
constexpr int kMaxDestroyRounds = 8;
// Roots that left leave holes in the root list. A few are cheaper to skip than to close up;
// beyond this many, and once they are more than half the list, the list is compacted.
constexpr size_t kRootHolesBeforeCompacting = 64;
}  // namespace

void Engine::LogError(const std::string& text) { log_->Write(LogLevel::Error, text); }
void Engine::LogWarning(const std::string& text) { log_->Write(LogLevel::Warning, text); }

// Scopes nest: each one remembers the engine it displaced and puts it back, so a frame run inside
// another engine's frame leaves the outer engine current afterwards.
Engine::Scope::Scope(Engine& engine) : previous_(g_scoped), log_(*engine.log_) { g_scoped = &engine; }
Engine::Scope::~Scope() { g_scoped = previous_; }

// ---------------- construction ----------------

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      objects_(std::make_unique<Pool<SceneObject>>()),
      hookLists_(std::make_unique<HookLists>(std::vector<uint32_t>{kHookUpdate, kHookPhysicsStep, kHookLateUpdate})),
      roleLists_(std::make_unique<HookLists>(std::vector<uint32_t>{kRoleRenderer, kRoleWidget, kRoleCamera, kRoleCanvas})),
      typeLists_(std::make_unique<HookLists>(std::vector<uint32_t>{},
                                             [](const Component& c) { return c.typeBits_; })),
      scheduler_(std::make_unique<Scheduler>()) {
  // The game's process-wide instances start clean with every engine.
  ResetStatics();
  g_live.push_back(this);
  // Must exist before the Scope below, which dereferences log_.
  log_ = std::make_unique<Log>();
  Scope scope(*this);
  // The callback reads the fields through this on each call, so it reports the current frame and
  // the time unaffected by the time scale.
  log_->SetClock([this](uint64_t& frame, double& time) {
    frame = frame_;
    time = unscaledTime_;
  });
  handles_ = std::make_unique<HandleRegistry>();
  settings_ = std::make_unique<Settings>(config_.dataDir.empty() ? Settings::DefaultFolder() : config_.dataDir);
  http_ = std::make_unique<HttpClient>();
  http_->SetTimeout(config_.httpTimeout);
  eventSystem_ = std::make_unique<EventSystem>(*this);
  resources_.SetAssetFolders(config_.assetFolders);
  // SetCulture leaves culture_ alone when the name is unknown, so a bad configured name is logged
  // and this second call supplies a culture.
  if (!SetCulture(config_.culture)) SetCulture("zh-CN");
}

Engine::~Engine() {
  // Held in an optional so that it can be ended by hand further down, before log_, on which it was
  // built, is released.
  std::optional<Scope> scope(std::in_place, *this);
  // Roots() closes the holes first, so the copy holds no null pointers. The flush that follows
  // runs the destruction hooks while the services are still there.
  for (SceneObject* root : std::vector<SceneObject*>(Roots())) Destroy(*root);
  FlushDestroyed();
  scheduler_->Clear();
  // These lists refer to components by raw pointer, so they are emptied before the pool that holds
  // the objects.
  hookLists_->Clear();
  roleLists_->Clear();
  typeLists_->Clear();
  objects_->Clear();
  moduleLookups_.clear();
  modules_.clear();
  activity_.reset();
  eventSystem_.reset();
  http_.reset();
  settings_.reset();
  handles_.reset();
  scope.reset();
  log_.reset();
  std::erase(g_live, this);
  if (g_scoped == this) g_scoped = nullptr;
}

Engine& Engine::Instance() {
  Engine* e = Current();
  // The dereference below relies on ThrowMissing not returning.
  if (!e) ThrowMissing("no engine is running");
  return *e;
}
// The engine whose frame is running wins; between frames it is the newest one alive, and null when
// there is none.
Engine* Engine::Current() { return g_scoped ? g_scoped : g_live.empty() ? nullptr : g_live.back(); }

bool Engine::SetCulture(std::string_view name) {
  const Culture* c = Culture::Find(name);
  if (!c) {
    LogError("unknown culture: " + std::string(name));
    return false;
  }
  culture_ = c;
  return true;
}

void Engine::SetScreenSize(int width, int height) {
  // Zero and negative sizes become 1, so neither dimension is ever stored as less than one pixel.
  config_.screenWidth = std::max(1, width);
  config_.screenHeight = std::max(1, height);
  // OnCreate is called directly, because CreateComponent would do nothing for a component already
  // created. A root canvas therefore has to cope with OnCreate running more than once.
  for (Canvas* c : FindObjectsOfType<Canvas>(true))
    if (c->IsRoot()) c->OnCreate();
}

// Returns false when fn threw, which RunRoutines uses to end a routine. A null object stands for
// the engine itself; any other must still exist after fn returns, since its name is read for the
// message.
bool Engine::Guard(const SceneObject* object, const char* what, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    LogFailure(object, what,
               std::string(what) + " failed on " + (object ? "'" + object->Name() + "'" : "the engine") + ": " + e.what());
  } catch (...) {
    LogFailure(object, what, std::string(what) + " failed on " + (object ? "'" + object->Name() + "'" : "the engine"));
  }
  return false;
}

void Engine::LogFailure(const Tracked* where, std::string_view what, const std::string& text) {
  const HandleId id = where ? where->Id() : HandleId{};
  // The key is the handle and the operation, not the text: index 12, generation 3 and OnUpdate
  // give "12.3 OnUpdate". A hook that fails every frame with a changing message still uses one
  // key.
  log_->WriteOnce(LogLevel::Error, std::to_string(id.index) + "." + std::to_string(id.generation) + " " + std::string(what),
                  text);
}

// ---------------- time ----------------

float Engine::DeltaTime() const {
  // Inside a physics step the step's fixed length is returned, so code shared by OnPhysicsStep and
  // OnUpdate can ask the same question in both.
  return static_cast<float>(inPhysicsStep_ ? config_.fixedDeltaTime : delta_);
}

void Engine::SetTimeScale(float scale) {
  // The match state sets the scale every frame: a bad value is reported once, not per frame.
  constexpr std::string_view kOnceKey = "time scale";
  std::string fault = "time scale must be a number from 0 to " + std::to_string(kMaxTimeScale) + ", got " +
                      std::to_string(scale) + "; set to ";
  // NaN needs its own test because every comparison with it is false; it would otherwise pass as a
  // good value and spread into the game time.
  if (std::isnan(scale) || scale < 0) {
    log_->WriteOnce(LogLevel::Warning, kOnceKey, fault + "0");
    scale = 0;
  } else if (scale > kMaxTimeScale) {
    log_->WriteOnce(LogLevel::Warning, kOnceKey, fault + std::to_string(kMaxTimeScale));
    scale = kMaxTimeScale;
  } else {
    // A good value forgets the key, so the next bad one is reported again.
    log_->ForgetOnce(kOnceKey);
  }
  timeScale_ = scale;
}

void Engine::SetFixedDeltaTime(double seconds) {
  // Zero, negative and NaN values are ignored. RunFrame subtracts this value in a loop and divides
  // by it, so a zero accepted here would keep that loop from making progress.
  if (seconds > 0) config_.fixedDeltaTime = seconds;
}

void Engine::SetFrameDuration(double seconds) {
  if (seconds > 0) config_.frameDuration = seconds;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Step();
}

void Engine::RunSeconds(double seconds) {
  // The target is fixed up front and only whole frames run, so the end may be overshot: from time
  // 0, with frames of 0.02, asking for 0.05 runs three steps and stops at 0.06. The tolerance
  // keeps a rounding error from adding another frame.
  double target = unscaledTime_ + seconds;
  while (unscaledTime_ < target - kTimeEpsilon) Step();
}

// ---------------- the frame ----------------

void Engine::Step() { RunFrame(config_.frameDuration, true); }

// For a duration chosen by the caller. Unlike Step(), it passes false for fixed, so the frame does
// not call AwaitTransfers.
void Engine::Step(double dt) {
  if (!std::isfinite(dt) || dt < 0) {
    LogWarning("frame duration must be a finite number of seconds of at least 0, got " + std::to_string(dt) +
               "; counted as 0");
    // The frame still runs, with its hooks and messages; only time stands still.
    dt = 0;
  }
  RunFrame(dt, false);
}

float Engine::Interpolation() const {
  return static_cast<float>(std::clamp(accumulator_ / config_.fixedDeltaTime, 0.0, 1.0));
}

void Engine::RunFrame(double dt, bool fixed) {
  Scope scope(*this);
  ++frame_;
  http_->SetFrame(frame_);
  if (fixed) http_->AwaitTransfers();
  unscaledDelta_ = dt;
  unscaledTime_ += unscaledDelta_;
  // The cap comes before the scale: with a maximum of 0.1 and a scale of 2, a frame of 0.5 adds
  // 0.2 to the game time, while the unscaled time takes the full 0.5.
  delta_ = std::min(dt, config_.maximumDeltaTime) * timeScale_;
  time_ += delta_;
  clock_.Advance(unscaledDelta_);
  input_.BeginFrame();
  virtualInput_.SetFrame(frame_);

  // Gives what was queued since the last frame its OnStart before the physics steps, as RunHooks
  // skips components not yet started. The second call below does the same for what physics and
  // messages queued, before OnUpdate.
  RunPendingStarts();

  accumulator_ += delta_;
  int steps = 0;
  // With steps of 0.02, an accumulator of 0.05 gives two steps and keeps 0.01 for later frames.
  // The tolerance lets a sum that rounding left just short of a step still count as one.
  while (accumulator_ + kTimeEpsilon >= config_.fixedDeltaTime) {
    if (steps == kMaxPhysicsStepsPerFrame) {
      // Warns once for a stretch of overloaded frames; the flag is cleared below after a frame
      // that needed fewer steps than the limit.
      if (!droppingSteps_)
        log_->Write(LogLevel::Warning, "physics fell behind: more than " + std::to_string(kMaxPhysicsStepsPerFrame) +
                                           " steps due in one frame; the time left over is dropped");
      droppingSteps_ = true;
      // Drops the whole steps still due and keeps the fraction, so 0.05 with steps of 0.02 becomes
      // 0.01. Carrying the backlog over would make each later frame start further behind.
      accumulator_ = std::fmod(accumulator_, config_.fixedDeltaTime);
      break;
    }
    ++steps;
    accumulator_ -= config_.fixedDeltaTime;
    inPhysicsStep_ = true;
    RunHooks(kPhysicsSteps, &Component::OnPhysicsStep, "OnPhysicsStep");
    // By index: a module may be added while modules run.
    for (size_t i = 0; i < modules_.size(); ++i)
      Guard(nullptr, "physics step", [&] { modules_[i]->PhysicsStep(FixedDeltaTime()); });
    inPhysicsStep_ = false;
  }
  if (steps < kMaxPhysicsStepsPerFrame) droppingSteps_ = false;

  DeliverMessages();
  RunPendingStarts();
  RunHooks(kUpdates, &Component::OnUpdate, "OnUpdate");
  http_->Poll();
  RunRoutines(false);
  RunTimedCalls();
  AdvanceSceneLoads();
  RunHooks(kLateUpdates, &Component::OnLateUpdate, "OnLateUpdate");
  Guard(nullptr, "pointer events", [&] { eventSystem_->Process(); });
  const FrameView view{frame_,
                       unscaledDelta_,
                       delta_,
                       Interpolation(),
                       Renderers(),
                       Widgets(),
                       Cameras(),
                       Canvases()};
  // RoleList does not refresh while this is set, so a module that creates or destroys objects
  // while rendering does not change the lists under the other modules. Guard catches what modules
  // throw, so the flag is always cleared again.
  rendering_ = true;
  for (size_t i = 0; i < modules_.size(); ++i) Guard(nullptr, "render", [&] { modules_[i]->Render(view); });
  rendering_ = false;
  // The second pass of the frame, for routines waiting for its end; it comes after rendering and
  // before anything destroyed is freed.
  RunRoutines(true);
  FlushDestroyed();
}

// ---------------- hook lists ----------------

void Engine::MarkRootChanged(uint64_t order) const {
  hookLists_->MarkRoot(order);
  roleLists_->MarkRoot(order);
  // Until TypeIndex has added a first list there is nothing to refresh, so marks would only be
  // collected for no use.
  if (typeLists_->ListCount() > 0) typeLists_->MarkRoot(order);
}

const std::vector<Component*>* Engine::TypeIndex(const std::type_info& type,
                                                 bool (*matches)(const Component&)) const {
  // The position in indexedTypes_ ties everything together: it is also the type's list number and
  // its bit in typeBits_, so entries must not be reordered or removed.
  size_t i = 0;
  while (i < indexedTypes_.size() && *indexedTypes_[i].type != type) ++i;
  if (i == indexedTypes_.size()) {
    // Null means that the table is full and the type has no index; the caller has to search some
    // other way.
    if (i == kIndexedTypes) return nullptr;
    // The third type has i = 2 and so bit 4. The mask has 32 bits, which limits how large
    // kIndexedTypes may be.
    const uint32_t bit = 1u << i;
    indexedTypes_.push_back({&type, matches});
    typeLists_->AddList(bit);
    // Components attached earlier were classified before this type was known, so they are gone
    // through once here; later ones get their bits in AttachComponent.
    ForEachObject([&](SceneObject& o) {
      for (auto& c : o.components_)
        if (matches(*c)) c->typeBits_ |= bit;
    });
    for (size_t r = 0; r < roots_.size(); ++r)
      if (roots_[r]) typeLists_->MarkRoot(rootOrders_[r]);
  }
  if (typeLists_->Stale()) typeLists_->Refresh(rootOrders_, roots_);
  return &typeLists_->List(static_cast<int>(i));
}

uint32_t Engine::IndexedTypesOf(const Component& c) const {
  uint32_t bits = 0;
  for (size_t i = 0; i < indexedTypes_.size(); ++i)
    if (indexedTypes_[i].matches(c)) bits |= 1u << i;
  return bits;
}

// Climbs to the root, whose order number is what the lists are marked by. The object must already
// be linked to its parent, or the wrong root is marked.
void Engine::SubtreeChanged(const SceneObject& o) { MarkRootChanged(o.GetTransform().Root()->Object().rootOrder_); }

// Apart from the hook lists: those change only before a pass, these whenever they are read.
const std::vector<Component*>& Engine::RoleList(int list) const {
  if (roleLists_->Stale() && !rendering_) roleLists_->Refresh(rootOrders_, roots_);
  return roleLists_->List(list);
}

void Engine::RunHooks(int index, void (Component::*hook)(), const char* what) {
  if (hookLists_->Stale()) hookLists_->Refresh(rootOrders_, roots_);
  // The lists change only here, before the pass, so what is added while the hooks run
  // starts with the next pass. Nothing is freed before the end of the frame, so the
  // pointers stay valid.
  for (Component* c : hookLists_->List(index)) {
    // Tested at each call and not when the list is made, because a hook earlier in the same pass
    // may have disabled or destroyed this component.
    if (!c->started_ || !c->IsActiveAndEnabled()) continue;
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      // Reported against the component, where Guard would use its object, so two components
      // failing in the same hook on one object are both logged.
      LogFailure(c, what, std::string(what) + " failed on '" + c->Name() + "': " + e.what());
    } catch (...) {
      LogFailure(c, what, std::string(what) + " failed on '" + c->Name() + "'");
    }
  }
}

// ---------------- objects ----------------

SceneObject& Engine::NewObject(std::string name, Transform* parent, bool ui, int scene) {
  auto [made, slot] = objects_->Make(ObjectKey{}, *this, std::move(name));
  SceneObject& o = *made;
  o.slot_ = slot;
  o.components_.reserve(kComponentsReserved);
  handles_->Register(o);
  std::unique_ptr<Transform> t;
  if (ui) t = std::make_unique<RectTransform>();
  else t = std::make_unique<Transform>();
  // Set before attaching, since AttachComponent may go through the object's transform to find its
  // root.
  o.transform_ = t.get();
  AttachComponent(o, std::move(t), 0);
  if (parent) {
    o.transform_->parent_ = parent;
    parent->children_.push_back(o.transform_);
    o.activeInHierarchy_ = parent->Object().ActiveInHierarchy();
    // A child made under a parent already marked for destruction is marked too, so that it does
    // not come alive and goes with the parent's tree.
    if (parent->Object().IsDestroying()) MarkDestroying(o);
    SubtreeChanged(o);
  } else {
    o.scene_ = scene;
    AddRoot(o);
  }
  return o;
}

SceneObject& Engine::CreateObject(std::string name, Transform* parent) {
  // While a scene is being built its serial is nonzero and new roots belong to it; otherwise they
  // belong to the active scene. For an object with a parent the serial is not used.
  return NewObject(std::move(name), parent, false, buildingSceneSerial_ ? buildingSceneSerial_ : activeSceneSerial_);
}

SceneObject& Engine::CreateUIObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true, buildingSceneSerial_ ? buildingSceneSerial_ : activeSceneSerial_);
}

SceneObject& Engine::CreateHiddenObject(std::string name) { return NewObject(std::move(name), nullptr, false, kSceneHidden); }

void Engine::AddRoot(SceneObject& o) {
  // Numbers only grow and are appended together with the root, so rootOrders_ stays sorted, which
  // the binary search in RootByOrder depends on.
  o.rootOrder_ = nextRootOrder_++;
  o.rootSlot_ = roots_.size();
  roots_.push_back(&o);
  rootOrders_.push_back(o.rootOrder_);
  MarkRootChanged(o.rootOrder_);
}

void Engine::RemoveRoot(SceneObject& o) {
  // Makes a second removal harmless: the slot is then null, out of range or taken by another root
  // after compaction.
  if (o.rootSlot_ >= roots_.size() || roots_[o.rootSlot_] != &o) return;
  // Leaves a hole, so walks by index that are under way keep their place. The order number stays
  // until compaction, and RootByOrder returns null for it meanwhile.
  roots_[o.rootSlot_] = nullptr;
  ++rootHoles_;
  MarkRootChanged(o.rootOrder_);
}

// Closes the holes roots leave; the slots of the others change, their order does not.
void Engine::CompactRoots() const {
  if (rootHoles_ == 0) return;
  size_t n = 0;
  // Slides the remaining roots down in both arrays alike: [A, null, C] becomes [A, C], and C's
  // slot goes from 2 to 1.
  for (size_t i = 0; i < roots_.size(); ++i) {
    if (!roots_[i]) continue;
    roots_[n] = roots_[i];
    rootOrders_[n] = rootOrders_[i];
    roots_[n]->rootSlot_ = n;
    ++n;
  }
  roots_.resize(n);
  rootOrders_.resize(n);
  rootHoles_ = 0;
}

// Returns the live list, now without holes. A caller that adds or removes roots while going
// through it needs a copy.
const std::vector<SceneObject*>& Engine::Roots() const {
  CompactRoots();
  return roots_;
}

SceneObject* Engine::RootByOrder(uint64_t order) const {
  auto it = std::lower_bound(rootOrders_.begin(), rootOrders_.end(), order);
  if (it == rootOrders_.end() || *it != order) return nullptr;
  return roots_[static_cast<size_t>(it - rootOrders_.begin())];
}

void Engine::AttachComponent(SceneObject& o, std::unique_ptr<Component> c, uint32_t hooks) {
  Component* raw = c.get();
  raw->object_ = &o;
  raw->hooks_ = hooks;
  handles_->Register(*raw);
  raw->typeBits_ = IndexedTypesOf(*raw);
  o.components_.push_back(std::move(c));
  if (!o.destroying_) o.liveHooks_ |= hooks;
  // With hooks, all the lists may be affected; with none, only the type index can be, so only that
  // is marked.
  if (hooks) SubtreeChanged(o);
  else if (raw->typeBits_) typeLists_->MarkRoot(o.GetTransform().Root()->Object().rootOrder_);
  // A component added to an object being destroyed is never created, and as created_ stays false,
  // FlushDestroyed does not call its OnDestroy either.
  if (o.destroying_) {
    raw->destroying_ = true;
    return;
  }
  // During a build, creation is put off, so a template can attach and set up its components before
  // any OnCreate runs.
  if (buildDepth_ > 0) pendingCreate_.push_back(raw);
  else CreateComponent(*raw);
}

void Engine::CreateComponent(Component& c) {
  if (c.created_) return;
  // Set before the hook runs, so that a call coming back here from OnCreate does not create it
  // twice.
  c.created_ = true;
  Guard(&c.Object(), "OnCreate", [&] { c.OnCreate(); });
  // Looked at again after OnCreate, which may have disabled or destroyed the component or
  // deactivated its object.
  if (!c.destroying_ && c.enabled_ && c.Object().ActiveInHierarchy()) EnableComponent(c);
}

void Engine::EnableComponent(Component& c) {
  if (c.enableCalled_ || c.destroying_ || !c.created_) return;
  // Records that OnEnable was called and an OnDisable is owed. DisableComponent does nothing
  // without it, so the two hooks stay paired.
  c.enableCalled_ = true;
  Guard(&c.Object(), "OnEnable", [&] { c.OnEnable(); });
  QueueStart(c);
}

void Engine::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  Guard(&c.Object(), "OnDisable", [&] { c.OnDisable(); });
}

void Engine::QueueStart(Component& c) {
  // OnStart runs once in a component's life, and startQueued_ keeps repeated disabling and
  // enabling from queuing it twice.
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStarts_.emplace_back(&c);
}

void Engine::RunPendingStarts() {
  std::vector<Ref<Component>> pending;
  // Takes the queue over, so what an OnStart queues waits for the next call and does not grow the
  // vector being walked.
  pending.swap(pendingStarts_);
  for (auto& ref : pending) {
    Component* c = ref.Get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->IsActiveAndEnabled()) continue;  // queued again at its next enable
    c->started_ = true;
    Guard(&c->Object(), "OnStart", [&] { c->OnStart(); });
  }
}

void Engine::OnActiveChanged(SceneObject& o) {
  Transform* parent = o.transform_->Parent();
  SetActiveInHierarchy(o, parent ? parent->Object().ActiveInHierarchy() : true);
}

void Engine::SetActiveInHierarchy(SceneObject& o, bool parentActive) {
  bool active = parentActive && o.activeSelf_;
  // Stops where nothing changes: an object switched off itself stays inactive when its parent is
  // activated, so nothing below it changes either.
  if (active == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = active;
  // Copied, as the hooks may add components to the object; the pointers hold because components
  // are freed only at the end of the frame.
  std::vector<Component*> comps;
  for (auto& c : o.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->destroying_) continue;
    if (active) {
      if (c->created_ && c->enabled_) EnableComponent(*c);
    } else {
      // Deactivating ends the component's routines for good; activating it again does not resume
      // them.
      StopRoutines(*c);
      DisableComponent(*c);
    }
  }
  for (Transform* child : std::vector<Transform*>(o.transform_->children_)) SetActiveInHierarchy(child->Object(), active);
}

// Reaches the whole subtree at once: routines and timed calls end now, while OnDisable, OnDestroy
// and the freeing wait for FlushDestroyed.
void Engine::MarkDestroying(SceneObject& o) {
  ++destroyCount_;
  o.destroying_ = true;
  o.liveHooks_ = 0;
  for (auto& c : o.components_) {
    c->destroying_ = true;
    scheduler_->StopRoutines(*c);
    scheduler_->CancelTimedCalls(*c, std::nullopt);
  }
  for (Transform* child : o.transform_->children_) MarkDestroying(child->Object());
}

void Engine::Destroy(SceneObject& o) {
  // Covers repeated calls and also a child of an object already destroyed, which was marked with
  // it and is removed as part of its tree.
  if (o.destroying_) return;
  MarkDestroying(o);
  pendingDestroy_.push_back(&o);
  SubtreeChanged(o);
}

void Engine::Destroy(SceneObject& o, float delay) {
  // Measured in game time, so the delay stretches with the time scale and stands still at scale 0.
  // A reference is kept because the object may be gone before then.
  if (delay <= 0) Destroy(o);
  else delayedDestroy_.emplace_back(time_ + delay, ObjectRef(&o));
}

void Engine::Destroy(Component& c) {
  if (dynamic_cast<Transform*>(&c)) {
    LogError("a Transform cannot be destroyed apart from its object '" + c.Name() + "'");
    return;
  }
  if (c.destroying_) return;
  ++destroyCount_;
  c.destroying_ = true;
  SceneObject& o = c.Object();
  // Built anew from the remaining components, since another may share a bit: removing one with
  // hooks 3 beside one with hooks 1 must leave 1.
  o.liveHooks_ = 0;
  for (auto& other : o.components_)
    if (!other->destroying_) o.liveHooks_ |= other->hooks_;
  StopRoutines(c);
  CancelTimedCalls(c, std::nullopt);
  pendingComponentDestroy_.push_back(&c);
  SubtreeChanged(c.Object());
}

void Engine::WatchPose(Transform& t) { t.poseWatched_ = true; }

void Engine::TakeMovedPoses(std::vector<Ref<Transform>>& into) {
  into.clear();
  // Hands over the queue and keeps the caller's emptied vector in its place. Clearing poseQueued_
  // below lets each transform be queued again.
  into.swap(movedPoses_);
  for (const Ref<Transform>& r : into)
    if (Transform* t = r.Get()) t->poseQueued_ = false;
}

void Engine::DontDestroyOnLoad(SceneObject& o) {
  SceneObject& root = o.GetTransform().Root()->Object();
  // The scene is kept on the root, so the whole tree survives, not just this object. Hidden
  // objects keep their own mark.
  if (root.scene_ != kSceneHidden) root.scene_ = kSceneSurvivor;
}

ObjectRef Engine::Instantiate(std::string_view path, Transform* parent) {
  const Template* t = resources_.FindTemplate(path);
  if (!t) {
    LogError("template not found: " + std::string(path));
    return {};
  }
  return Instantiate(*t, parent);
}

ObjectRef Engine::Instantiate(const Template& t, Transform* parent) {
  BeginBuild();
  SceneObject& root = t.ui ? CreateUIObject(t.name, parent) : CreateObject(t.name, parent);
  // If the build function throws, the failure is logged, EndBuild is still reached and the partly
  // built object is returned.
  if (t.build) Guard(&root, "building template", [&] { t.build(root); });
  EndBuild();
  return ObjectRef(&root);
}

void Engine::FlushDestroyed() {
  scheduler_->SweepRoutines();
  for (int round = 0; round < kMaxDestroyRounds && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++round) {
    // Taken over as references: what the hooks destroy is queued for the next round, and an entry
    // freed in the meantime reads as null.
    std::vector<Ref<Component>> comps(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end());
    pendingComponentDestroy_.clear();
    for (auto& ref : comps) {
      Component* c = ref.Get();
      if (!c) continue;
      DisableComponent(*c);
      if (c->created_) Guard(&c->Object(), "OnDestroy", [&] { c->OnDestroy(); });
      auto& list = c->Object().components_;
      // Frees the component, so c must not be used after this.
      std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::vector<ObjectRef> objs(pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_.clear();
    // Everything below each destroyed object, parents first, once each (an object destroyed
    // with one of its ancestors comes with that ancestor's tree).
    std::vector<SceneObject*> tree;
    std::vector<SceneObject*> tops;
    std::vector<Transform*> stack;
    for (auto& ref : objs) {
      SceneObject* o = ref.Get();
      if (!o || o->removing_) continue;
      tops.push_back(o);
      stack.assign(1, o->transform_);
      while (!stack.empty()) {
        SceneObject& x = stack.back()->Object();
        stack.pop_back();
        if (x.removing_) continue;
        x.removing_ = true;
        tree.push_back(&x);
        const auto& children = x.transform_->children_;
        // Pushed in reverse so that they come off the stack in sibling order: for children A, B, C
        // the hooks run for A and all below it, then B, then C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
      }
    }
    // The hooks first, for all of them, while the whole hierarchy is still in place.
    for (SceneObject* x : tree) {
      for (size_t i = 0; i < modules_.size(); ++i) Guard(x, "removing", [&] { modules_[i]->BeforeRemove(*x); });
      for (auto& c : x->components_) {
        DisableComponent(*c);
        if (c->created_) Guard(x, "OnDestroy", [&] { c->OnDestroy(); });
      }
    }
    // Then out of the hierarchy: each parent that loses children is filtered once.
    std::vector<Transform*> parents;
    // Only the tops are unlinked; whatever lies below them goes with them.
    for (SceneObject* o : tops) {
      if (Transform* parent = o->transform_->parent_) parents.push_back(parent);
      else RemoveRoot(*o);
    }
    // Several children destroyed under one parent leave it in the list several times; sorting
    // brings the repeats together for unique to drop.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* parent : parents)
      std::erase_if(parent->children_, [](Transform* t) { return t->Object().removing_; });
    // And freed, children first.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) objects_->Free((*it)->slot_);
  }
  // With 65 holes, a list of 120 is compacted, as 130 exceeds 120, while a list of 200 waits.
  if (rootHoles_ > kRootHolesBeforeCompacting && rootHoles_ * 2 > roots_.size()) CompactRoots();
  // The index lets go of what was removed, and its marks do not pile up between lookups.
  if (typeLists_->Stale()) typeLists_->Refresh(rootOrders_, roots_);
}

// ---------------- lookups ----------------

void Engine::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
  // Goes depth first, parents before children, in root order. An object being destroyed hides all
  // below it; inactive objects are visited, so callers filter them out themselves.
  std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
    if (o.destroying_) return;
    fn(o);
    for (Transform* c : o.transform_->children_) visit(c->Object());
  };
  // By slot: a root may leave its slot while the walk goes on.
  for (size_t i = 0; i < roots_.size(); ++i)
    if (SceneObject* root = roots_[i]) visit(*root);
}

// The parts are views into the path, whose text must outlive them. "a//b" gives an empty middle
// part, while "a/" gives just "a", since nothing remains after the slash.
static std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    size_t slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return parts;
}

SceneObject* Engine::Find(std::string_view path) const {
  bool rooted = !path.empty() && path.front() == '/';
  if (rooted) path.remove_prefix(1);
  auto parts = SplitPath(path);
  if (parts.empty()) return nullptr;
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    // Matches the last part first and then climbs. The walk cannot be cut short, so the test of
    // found is what keeps the first match.
    if (found || !o.ActiveInHierarchy() || o.Name() != parts.back()) return;
    const Transform* t = o.GetTransform().Parent();
    // For "A/B/C", i takes the values 1 and 0: the parent must be B and its parent A.
    for (size_t i = parts.size() - 1; i-- > 0;) {
      if (!t || t->Object().Name() != parts[i]) return;
      t = t->Parent();
    }
    // With a leading slash the climb must have ended above a root, so "/A/B" needs A to be a root,
    // while "A/B" matches at any depth.
    if (rooted && t) return;
    found = &o;
  });
  return found;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    if (!found && o.ActiveInHierarchy() && o.CompareTag(tag)) found = &o;
  });
  return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachObject([&](SceneObject& o) {
    if (o.ActiveInHierarchy() && o.CompareTag(tag)) out.push_back(&o);
  });
  return out;
}

SceneObject* Engine::FindAnyByName(std::string_view name) const {
  SceneObject *active = nullptr, *any = nullptr;
  ForEachObject([&](SceneObject& o) {
    if (o.Name() != name) return;
    if (!any) any = &o;
    // The first active match is preferred, but an inactive one will do, so host messages can reach
    // an object that is switched off.
    if (!active && o.ActiveInHierarchy()) active = &o;
  });
  return active ? active : any;
}

// ---------------- messages ----------------

bool Engine::SendMessage(SceneObject& o, std::string_view op, const OpArg& arg) {
  bool found = false;
  // References, because an operation may destroy components or add some while the message goes
  // round.
  std::vector<Ref<Component>> comps;
  for (auto& c : o.components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.Get();
    if (!c || c->destroying_) continue;
    const OperationTable* table = c->Operations();
    const OperationTable::Fn* fn = table ? table->Find(op) : nullptr;
    if (!fn) continue;
    // Set before the call, so an operation that throws still counts as a receiver.
    found = true;
    Guard(&o, std::string(op).c_str(), [&] { (*fn)(*c, arg); });
  }
  if (!found) LogError("SendMessage " + std::string(op) + " has no receiver on '" + o.Name() + "'");
  return found;
}

void Engine::DeliverMessages() {
  for (auto& m : inbox_.TakeDue(frame_)) {
    SceneObject* o = FindAnyByName(m.object);
    if (!o) {
      LogWarning("host message " + m.operation + " for '" + m.object + "': no such object");
      continue;
    }
    SendMessage(*o, m.operation, m.arg);
  }
}

// ---------------- routines ----------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  auto handle = routine.Release();
  if (!handle) return {};
  if (owner.destroying_ || !owner.Object().ActiveInHierarchy()) {
    // Release gave up ownership of the coroutine, so a refused one has to be destroyed here or its
    // frame would leak.
    handle.destroy();
    LogError("Routine couldn't be started because the object '" + owner.Name() + "' is inactive");
    return {};
  }
  RoutineState& r = scheduler_->AddRoutine(owner, handle);
  // Runs the routine to its first wait at once, so it may already have ended when its id is
  // returned.
  ResumeRoutine(r);
  return RoutineId{r.id};
}

bool Engine::ResumeRoutine(RoutineState& r) {
  for (;;) {
    // While set, a child that finishes does not resume this routine; resuming a coroutine that is
    // not suspended is undefined behaviour.
    r.running = true;
    r.kind = WaitKind::None;
    r.handle.resume();
    r.running = false;
    auto& promise = r.handle.promise();
    if (promise.error) {
      try {
        std::rethrow_exception(promise.error);
      } catch (const std::exception& e) {
        log_->Write(LogLevel::Error, "routine failed on '" + r.owner->Name() + "': " + e.what());
      } catch (...) {
        log_->Write(LogLevel::Error, "routine failed on '" + r.owner->Name() + "'");
      }
      promise.error = nullptr;
      // A routine that throws ends here, and a parent waiting on it goes on as after a normal end.
      scheduler_->Finish(r);
    }
    if (r.handle.done()) scheduler_->Finish(r);
    if (r.finished) {
      // A parent waiting on this routine goes on in the same step.
      RoutineState* parent = r.parent ? scheduler_->FindRoutine(r.parent) : nullptr;
      if (parent && parent->kind == WaitKind::Child && parent->child == r.id && !parent->finished && !parent->running) {
        parent->kind = WaitKind::None;
        ResumeRoutine(*parent);
      }
      return true;
    }
    ArmWait(r);
    // A child routine that ended at once lets the parent go on at once.
    if (r.kind == WaitKind::Child && scheduler_->Due(r, SchedulerNow(), false)) continue;
    return false;
  }
}

SchedulerClock Engine::SchedulerNow() const { return {frame_, time_, unscaledTime_, inEndOfFrame_}; }

void Engine::ArmWait(RoutineState& r) {
  if (std::unique_ptr<Routine> child = scheduler_->Arm(r, SchedulerNow())) {
    // StartRoutine runs the child before LinkChild ties it to this routine, so a child that ends
    // at once does not resume its parent itself; the Due test in ResumeRoutine lets the parent go
    // on.
    r.child = StartRoutine(*r.owner, std::move(*child)).value;
    scheduler_->LinkChild(r, r.child);
  }
}

void Engine::RunRoutines(bool endOfFrame) {
  inEndOfFrame_ = endOfFrame;
  // Taken once, so every routine in the pass is judged by the same time.
  const SchedulerClock now = SchedulerNow();
  scheduler_->ForEachWaiting([&](RoutineState& r) {
    bool due = false;
    // A wait condition (or an operation's IsDone) may throw anything.
    if (!Guard(&r.owner->Object(), "routine wait", [&] { due = scheduler_->Due(r, now, endOfFrame); })) {
      // A wait that throws ends its routine, which would otherwise fail again in every frame.
      scheduler_->Finish(r);
      return;
    }
    if (due) ResumeRoutine(r);
  });
  inEndOfFrame_ = false;
  scheduler_->SweepRoutines();
}

void Engine::StopRoutine(RoutineId id) { scheduler_->StopRoutine(id.value); }
void Engine::StopRoutines(const Component& owner) { scheduler_->StopRoutines(owner); }
size_t Engine::RoutineCount() const { return scheduler_->LiveRoutineCount(); }

// ---------------- timed calls ----------------

void Engine::AddTimedCall(Component& owner, std::string_view op, float delay, float rate, OpArg arg) {
  if (owner.destroying_) return;
  TimedCall& call = scheduler_->AddTimedCall(owner);
  call.operation = std::string(op);
  // A negative delay counts as 0. The due time is in game time, so these calls stop while the time
  // scale is 0.
  call.due = time_ + std::max(0.0f, delay);
  call.rate = rate;
  call.arg = std::move(arg);
}

void Engine::CancelTimedCalls(const Component& owner, std::optional<std::string_view> op) {
  scheduler_->CancelTimedCalls(owner, op);
}

bool Engine::HasTimedCall(const Component& owner, std::optional<std::string_view> op) const {
  return scheduler_->HasTimedCall(owner, op);
}

void Engine::RunTimedCalls() {
  for (auto& [when, ref] : delayedDestroy_)
    if (time_ + kTimeEpsilon >= when) {
      if (SceneObject* o = ref.Get()) Destroy(*o);
      // Only marks the entry as dealt with; the entries are erased after the loop, so the vector
      // does not shift while it is walked.
      ref.Reset();
    }
  std::erase_if(delayedDestroy_, [](auto& d) { return !d.second.IsSet(); });

  scheduler_->RunDueTimedCalls(time_, [&](Component& c, const std::string& op, const OpArg& arg) {
    Guard(&c.Object(), ("timed call " + op).c_str(), [&] { c.CallOperation(op, arg); });
  });
}

}  // namespace eng
