// The recorder: observes the engine's inputs, host messages, HTTP and frames, and writes a line
// for each as it happens.
#include "recorder.h"

#include "http_tapes.h"
#include "recording.h"
#include "scene_hash.h"

namespace app {

bool Recorder::Open(const std::string& path) { return out_.Open(path, eng::OutputFile::Mode::Truncate); }

void Recorder::Line(const std::string& text) { out_.Write(text + '\n'); }

void Recorder::Begin(eng::Engine& engine, const std::vector<std::string>& args,
                     std::unique_ptr<eng::HttpTransport> network) {
  engine_ = &engine;
  // Pins an unset clock to its present reading, so the run line below records the time the run
  // starts from.
  if (!engine.Clock().IsSet()) engine.Clock().Set(engine.Clock().Now());
  Line(RunLine(args, engine.Clock().Now().ToIso(), engine.GetSettings().Values()));
  engine.GetInput().SetObserver(
      [this](const eng::InputEvent& e) { Line(InputLine(engine_->FrameCount(), e)); });
  engine.Inbox().SetDeliveryObserver(
      [this](const eng::HostMessage& m, uint64_t frame) { Line(HostLine(m, frame)); });
  http_ = std::make_shared<RecordedHttp>();
  http_->write = [this](const HttpExchange& x) { Line(HttpLine(x)); };
  http_->frame = [this] { return engine_->FrameCount(); };
  if (!network) network = eng::MakeNetworkTransport();
  engine.SetHttpTransport(MakeRecordingTransport(std::move(network), http_));
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t frame, uint64_t hash) {
    // The module stays in the engine after End, so this check keeps late frames out of the file.
    if (ended_) return;
    // Results handed over this frame go into its hash, then are cleared so that none counts twice.
    hash = FrameHash(hash, http_->handed);
    http_->handed.clear();
    Line(FrameLine(frame, hash));
  });
}

// Without Begin, or on a second call, this only closes the file.
bool Recorder::End() {
  if (!engine_ || ended_) return out_.Close();
  ended_ = true;
  engine_->GetInput().SetObserver(nullptr);
  engine_->Inbox().SetDeliveryObserver(nullptr);
  // Requests still unanswered get a line with no result and cancelled false, unlike those Finish
  // writes for a cancel.
  for (const auto& [id, open] : http_->open)
    Line(HttpLine({open.request, open.url, open.asked, engine_->FrameCount(), std::nullopt, false}));
  http_->open.clear();
  // The transport still shares this tape: with write null, Finish only drops the open entry.
  http_->write = nullptr;
  http_->frame = nullptr;
  Line(EndLine(engine_->FrameCount()));
  return out_.Close();
}

// Covers early returns that skip End; the engine must still exist here.
Recorder::~Recorder() { End(); }

}  // namespace app
