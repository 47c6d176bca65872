// The host message reader: texts the host posts to "NorraKorpus4Platform", delivered through the
// engine's inbox to the framework booted on the stub host, with a frame after each.
#include <stdlib.h>

#include "content.h"
#include "engine/engine.h"
#include "fuzz_support.h"
#include "stub_host.h"

namespace {

struct Game {
  Game() {
    char folder[] = "/tmp/lastcircle-fuzz-XXXXXX";
    eng::EngineConfig config;
    if (mkdtemp(folder)) config.dataDir = folder;
    config.assetFolders = {LC_SHIPPED_ASSETS};
    engine = std::make_unique<eng::Engine>(config);
    engine->GetLog().AddSink(std::make_shared<fuzz::DiscardSink>());
    host = std::make_shared<host::StubHost>(*engine, host::StubHostConfig{1, "public_server", "c", "q"});
    engine->SetCurrentActivity(host);
    content::Options options;
    options.switchHost = options.ipLookupHost = "http://127.0.0.1:1";
    content::RegisterAll(*engine, options);
    engine->LoadScene(0);
    engine->RunFrames(120);  // the framework is up and has sent its start-up requests
  }
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<host::StubHost> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  game.host->SendRaw(fuzz::Text(data, size));
  game.engine->Step();
  return 0;
}
