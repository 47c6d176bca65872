#include "scheduler.h"

#include <algorithm>

namespace eng {

// ---------------- routines ----------------

RoutineState& Scheduler::AddRoutine(Component& owner, Routine::Handle handle) {
  auto [r, slot] = routinePool_.Make();
  // The serial keeps ids of one slot apart; zero stays "no routine".
  if (++nextRoutineSerial_ == 0) nextRoutineSerial_ = 1;
  r->id = (static_cast<uint64_t>(nextRoutineSerial_) << 32) | slot;
  r->slot = slot;
  r->owner = &owner;
  r->ownerKey = KeyOf(owner);
  r->handle = handle;
  routines_.push_back(r);
  routinesByOwner_.Link(routinePool_, *r);
  return *r;
}

RoutineState* Scheduler::FindRoutine(uint64_t id) const {
  RoutineState* r = routinePool_.Find(static_cast<uint32_t>(id));
  return r && r->id == id ? r : nullptr;
}

void Scheduler::Finish(RoutineState& r) {
  r.finished = true;
  sweepRoutines_ = true;
}

void Scheduler::StopRoutine(uint64_t id) {
  if (RoutineState* r = FindRoutine(id)) Finish(*r);
}

void Scheduler::StopRoutines(const Component& owner) {
  routinesByOwner_.Any(routinePool_, KeyOf(owner), [this](RoutineState& r) {
    Finish(r);
    return false;
  });
}

size_t Scheduler::LiveRoutineCount() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const RoutineState* r) { return !r->finished; }));
}

void Scheduler::SweepRoutines() {
  if (!sweepRoutines_) return;
  sweepRoutines_ = false;
  std::erase_if(routines_, [this](RoutineState* r) {
    if (!r->finished) return false;
    if (r->running) {
      sweepRoutines_ = true;  // goes at a later sweep
      return false;
    }
    routinesByOwner_.Unlink(routinePool_, *r);
    routinePool_.Free(r->slot);
    return true;
  });
}

// ---------------- timed calls ----------------

TimedCall& Scheduler::AddTimedCall(Component& owner) {
  auto [call, slot] = callPool_.Make();
  call->slot = slot;
  call->owner = Ref<Component>(&owner);
  call->ownerKey = KeyOf(owner);
  timedCalls_.push_back(call);
  callsByOwner_.Link(callPool_, *call);
  return *call;
}

void Scheduler::Cancel(TimedCall& call) {
  call.cancelled = true;
  sweepCalls_ = true;
}

void Scheduler::CancelTimedCalls(const Component& owner, std::optional<std::string_view> op) {
  callsByOwner_.Any(callPool_, KeyOf(owner), [&](TimedCall& c) {
    if (!op || c.operation == *op) Cancel(c);
    return false;
  });
}

bool Scheduler::HasTimedCall(const Component& owner, std::optional<std::string_view> op) const {
  return callsByOwner_.Any(callPool_, KeyOf(owner),
                           [&](const TimedCall& c) { return !c.cancelled && (!op || c.operation == *op); });
}

void Scheduler::SweepTimedCalls() {
  if (!sweepCalls_) return;
  sweepCalls_ = false;
  std::erase_if(timedCalls_, [this](TimedCall* c) {
    if (!c->cancelled) return false;
    callsByOwner_.Unlink(callPool_, *c);
    callPool_.Free(c->slot);
    return true;
  });
}

void Scheduler::Clear() {
  routines_.clear();
  routinesByOwner_.Clear();
  routinePool_.Clear();
  timedCalls_.clear();
  callsByOwner_.Clear();
  callPool_.Clear();
}

}  // namespace eng
