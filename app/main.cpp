// lastcircle: runs the game. In a window it plays (or runs a script, or takes a screenshot);
// headless it runs a scenario script (the shipped tour when none is given) and prints what
// happens in plain words.
//
// Exit codes: 0 done, 1 a scenario check failed, 2 bad usage, an unreadable scenario, no
// window to be had, or a screenshot or sound file that cannot be written.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "audio/player.h"
#include "autoplay.h"
#include "command_line.h"
#include "content.h"
#include "engine/engine.h"
#include "engine/modules/audio.h"
#include "replay.h"
#include "temp_folder.h"
#include "render/window.h"
#include "scenario.h"
#include "stub_host.h"

namespace {

// The largest window the command line asks for (8K): a larger one needs gigabytes of frame
// buffers and is refused.
constexpr int kMaxWidth = 7680;
constexpr int kMaxHeight = 4320;
// The largest match the command line asks for: the genre's hundred.
constexpr int kMaxParticipants = 100;

// Log lines the scenario runner keeps since the last `mark` (a menu-match-menu loop logs a few
// hundred); a long run without a `mark` stays bounded too.
constexpr size_t kCaptureLimit = 100000;

// Log lines, host requests and host answers in plain words.
class PlainSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry& e) override {
    std::ostream& out = e.level == eng::LogLevel::Info ? std::cout : std::cerr;
    if (e.kind == "host-request") out << "  host <- " << e.text << "\n";
    else if (e.kind == "host-answer") out << "  host -> " << e.text << "\n";
    else if (e.level == eng::LogLevel::Info) out << "  log: " << e.text << "\n";
    else out << "  " << eng::LogLevelName(e.level) << ": " << e.text << "\n";
    out.flush();
  }
};

// Takes the lines nobody reads (a run without a scenario, such as the bot's), so that none
// pile up in memory.
class DiscardSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry&) override {}
};

// Whether a file can be made or replaced at `path`, without making it.
bool Writable(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  fs::path p(path);
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::error_code ec;
  if (p.filename().empty() || fs::is_directory(p, ec)) why = "it names a folder";
  else if (fs::exists(p, ec) && access(p.c_str(), W_OK) == 0) return true;  // replaced in place
  else if (!fs::is_directory(folder, ec)) why = "its folder " + folder.string() + " does not exist";
  else if (access(folder.c_str(), W_OK) != 0) why = "its folder " + folder.string() + " is not writable";
  else if (fs::exists(p, ec) && access(p.c_str(), W_OK) != 0) why = "the file is not writable";
  else return true;
  return false;
}

// With --screenshot a script or the autoplay ends at the frame the screenshot takes.
class QuitAfterScreenshot : public eng::EngineModule {
 public:
  QuitAfterScreenshot(eng::Engine& engine, const render::WindowModule& view) : engine_(engine), view_(view) {}
  void Render(const eng::FrameView&) override {
    if (view_.ScreenshotDone()) engine_.Quit();
  }

 private:
  eng::Engine& engine_;
  const render::WindowModule& view_;
};

}  // namespace

