/*
 * Keeps routines and timed calls in start order and by owner, and decides when a routine's wait is
 * over. Arm records what a routine waits for, and Due later tests that record against the clock.
 * Stopping or cancelling only sets a flag; the sweeps do the removal, so a pass walking the
 * vectors by index is not disturbed. Each item sits in a pool, a vector and an owner list, and
 * must leave all three together.
 */
#include "scheduler.h"

#include <algorithm>

namespace eng {

// ---------------- routines ----------------

RoutineState& Scheduler::AddRoutine(Component& owner, Routine::Handle handle) {
  auto [r, slot] = routinePool_.Make();
  // The serial keeps ids of one slot apart; zero stays "no routine".
  if (++nextRoutineSerial_ == 0) nextRoutineSerial_ = 1;
  // Serial in the high half, slot in the low: serial 2 in slot 5 gives 0x200000005.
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
  // The cast keeps the low half, the slot. Comparing the full id then rejects an old id whose slot
  // has a new routine.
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
    // False keeps Any walking, so every routine of this owner is reached.
    return false;
  });
}

size_t Scheduler::LiveRoutineCount() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const RoutineState* r) { return !r->finished; }));
}

void Scheduler::SweepRoutines() {
  if (!sweepRoutines_) return;
  // Cleared before the walk, because a routine that is still running sets it again below.
  sweepRoutines_ = false;
  std::erase_if(routines_, [this](RoutineState* r) {
    if (!r->finished) return false;
    if (r->running) {
      sweepRoutines_ = true;  // goes at a later sweep
      return false;
    }
    // Unlink reads the item's neighbours, so it must come before Free destroys the item.
    routinesByOwner_.Unlink(routinePool_, *r);
    routinePool_.Free(r->slot);
    return true;
  });
}

void Scheduler::LinkChild(RoutineState& parent, uint64_t childId) {
  if (RoutineState* c = FindRoutine(childId)) c->parent = parent.id;
}

std::unique_ptr<Routine> Scheduler::Arm(RoutineState& r, const SchedulerClock& now) {
  WaitRequest& w = r.handle.promise().wait;
  r.kind = w.kind;
  r.armedFrame = now.frame;
  std::unique_ptr<Routine> child;
  switch (w.kind) {
    case WaitKind::Seconds: r.until = now.time + w.seconds; break;
    case WaitKind::RealSeconds: r.until = now.unscaledTime + w.seconds; break;
    // Armed during the end-of-frame pass of frame 10, the wait ends in frame 11; armed earlier in
    // frame 10, it ends that same frame.
    case WaitKind::EndOfFrame: r.eofFrame = now.endOfFrame ? now.frame + 1 : now.frame; break;
    case WaitKind::Until:
    case WaitKind::While: r.predicate = std::move(w.predicate); break;
    case WaitKind::Async: r.operation = std::move(w.operation); break;
    case WaitKind::Child:
      r.child = 0;
      child = std::move(w.child);
      break;
    case WaitKind::Frame:
    case WaitKind::None: break;
  }
  // The predicate, operation or child has been moved out, so the request is reset before the
  // routine's next step.
  w = WaitRequest{};
  return child;
}

bool Scheduler::Due(const RoutineState& r, const SchedulerClock& now, bool endOfFrame) const {
  if (endOfFrame) return r.kind == WaitKind::EndOfFrame && now.frame >= r.eofFrame;
  // Even a wait of zero seconds lasts until a later frame than the one it was armed in.
  bool later = now.frame > r.armedFrame;
  switch (r.kind) {
    case WaitKind::Frame: return later;
    case WaitKind::Seconds: return later && now.time + kTimeEpsilon >= r.until;
    case WaitKind::RealSeconds: return later && now.unscaledTime + kTimeEpsilon >= r.until;
    case WaitKind::Until: return later && r.predicate();
    case WaitKind::While: return later && !r.predicate();
    case WaitKind::Async: return later && (!r.operation || r.operation->IsDone());
    case WaitKind::Child: {
      if (r.child == 0) return true;
      const RoutineState* child = FindRoutine(r.child);
      // A child already swept counts as ended, so its parent is not left waiting.
      return !child || child->finished;
    }
    case WaitKind::EndOfFrame:
    case WaitKind::None: return false;
  }
  return false;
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
    // Without an operation name, all the owner's calls are cancelled.
    if (!op || c.operation == *op) Cancel(c);
    return false;
  });
}

bool Scheduler::HasTimedCall(const Component& owner, std::optional<std::string_view> op) const {
  // Cancelled calls stay linked until the sweep, so they must be skipped here.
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
  // The pointers and lists go before the pool destroys the items they refer to; destroying a
  // routine's state also destroys its coroutine.
  routines_.clear();
  routinesByOwner_.Clear();
  routinePool_.Clear();
  timedCalls_.clear();
  callsByOwner_.Clear();
  callPool_.Clear();
}

}  // namespace eng
