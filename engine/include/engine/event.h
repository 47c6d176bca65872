#pragma once
// Multicast events. Handlers run synchronously in subscription order over a snapshot, so a
// handler may subscribe or unsubscribe others while the event is raised. A subscription has
// an identity (owner plus operation name): subscribing the same identity twice adds it twice,
// and unsubscribing removes the newest one, so "remove, then add" never duplicates.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace eng {

struct EventKey {
  const void* owner = nullptr;
  std::string operation;
  bool operator==(const EventKey&) const = default;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void Subscribe(EventKey key, Handler handler) { entries_.push_back({std::move(key), std::move(handler)}); }
  // Removes the newest subscription with this identity; false when there was none.
  bool Unsubscribe(const EventKey& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->key == key) {
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  void UnsubscribeOwner(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& e) { return e.key.owner == owner; });
  }
  bool HasSubscribers() const { return !entries_.empty(); }
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }
  // Errors propagate to the caller's hook, like any other failure inside it.
  void Raise(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) e.handler(args...);
  }

 private:
  struct Entry {
    EventKey key;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

// The event of a UI widget: listeners set up with the template ("persistent") are kept apart
// from listeners added at run time; RemoveAllListeners removes only the latter. Each
// listener's failure is logged and the others still run.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddPersistentListener(Listener l) { return Add(persistent_, std::move(l)); }
  int AddListener(Listener l) { return Add(runtime_, std::move(l)); }
  void RemoveListener(int id) {
    std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { runtime_.clear(); }
  size_t PersistentCount() const { return persistent_.size(); }
  size_t RuntimeCount() const { return runtime_.size(); }
  void Invoke(Args... args) const {
    auto all = persistent_;
    all.insert(all.end(), runtime_.begin(), runtime_.end());
    for (auto& e : all) {
      try {
        e.listener(args...);
      } catch (const std::exception& ex) {
        Log::Error(std::string("UI event listener failed: ") + ex.what());
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  int Add(std::vector<Entry>& list, Listener l) {
    list.push_back({++nextId_, std::move(l)});
    return nextId_;
  }
  std::vector<Entry> persistent_, runtime_;
  int nextId_ = 0;
};

}  // namespace eng
