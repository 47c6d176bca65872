// Sound: making every clip of the game from its parameters, and one frame of the player
// mixing a fight (15 characters shooting around the listener, a car driving past, the wind)
// through OpenAL Soft's loopback device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/player.h"
#include "engine/engine.h"
#include "engine/modules/audio.h"
#include "engine/modules/synth.h"
#include "sounds.h"

namespace {

// The recipes are fetched once, outside the timing; only rendering them is measured.
void BM_SynthesiseClips(benchmark::State& state) {
  auto recipes = content::SoundRecipes();
  size_t samples = 0;
  for (auto _ : state) {
    for (const auto& [name, recipe] : recipes) samples += eng::synth::Render(recipe).size();
  }
  state.counters["clips"] = static_cast<double>(recipes.size());
  // Samples add up over all iterations, so this is the length of sound made in one pass.
  state.counters["seconds"] = static_cast<double>(samples) / eng::synth::kFrequency / state.iterations();
}
BENCHMARK(BM_SynthesiseClips)->Unit(benchmark::kMillisecond);

void BM_AudioFrame(benchmark::State& state) {
  eng::EngineConfig config;
  eng::Engine engine(config);
  content::RegisterSounds(engine);
  auto& audio = eng::AudioSystem::Of(engine);
  // A non-empty file name selects the loopback device, and /dev/null discards what it writes.
  auto& player = engine.AddModule<audio::Player>(engine, audio::PlayerOptions{"/dev/null", false});
  if (!player.Open()) {
    state.SkipWithError("OpenAL's loopback device did not open");
    return;
  }
  // Made before the loop, so that synthesis is not counted in a frame's time.
  audio.MakeAllClips();
  auto& ears = engine.CreateObject("Ears");
  ears.AddComponent<eng::AudioListener>();
  eng::ClipRef shot = audio.Clip(content::sounds::kShotNear), far = audio.Clip(content::sounds::kShotFar);
  std::vector<eng::AudioSource*> shooters;
  for (int i = 0; i < 15; ++i) {
    auto& o = engine.CreateObject("Shooter");
    // Steps of 0.42 rad spread the 15 over 0 to 5.88, nearly a full circle, at distances from 10
    // to 178.
    float a = i * 0.42f, r = 10.0f + i * 12;
    o.GetTransform().SetPosition({r * std::cos(a), 0, r * std::sin(a)});
    auto* s = o.AddComponent<eng::AudioSource>();
    s->minDistance = 5;
    s->maxDistance = 800;
    shooters.push_back(s);
  }
  auto& car = engine.CreateObject("Car");
  auto* motor = car.AddComponent<eng::AudioSource>();
  motor->clip = audio.Clip(content::sounds::kCarEngine);
  motor->loop = true;
  motor->minDistance = 4;
  motor->Play();
  // A child of the listener's object, so the wind moves with it.
  auto& windObject = engine.CreateObject("Wind", &ears.GetTransform());
  auto* wind = windObject.AddComponent<eng::AudioSource>();
  wind->clip = audio.Clip(content::sounds::kWind);
  wind->loop = true;
  wind->Play();
  uint64_t frame = 0;
  for (auto _ : state) {
    // With 15 shooters and a period of 8, each frame has one or two shots.
    ++frame;
    // Each shooter fires every 8 frames (0.13 s), staggered; the car circles at 20 m/s.
    for (size_t i = 0; i < shooters.size(); ++i)
      if ((frame + i) % 8 == 0) shooters[i]->PlayOneShot(i < 8 ? shot : far);
    float t = frame / 60.0f;
    // Radius 30 at 0.66 rad/s is 19.8 units/s, well under the player's Doppler limit, so the car's
    // motion is heard.
    car.GetTransform().SetPosition({30 * std::cos(t * 0.66f), 0, 30 * std::sin(t * 0.66f)});
    motor->pitch = 1 + 0.3f * std::sin(t);
    wind->volume = 0.5f + 0.5f * std::sin(t * 0.3f);
    engine.Step();
  }
  // The count after the last frame, not an average.
  state.counters["voices"] = player.VoicesInUse();
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
