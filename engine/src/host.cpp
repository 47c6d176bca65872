/*
 * A mutex-guarded message queue from which TakeDue hands out, in posting order, what is due by the
 * given frame.
 */
#include "engine/host.h"

namespace eng {

void HostInbox::Post(HostMessage message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

std::vector<HostMessage> HostInbox::TakeDue(uint64_t frame) {
  std::vector<HostMessage> due, keep;
  {
    std::lock_guard lock(mutex_);
    for (auto& m : messages_) (m.dueFrame <= frame ? due : keep).push_back(std::move(m));
    messages_.swap(keep);
  }
  // Runs after the lock is released, so an observer may call Post without deadlocking.
  if (observer_)
    for (const auto& m : due) observer_(m, frame);
  return due;
}

size_t HostInbox::Size() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

}  // namespace eng