// `replay`: the run plays a recording back (argv holds the recorded options); `replayAudioOut`
// is the sound file the replay's own command line names (a recording never names one).
int Run(int argc, char** argv, const app::Recording* replay, const std::string& replayAudioOut = "") {
  CLI::App cli{"Last Circle"};
  bool headless = false, quiet = false, testPanel = false;
  std::string script, dataDir, assets, hostKind = "stub", server = "public_server", company, qq;
  std::string switchHost, ipLookupHost, clock, culture = "zh-CN", logFile, inputMode;
  double seconds = -1;
  uint64_t seed = eng::Random::kDefaultSeed;
  int channel = 1, frameRate = 60, startScene = 0;
  std::string screenshot, font;
  int64_t shotFrame = -1;
  int fontIndex = 0, width = 1280, height = 720;
  bool overlay = false;
  std::string audioOut;
  bool mute = false;
  cli.add_flag("--headless", headless, "run without a window");
  cli.add_option("--screenshot", screenshot, "write a PNG of frame --at FRAME and exit (window only)");
  app::AddInteger(cli, "--at", shotFrame, 1, app::kMaxFrames, "the frame --screenshot writes");
  app::AddInteger(cli, "--width", width, 1, kMaxWidth, "window width in pixels");
  app::AddInteger(cli, "--height", height, 1, kMaxHeight, "window height in pixels");
  cli.add_option("--font", font, "font file for the UI's texts (default: the system's Chinese face)");
  app::AddInteger(cli, "--font-index", fontIndex, 0, 65535, "face number in the --font file");
  cli.add_flag("--overlay", overlay, "show the developer overlay (F1) from the start, screenshots included");
  double renderScale = 1;
  app::AddNumber(cli, "--render-scale", renderScale, 0.25, 1,
                 "the 3D view's size against the window's each way, scaled up under the full-size UI (default 1)");
  cli.add_option("--audio-out", audioOut, "write what the player hears to a WAV file, frame-exact (window or headless; with --replay, the replayed run's)");
  cli.add_flag("--mute", mute, "play every sound at volume 0");
  cli.add_option("--script", script, "scenario script to run");
  app::AddNumber(cli, "--seconds", seconds, 0, app::kMaxSeconds, "seconds to run (after the script, if any)");
  cli.add_option("--data-dir", dataDir, "folder of the stored settings");
  cli.add_option("--assets", assets, "folder of data assets that wins over the shipped one");
  cli.add_option("--host", hostKind, "stub or none")->check(CLI::IsMember({"stub", "none"}));
  app::AddInteger(cli, "--channel", channel, INT32_MIN, INT32_MAX, "stub host channel (mChannel)");
  cli.add_option("--server", server, "stub host server kind (mServertype)");
  cli.add_option("--company", company, "stub host company text (mCompany)");
  cli.add_option("--qq", qq, "stub host contact text (mQQ)");
  cli.add_option("--switch-host", switchHost, "scheme://host[:port] of the remote switch file");
  cli.add_option("--iplookup-host", ipLookupHost, "scheme://host[:port] of the IP lookup");
  cli.add_option("--clock", clock, "local date-time \"YYYY-MM-DD HH:MM:SS\"");
  cli.add_option("--culture", culture, "zh-CN, en-US or invariant");
  app::AddInteger(cli, "--frame-rate", frameRate, 1, 1000, "frames a second");
  cli.add_option("--log", logFile, "write every log line, host request and answer as JSON lines");
  cli.add_flag("--quiet", quiet, "print only failed checks");
  cli.add_flag("--test-panel", testPanel, "open the channel test panel");
  cli.add_option("--input", inputMode, "controls for this run: touch (on-screen sticks) or keyboard (keys and mouse)")
      ->check(CLI::IsMember({"touch", "keyboard"}));
  int participants = content::kDefaultParticipants;
  app::AddInteger(cli, "--participants", participants, 2, kMaxParticipants,
                  "everyone in a match, the player included (default 15)");
  app::AddUnsigned(cli, "--seed", seed, "seed of the game's random numbers (the same seed replays the same run)");
  app::AddInteger(cli, "--scene", startScene, 0, INT32_MAX, "build index to start in instead of the start scene (QA)");
  std::string recordFile, replayFile;
  bool autoplay = false;
  app::AutoplayOptions play;
  cli.add_flag("--autoplay", autoplay, "a player bot plays matches through the touch input");
  app::AddInteger(cli, "--matches", play.matches, 1, 100000, "matches the bot plays (default 1)");
  app::AddNumber(cli, "--match-limit", play.matchLimitSeconds, 1, app::kMaxSeconds,
                 "seconds before the bot leaves a match without result");
  cli.add_flag("--memory", play.memory, "end each match line with the resident memory");
  cli.add_option("--record", recordFile, "write the run's options, inputs, host answers and frame hashes (JSON lines)");
  cli.add_option("--replay", replayFile, "play a recording back, checking every frame's hash");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (replay) {
      std::cerr << replay->file << ":" << replay->runLine << ": the recorded options: "
                << (e.get_exit_code() == 0 ? "--help, which a replay does not take" : app::Excerpt(e.what(), 160)) << "\n";
      return 2;
    }
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help
    // One short line: CLI11's message may quote a whole argument.
    std::cerr << "lastcircle: " << app::Excerpt(e.what(), 160) << " (--help lists the options)\n";
    return 2;
  }
  if (!replayFile.empty() && !replay) {
    std::string error;
    auto recording = app::LoadRecording(replayFile, error);
    if (!recording) {
      std::cerr << error << "\n";
      return 2;
    }
    std::vector<std::string> args{argv[0]};
    args.insert(args.end(), recording->args.begin(), recording->args.end());
    std::vector<char*> recorded;
    for (auto& a : args) recorded.push_back(a.data());
    recorded.push_back(nullptr);
    return Run(static_cast<int>(args.size()), recorded.data(), &*recording, audioOut);
  }
  if (std::string refused; replay && !(refused = app::RefusedReplayOption(cli)).empty()) {
    std::cerr << replay->file << ":" << replay->runLine << ": the recorded options hold " << refused
              << ", which a replay does not take (only options that change the run)\n";
    return 2;
  }
  std::optional<app::Replayer> replayer;
  if (replay) {
    audioOut = replayAudioOut;
    replayer.emplace(*replay);
    quiet = true;
    if (replayer->DataFolder().empty()) {
      std::cerr << "--replay: cannot make a temporary folder for the settings\n";
      return 2;
    }
    dataDir = replayer->DataFolder().string();
  }

  std::optional<eng::DateTime> clockValue;
  if (!clock.empty() && !(clockValue = eng::DateTime::ParseIso(clock))) {
    std::cerr << "--clock wants \"YYYY-MM-DD HH:MM:SS\", got \"" << clock << "\"\n";
    return 2;
  }
  if (!eng::Culture::Find(culture)) {
    std::cerr << "--culture: unknown culture \"" << culture << "\" (zh-CN, en-US or invariant)\n";
    return 2;
  }
  if (!screenshot.empty() && headless) {
    std::cerr << "--screenshot needs the window: drop --headless\n";
    return 2;
  }
  if (screenshot.empty() != (shotFrame < 0)) {
    std::cerr << "--screenshot FILE and --at FRAME go together\n";
    return 2;
  }
  if (std::string why; !screenshot.empty() && !Writable(screenshot, why)) {
    std::cerr << "--screenshot: cannot write " << screenshot << ": " << why << "\n";
    return 2;
  }

  if (std::string why; !audioOut.empty() && !Writable(audioOut, why)) {
    std::cerr << "--audio-out: cannot write " << audioOut << ": " << why << "\n";
    return 2;
  }

  // Read the scenario before anything runs: a bad one exits 2 naming its line.
  std::string scriptPath = script;
  if (scriptPath.empty() && seconds < 0 && !autoplay && headless) scriptPath = LC_TOUR_SCENARIO;
  // The tour shows the game from a fresh start, and the bot's runs must print the same lines
  // for the same seed, so each plays on a folder of its own unless one is named: the player's
  // stored progress is neither read nor changed by them, and two runs never share a store.
  std::optional<app::TempFolder> freshFolder;
  bool tour = script.empty() && scriptPath == LC_TOUR_SCENARIO;
  if ((tour || autoplay) && dataDir.empty() && !replay) {
    const char* what = tour ? "tour" : "autoplay";
    freshFolder.emplace(std::string("lastcircle-") + what);
    if (freshFolder->Path().empty()) {
      std::cerr << "lastcircle: cannot make a temporary folder for the " << what << "'s settings\n";
      return 2;
    }
    dataDir = freshFolder->Path().string();
    // The bot's standard output holds its match lines and summary only.
    if (!quiet) (tour ? std::cout : std::cerr) << "lastcircle: the " << what << " plays on a fresh data folder; stored progress is left alone\n";
  }
  std::optional<app::Scenario> scenario;
  if (!scriptPath.empty() && !replay) {
    std::string error;
    scenario = app::LoadScenario(scriptPath, error);
    if (!scenario) {
      std::cerr << error << "\n";
      return 2;
    }
  }

  // The window comes before the engine: without one, nothing has been written.
  std::unique_ptr<render::Window> window;
  if (!headless) {
    std::string error;
    window = render::Window::Open({width, height, "Last Circle"}, error);
    if (!window) {
      std::cerr << "lastcircle: " << error << "\n";
      return 2;
    }
  }

  eng::EngineConfig config;
  config.frameDuration = 1.0 / frameRate;
  if (window) window->DrawableSize(config.screenWidth, config.screenHeight);
  if (!dataDir.empty()) config.dataDir = dataDir;
  if (!assets.empty()) config.assetFolders.push_back(assets);
  config.assetFolders.push_back(LC_SHIPPED_ASSETS);
  config.culture = culture == "invariant" ? "" : culture;
  config.seed = seed;
  play.seed = seed;
  eng::Engine engine(config);
  auto capture = std::make_shared<eng::CaptureSink>();
  capture->SetLimit(kCaptureLimit);  // a long run without a `mark` stays bounded too
  // Only a scenario searches the log.
  if (scenario) engine.GetLog().AddSink(capture);
  else engine.GetLog().AddSink(std::make_shared<DiscardSink>());
  if (!quiet && !autoplay) engine.GetLog().AddSink(std::make_shared<PlainSink>());
  std::shared_ptr<eng::JsonLinesSink> logSink;
  if (!logFile.empty()) {
    logSink = std::make_shared<eng::JsonLinesSink>(logFile);
    if (!logSink->IsOpen()) {
      std::cerr << "--log: cannot write " << logFile << ": " << logSink->Error() << "\n";
      return 2;
    }
    engine.GetLog().AddSink(logSink);
  }
  engine.GetLog().Write(eng::LogLevel::Info,
                        "random seed " + std::to_string(seed) +
                            (seed == eng::Random::kDefaultSeed ? " (the default; --seed N for another)" : ""));
  if (clockValue) engine.Clock().Set(*clockValue);
  else if (autoplay) engine.Clock().Set(app::kAutoplayClock);

  std::shared_ptr<host::StubHost> stub;
  if (hostKind == "stub") {
    stub = std::make_shared<host::StubHost>(engine, host::StubHostConfig{channel, server, company, qq});
    engine.SetCurrentActivity(stub);
  }

  render::WindowModule* view = nullptr;
  if (window) {
    if (!quiet)
      std::cout << "Window " << config.screenWidth << " x " << config.screenHeight << " (" << window->Driver()
                << "): F1 developer overlay; left button one finger, with Ctrl held a second one that stays\n";
    render::ViewOptions viewOptions{font, fontIndex, screenshot.empty(), overlay};
    viewOptions.renderScale = static_cast<float>(renderScale);
    view = &engine.AddModule<render::WindowModule>(engine, std::move(window), viewOptions);
    if (!screenshot.empty()) {
      view->ScreenshotAt(static_cast<uint64_t>(shotFrame), screenshot);
      engine.AddModule<QuitAfterScreenshot>(engine, *view);
    }
  }

  // Sound: the window plays on the default device; --audio-out writes the file instead (and
  // headless runs mix nothing without it).
  audio::Player* sound = nullptr;
  if (view || !audioOut.empty()) {
    sound = &engine.AddModule<audio::Player>(engine, audio::PlayerOptions{audioOut, mute});
    if (!sound->FileError().empty()) {
      std::cerr << "--audio-out: " << sound->FileError() << "\n";
      return 2;
    }
  }

  content::Options options;
  options.testPanel = testPanel;
  options.switchHost = switchHost;
  options.ipLookupHost = ipLookupHost;
  options.inputMode = inputMode;
  options.participants = participants;
  content::RegisterAll(engine, options);
  if (sound && sound->Open()) eng::AudioSystem::Of(engine).MakeAllClips();  // at start, not mid-game
  app::Recorder recorder;
  if (!recordFile.empty() && !replay) {
    if (!recorder.Open(recordFile)) {
      std::cerr << "--record: cannot write " << recordFile << ": " << recorder.Error() << "\n";
      return 2;
    }
    recorder.Begin(engine, app::RecordedArgs(cli));
  }
  if (replayer) replayer->Begin(engine, stub.get());
  if (!engine.LoadScene(startScene)) {
    std::cerr << "--scene: no scene with build index " << startScene << "\n";
    return 2;
  }
  if (replayer) {
    int replayed = replayer->Run(std::cout);
    if (sound && !sound->Finish()) {
      std::cerr << "--audio-out: " << sound->FileError() << "\n";
      return replayed == 0 ? 2 : replayed;
    }
    return replayed;
  }

  int result = 0;
  if (scenario) {
    if (!quiet) std::cout << "Running " << scenario->file << "\n";
    app::ScenarioRunner runner(engine, stub.get(), *capture, std::cout, quiet);
    if (view)
      runner.screenshot = [view](const std::string& path, std::string& error) { return view->WriteScreenshot(path, error); };
    result = runner.Run(*scenario);
  }
  if (result == 0 && autoplay && !engine.QuitRequested()) result = app::Autoplay(engine, std::cout, play).Run();
  if (result == 0 && !engine.QuitRequested()) {
    if (view && !screenshot.empty()) {
      while (!view->ScreenshotDone() && !engine.QuitRequested()) engine.Step();
    } else if (seconds > 0) {
      engine.RunSeconds(seconds);
    } else if (view && !scenario && !autoplay) {
      // Play until the window is closed, each frame as long as it really took (the window
      // paces itself to the display rate; on the page the browser drives the frames).
      render::RunFrames([&engine](double dt) {
        engine.Step(dt);
        return !engine.QuitRequested();
      });
    }
  }
  if (sound && !sound->Finish()) {
    std::cerr << "--audio-out: " << sound->FileError() << "\n";
    return 2;
  }
  // A run stopped by its screenshot ends as the screenshot does (the bot counts the stop as
  // a quit).
  if (view && !screenshot.empty() && view->ScreenshotDone()) result = 0;
  if (view && !screenshot.empty() && result == 0) {
    if (!view->ScreenshotDone()) {
      std::cerr << "--screenshot: the game stopped before frame " << shotFrame << "\n";
      return 2;
    }
    if (!view->ScreenshotError().empty()) {
      std::cerr << "--screenshot: " << view->ScreenshotError() << "\n";
      return 2;
    }
    if (!quiet) std::cout << "screenshot of frame " << shotFrame << " written to " << screenshot << "\n";
  }
  // A recording or a log cut short (a full disk) fails the run.
  if (!recordFile.empty() && !recorder.End()) {
    std::cerr << "--record: cannot write " << recordFile << ": " << recorder.Error() << "\n";
    if (result == 0) result = 2;
  }
  if (logSink && !logSink->Close()) {
    std::cerr << "--log: cannot write " << logFile << ": " << logSink->Error() << "\n";
    if (result == 0) result = 2;
  }
  return result;
}

int main(int argc, char** argv) { return Run(argc, argv, nullptr); }
