#pragma once
// The engine's routines and timed calls: kept in the order they were started (the order in
// which a frame runs them), and indexed by owner and by routine id, so stopping what one
// component owns, or finding one routine, costs what that owner has rather than everything
// scheduled. The frame logic (when a wait is due, resuming, calling) stays in the engine;
// this holds the bookkeeping.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/operations.h"
#include "engine/routine.h"

namespace eng {

struct RoutineState {
  uint64_t id = 0;
  uint64_t ownerKey = 0;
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
  std::string operation;
  double due = 0;
  float rate = -1;
  OpArg arg;
  bool cancelled = false;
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
  const std::vector<std::unique_ptr<RoutineState>>& Routines() const { return routines_; }
  // Frees routines that finished and are not running.
  void SweepRoutines();

  // --- timed calls ---
  void AddTimedCall(std::unique_ptr<TimedCall> call);
  void Cancel(TimedCall& call);
  void CancelTimedCalls(const Component& owner, std::optional<std::string_view> op);
  bool HasTimedCall(const Component& owner, std::optional<std::string_view> op) const;
  const std::vector<std::unique_ptr<TimedCall>>& TimedCalls() const { return timedCalls_; }
  void SweepTimedCalls();

  void Clear();

  static uint64_t KeyOf(const Tracked& t) {
    HandleId id = t.Id();
    return (static_cast<uint64_t>(id.index) << 32) | id.generation;
  }

 private:
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::unordered_map<uint64_t, RoutineState*> routineById_;
  std::unordered_map<uint64_t, std::vector<RoutineState*>> routinesByOwner_;
  uint64_t nextRoutineId_ = 1;
  bool sweepRoutines_ = false;  // a routine finished since the last sweep

  std::vector<std::unique_ptr<TimedCall>> timedCalls_;
  std::unordered_map<uint64_t, std::vector<TimedCall*>> callsByOwner_;
  bool sweepCalls_ = false;  // a call was cancelled since the last sweep
};

}  // namespace eng
