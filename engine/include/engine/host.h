#pragma once
// The bridge to the host application: a "current activity" the engine may or may not have,
// called by method name, and host-to-scene messages addressed by object name and operation
// name. Messages may be posted from any thread; the engine delivers them on the main thread
// once a frame, in their step of the frame order.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/operations.h"

namespace eng {

class HostActivity {
 public:
  virtual ~HostActivity() = default;
  // A host method returning text ("getInfo").
  virtual std::string CallText(std::string_view method) = 0;
  // A host method taking an integer and an optional text ("SendNorraMessageToPlatform").
  virtual void Call(std::string_view method, int value, const std::optional<std::string>& text) = 0;
};

struct HostMessage {
  std::string object;
  std::string operation;
  OpArg arg;
  uint64_t dueFrame = 0;  // delivered in the first frame whose number is at least this
};

class HostInbox {
 public:
  void Post(HostMessage message);
  // Messages due by `frame`, oldest first; later ones stay queued.
  std::vector<HostMessage> TakeDue(uint64_t frame);
  size_t Size() const;
  // Told of each message as TakeDue hands it out, with the frame it is delivered in (a
  // recording of a run). Set it on the main thread, before messages flow.
  void SetDeliveryObserver(std::function<void(const HostMessage&, uint64_t frame)> observer) {
    observer_ = std::move(observer);
  }

 private:
  std::function<void(const HostMessage&, uint64_t)> observer_;
  mutable std::mutex mutex_;
  std::vector<HostMessage> messages_;
};

}  // namespace eng
