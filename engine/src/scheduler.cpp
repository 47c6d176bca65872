#include "scheduler.h"

#include <algorithm>

namespace eng {

namespace {
template <class T>
void Unlink(std::unordered_map<uint64_t, std::vector<T*>>& index, uint64_t key, const T* item) {
  auto it = index.find(key);
  if (it == index.end()) return;
  std::erase(it->second, item);
  if (it->second.empty()) index.erase(it);
}
}  // namespace

// ---------------- routines ----------------

RoutineState& Scheduler::AddRoutine(Component& owner, Routine::Handle handle) {
  auto state = std::make_unique<RoutineState>();
  state->id = nextRoutineId_++;
  state->owner = &owner;
  state->ownerKey = KeyOf(owner);
  state->handle = handle;
  RoutineState& r = *state;
  routines_.push_back(std::move(state));
  routineById_.emplace(r.id, &r);
  routinesByOwner_[r.ownerKey].push_back(&r);
  return r;
}

RoutineState* Scheduler::FindRoutine(uint64_t id) const {
  auto it = routineById_.find(id);
  return it == routineById_.end() ? nullptr : it->second;
}

void Scheduler::Finish(RoutineState& r) {
  r.finished = true;
  sweepRoutines_ = true;
}

void Scheduler::StopRoutine(uint64_t id) {
  if (RoutineState* r = FindRoutine(id)) Finish(*r);
}

void Scheduler::StopRoutines(const Component& owner) {
  auto it = routinesByOwner_.find(KeyOf(owner));
  if (it == routinesByOwner_.end()) return;
  for (RoutineState* r : it->second) Finish(*r);
}

size_t Scheduler::LiveRoutineCount() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->finished; }));
}

void Scheduler::SweepRoutines() {
  if (!sweepRoutines_) return;
  sweepRoutines_ = false;
  std::erase_if(routines_, [this](const std::unique_ptr<RoutineState>& r) {
    if (!r->finished) return false;
    if (r->running) {
      sweepRoutines_ = true;  // goes at a later sweep
      return false;
    }
    routineById_.erase(r->id);
    Unlink(routinesByOwner_, r->ownerKey, r.get());
    return true;
  });
}

// ---------------- timed calls ----------------

void Scheduler::AddTimedCall(std::unique_ptr<TimedCall> call) {
  callsByOwner_[call->ownerKey].push_back(call.get());
  timedCalls_.push_back(std::move(call));
}

void Scheduler::Cancel(TimedCall& call) {
  call.cancelled = true;
  sweepCalls_ = true;
}

void Scheduler::CancelTimedCalls(const Component& owner, std::optional<std::string_view> op) {
  auto it = callsByOwner_.find(KeyOf(owner));
  if (it == callsByOwner_.end()) return;
  for (TimedCall* c : it->second)
    if (!op || c->operation == *op) Cancel(*c);
}

bool Scheduler::HasTimedCall(const Component& owner, std::optional<std::string_view> op) const {
  auto it = callsByOwner_.find(KeyOf(owner));
  if (it == callsByOwner_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const TimedCall* c) { return !c->cancelled && (!op || c->operation == *op); });
}

void Scheduler::SweepTimedCalls() {
  if (!sweepCalls_) return;
  sweepCalls_ = false;
  std::erase_if(timedCalls_, [this](const std::unique_ptr<TimedCall>& c) {
    if (!c->cancelled) return false;
    Unlink(callsByOwner_, c->ownerKey, c.get());
    return true;
  });
}

void Scheduler::Clear() {
  routineById_.clear();
  routinesByOwner_.clear();
  routines_.clear();
  callsByOwner_.clear();
  timedCalls_.clear();
}

}  // namespace eng
