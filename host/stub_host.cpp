/*
 * Plays the host side of the platform bridge. A request is recorded and logged, matched to a
 * policy or the default table, and answered as JSON put in the engine's inbox for a later frame,
 * so an answer never arrives inside the call. Answer and SendRaw post to the same inbox without a
 * request or a policy.
 */
#include "stub_host.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace host {

std::optional<Policy> Policy::Parse(std::string_view text) {
  if (text == "ok") return Policy{PolicyKind::Ok, 1};
  if (text == "fail") return Policy{PolicyKind::Fail, 0};
  if (text == "never") return Policy{PolicyKind::Never, 0};
  if (text == "twice") return Policy{PolicyKind::Twice, 1};
  if (text.starts_with("code=")) {
    std::string_view n = text.substr(5);
    int code = 0;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), code);
    // The whole rest must be a number that fits an int: "code=-3" passes, while "code=", "code=5x"
    // and an overflowing number give nullopt.
    if (ec == std::errc() && p == n.data() + n.size() && !n.empty()) return Policy{PolicyKind::Code, code};
  }
  return std::nullopt;
}

StubHost::StubHost(eng::Engine& engine, StubHostConfig config) : engine_(engine), config_(std::move(config)) {}

std::string StubHost::CallText(std::string_view method) {
  if (method != "getInfo") {
    eng::Log::Warning("stub host: unknown method " + std::string(method));
    return "";
  }
  if (infoText_) return *infoText_;
  nlohmann::json info = {{"mServertype", config_.server},
                         {"mChannel", config_.channel},
                         {"mCompany", config_.company},
                         {"mQQ", config_.qq}};
  // Settings that are not valid UTF-8 get replacement characters; the default handler would throw.
  return info.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<int> StubHost::DefaultAnswer(int id) {
  // 307 is event 7 on channel 3 and answers 1; 207 is event 7 on channel 2 and has no answer.
  int channel = id / 100, event = id % 100;
  if (id < 100 || channel > 5) return std::nullopt;
  switch (event) {
    case 1:
    case 2:
    case 5: return 1;
    case 7:
      if (channel == 3 || channel == 4 || channel == 5) return 1;
      return std::nullopt;
    case 8:
      if (channel == 1 || channel == 2 || channel == 3) return 1;
      return std::nullopt;
    default: return std::nullopt;
  }
}

void StubHost::Call(std::string_view method, int value, const std::optional<std::string>& text) {
  if (method != "SendNorraMessageToPlatform") {
    eng::Log::Warning("stub host: unknown method " + std::string(method));
    return;
  }
  uint64_t frame = engine_.FrameCount();
  requests_.push_back({value, text, frame});
  if (requests_.size() > kRequestLimit) ForgetRequests(RequestCount() - kRequestLimit);
  engine_.GetLog().Write(eng::LogLevel::Info, "request " + std::to_string(value), "host-request");

  std::optional<Policy> policy;
  if (value >= 100) {
    // Policies are keyed by event alone, so one for 7 covers both 207 and 307, and it overrides
    // silence in the default table too.
    if (auto it = policies_.find(value % 100); it != policies_.end()) policy = it->second;
  }
  if (!policy) {
    auto code = DefaultAnswer(value);
    if (!code) return;
    policy = Policy{PolicyKind::Ok, *code};
  }
  if (policy->kind == PolicyKind::Never) return;
  nlohmann::json answer = {{"iMsgId", value}, {"iPararm1", policy->code}};
  // Delays 0 and 1 both mean the next frame; 3 at frame 10 is due at 13.
  uint64_t due = frame + static_cast<uint64_t>(delay_ > 1 ? delay_ : 1);
  Post(answer.dump(), due);
  if (policy->kind == PolicyKind::Twice) Post(answer.dump(), due);
}

void StubHost::SetPolicy(int event, Policy policy) { policies_[event] = policy; }

void StubHost::Answer(int id, int code) {
  nlohmann::json answer = {{"iMsgId", id}, {"iPararm1", code}};
  Post(answer.dump(), engine_.FrameCount() + 1);
}

void StubHost::SendRaw(std::string text) { Post(std::move(text), engine_.FrameCount() + 1); }

void StubHost::Post(std::string text, uint64_t dueFrame) {
  engine_.GetLog().Write(eng::LogLevel::Info, text, "host-answer");
  engine_.Inbox().Post({kReceiver, kOperation, eng::OpArg(std::move(text)), dueFrame});
}

// The argument counts from the first request ever, not from the oldest kept: with 5 forgotten, 8
// drops three more and 4 drops none.
void StubHost::ForgetRequests(size_t before) {
  while (forgotten_ < before && !requests_.empty()) {
    requests_.pop_front();
    ++forgotten_;
  }
}

std::vector<int> StubHost::RequestIds() const {
  std::vector<int> ids;
  for (auto& r : requests_) ids.push_back(r.id);
  return ids;
}

}  // namespace host
