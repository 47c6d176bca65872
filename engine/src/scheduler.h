#pragma once
// The engine's routines and timed calls: kept in the order they were started (the order in
// which a frame runs them), each in a pool, and linked into a list per owner whose head sits
// in a table indexed by the owner's handle slot. Stopping what one component owns, finding
// one routine or ending many costs what they are, with no allocation per owner or per item
// once the pools have grown. It also knows when a wait is over and which timed calls are due;
// the engine resumes the routines (its log and its guard around every step) and makes the
// calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/routine.h"
#include "pool.h"

namespace eng {

inline constexpr uint32_t kNoSlot = UINT32_MAX;

// Times this close count as equal, so a wait of a whole number of frames is due in the frame
// it ends in whatever the rounding of the sums.
inline constexpr double kTimeEpsilon = 1e-9;

// The frame and the clocks waits and timed calls are measured against.
struct SchedulerClock {
  uint64_t frame = 0;
  double time = 0;          // scaled game time
  double unscaledTime = 0;
  bool endOfFrame = false;  // the end-of-frame pass is running
};

// An item's place in its owner's list: the pool slots of its neighbours.
struct OwnerLink {
  uint32_t prev = kNoSlot;
  uint32_t next = kNoSlot;
};

struct RoutineState {
  uint64_t id = 0;
  uint64_t ownerKey = 0;
  uint32_t slot = 0;  // in the scheduler's pool
  OwnerLink byOwner;
  Component* owner = nullptr;
  Routine::Handle handle;
  bool running = false;
  bool finished = false;
  WaitKind kind = WaitKind::None;
  uint64_t armedFrame = 0;
  uint64_t eofFrame = 0;
  double until = 0;
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;
  uint64_t child = 0;   // the routine this one waits for
  uint64_t parent = 0;  // the routine waiting for this one
  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  ~RoutineState() {
    if (handle) handle.destroy();
  }
};

struct TimedCall {
  Ref<Component> owner;
  uint64_t ownerKey = 0;
  uint32_t slot = 0;
  OwnerLink byOwner;
  std::string operation;
  double due = 0;
  float rate = -1;
  OpArg arg;
  bool cancelled = false;
};

// Per-owner lists through the items of one pool; the heads are indexed by the owner's
// handle slot. A slot is reused by a later owner, so walks check the whole key.
template <class T>
class OwnerLists {
 public:
  void Link(Pool<T>& pool, T& item) {
    uint32_t owner = OwnerSlot(item.ownerKey);
    if (owner >= heads_.size()) heads_.resize(owner + 1, kNoSlot);
    item.byOwner = {kNoSlot, heads_[owner]};
    if (heads_[owner] != kNoSlot) pool.At(heads_[owner]).byOwner.prev = item.slot;
    heads_[owner] = item.slot;
  }
  void Unlink(Pool<T>& pool, T& item) {
    const OwnerLink link = item.byOwner;
    if (link.prev != kNoSlot) pool.At(link.prev).byOwner.next = link.next;
    else heads_[OwnerSlot(item.ownerKey)] = link.next;
    if (link.next != kNoSlot) pool.At(link.next).byOwner.prev = link.prev;
    item.byOwner = {};
  }
  // fn(T&) for each item of the owner with that key; stops early when fn returns true.
  template <class Fn>
  bool Any(const Pool<T>& pool, uint64_t key, Fn&& fn) const {
    uint32_t owner = OwnerSlot(key);
    if (owner >= heads_.size()) return false;
    for (uint32_t s = heads_[owner]; s != kNoSlot;) {
      T& item = pool.At(s);
      s = item.byOwner.next;
      if (item.ownerKey == key && fn(item)) return true;
    }
    return false;
  }
  void Clear() { heads_.clear(); }

 private:
  static uint32_t OwnerSlot(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
  std::vector<uint32_t> heads_;
};

class Scheduler {
 public:
  // --- routines ---
  RoutineState& AddRoutine(Component& owner, Routine::Handle handle);
  // Null when no routine of that id is kept (it ended and was swept, or never was).
  RoutineState* FindRoutine(uint64_t id) const;
  // Marks a routine finished: it is not resumed again and goes at the next sweep.
  void Finish(RoutineState& r);
  void StopRoutine(uint64_t id);
  void StopRoutines(const Component& owner);
  size_t LiveRoutineCount() const;
  // In start order; the frame walks it by index, as routines may start others meanwhile.
  const std::vector<RoutineState*>& Routines() const { return routines_; }
  // Frees routines that finished and are not running.
  void SweepRoutines();
  // Arms the wait the routine's last step asked for, from `now`. A wait for a child routine
  // hands the child back for the engine to start; LinkChild then ties the two.
  std::unique_ptr<Routine> Arm(RoutineState& r, const SchedulerClock& now);
  void LinkChild(RoutineState& parent, uint64_t childId);
  // Whether the routine's wait is over; the end-of-frame pass asks only about end-of-frame
  // waits. A predicate or an operation asked here may throw.
  bool Due(const RoutineState& r, const SchedulerClock& now, bool endOfFrame) const;
  // Visits the routines that were there when the pass began, in start order, skipping the
  // finished and the running (routines started meanwhile wait for the next pass).
  template <class Fn>
  void ForEachWaiting(Fn&& visit) {
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
      RoutineState* r = routines_[i];
      if (!r->finished && !r->running) visit(*r);
    }
  }

  // --- timed calls ---
  // A new call of the owner's, last in the order; the caller fills in the rest.
  TimedCall& AddTimedCall(Component& owner);
  void Cancel(TimedCall& call);
  void CancelTimedCalls(const Component& owner, std::optional<std::string_view> op);
  bool HasTimedCall(const Component& owner, std::optional<std::string_view> op) const;
  const std::vector<TimedCall*>& TimedCalls() const { return timedCalls_; }
  void SweepTimedCalls();
  // Makes the calls due at `time` through `call(component, operation, arg)`, in the order they
  // were added (calls added meanwhile wait for the next pass). A repeating call's next time is
  // set, and a one-off cancelled, before it is made; a call whose owner is gone is cancelled.
  template <class Fn>
  void RunDueTimedCalls(double time, Fn&& call) {
    const size_t count = timedCalls_.size();
    for (size_t i = 0; i < count; ++i) {
      TimedCall* c = timedCalls_[i];
      if (c->cancelled) continue;
      Component* owner = c->owner.Get();
      if (!owner || owner->IsDestroying()) {
        Cancel(*c);
        continue;
      }
      if (time + kTimeEpsilon < c->due) continue;
      if (c->rate > 0) c->due += c->rate;
      else Cancel(*c);
      std::string op = c->operation;
      OpArg arg = c->arg;
      call(*owner, op, arg);
    }
    SweepTimedCalls();
  }

  void Clear();

  static uint64_t KeyOf(const Tracked& t) {
    HandleId id = t.Id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
  }

 private:
  Pool<RoutineState> routinePool_;
  std::vector<RoutineState*> routines_;
  OwnerLists<RoutineState> routinesByOwner_;
  uint32_t nextRoutineSerial_ = 1;  // a routine's id is its serial and its pool slot
  bool sweepRoutines_ = false;      // a routine finished since the last sweep

  Pool<TimedCall> callPool_;
  std::vector<TimedCall*> timedCalls_;
  OwnerLists<TimedCall> callsByOwner_;
  bool sweepCalls_ = false;  // a call was cancelled since the last sweep
};

}  // namespace eng
