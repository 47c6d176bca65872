#pragma once
// What the five channel components share: the channel base of their message ids, the send
// path through the bridge, and the routing of an answer to one remembered callback.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace Tovik {

// A callback takes the host's result code; 1 is success.
using SDKCallback = std::function<void(int)>;

class ChannelSDKComponent : public eng::Component {
 public:
  // Routes one host answer; eventId is the message id mod 100.
  virtual void HandlerCallBack(int eventId, const nlohmann::json& message) = 0;
  int GetMessageId(int id) const { return id + base_; }
  int Base() const { return base_; }

 protected:
  ChannelSDKComponent(int base, std::string platformName) : base_(base), platformName_(std::move(platformName)) {}
  // "<prefix><eventid>" logged, then base + eventid sent with no text and no callback.
  void Common(const std::string& prefix, int eventid);
  // "<prefix><text>" logged, the callback stored in `field`, then base + event sent.
  void Request(const std::string& prefix, const std::optional<std::string>& text, SDKCallback& field,
               SDKCallback callback, int event);
  // Reads "iPararm1" and calls the field when it is set.
  void Route(const SDKCallback& field, const nlohmann::json& message, int eventId);
  // The error line for an event this channel does not route.
  void NoEvent(int eventId);
  static void RunCallback(const SDKCallback& field, int code) {
    if (field) field(code);
  }

 private:
  void Send(int id, const std::optional<std::string>& text);
  int base_;
  std::string platformName_;
};

}  // namespace Tovik
