#pragma once
// The in-process stand-in for the host Android application. It answers "getInfo" from its
// settings, records every request, and answers channel requests by policy, as the host
// contract's table says unless a test or scenario sets another policy:
//   events 1, 2 and 5 on all five channels; event 7 on HUAWEI, Ohayoo and XiaoMi; event 8
//   on OPPO, VIVO and HUAWEI; with code 1. Every other request is never answered.
// Answers are posted into the engine's inbox addressed to "NorraKorpus4Platform" /
// "OnMessageFromPlatform2Norra" and arrive in the frame after the request, or `delay`
// frames after it.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace host {

struct StubHostConfig {
  int channel = 1;
  std::string server = "public_server";
  std::string company;
  std::string qq;
};

enum class PolicyKind { Ok, Fail, Code, Never, Twice };

struct Policy {
  PolicyKind kind = PolicyKind::Ok;
  int code = 1;
  // "ok", "fail", "code=N", "never", "twice"; nullopt for anything else.
  static std::optional<Policy> Parse(std::string_view text);
};

struct HostRequest {
  int id = 0;
  std::optional<std::string> text;
  uint64_t frame = 0;
};

class StubHost : public eng::HostActivity {
 public:
  static constexpr const char* kReceiver = "NorraKorpus4Platform";
  static constexpr const char* kOperation = "OnMessageFromPlatform2Norra";

  StubHost(eng::Engine& engine, StubHostConfig config);

  std::string CallText(std::string_view method) override;
  void Call(std::string_view method, int value, const std::optional<std::string>& text) override;

  // Later requests of this event number, on every channel, are answered so.
  void SetPolicy(int event, Policy policy);
  void SetDelay(int frames) { delay_ = frames < 0 ? 0 : frames; }
  // Replaces the "getInfo" answer with this text as it stands (tests of bad host data).
  void SetInfoText(std::optional<std::string> text) { infoText_ = std::move(text); }
  // Sends {"iMsgId": id, "iPararm1": code} now (delivered in the next frame).
  void Answer(int id, int code);
  // Sends a text as it stands.
  void SendRaw(std::string text);

  // The requests kept: every one since the last ForgetRequests, at most kRequestLimit of them
  // (the oldest go first). RequestCount() counts every request ever received.
  const std::deque<HostRequest>& Requests() const { return requests_; }
  size_t RequestCount() const { return forgotten_ + requests_.size(); }
  // Lets go of the requests before this count (a scenario's mark).
  void ForgetRequests(size_t before);
  static constexpr size_t kRequestLimit = 10000;
  std::vector<int> RequestIds() const;
  const StubHostConfig& Config() const { return config_; }
  // The default table: the code it answers `id` with, or nullopt for never.
  static std::optional<int> DefaultAnswer(int id);

 private:
  void Post(std::string text, uint64_t dueFrame);
  eng::Engine& engine_;
  StubHostConfig config_;
  std::map<int, Policy> policies_;
  int delay_ = 0;
  std::optional<std::string> infoText_;
  std::deque<HostRequest> requests_;
  size_t forgotten_ = 0;
};

}  // namespace host
