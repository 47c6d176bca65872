// The sound player on OpenAL Soft's loopback device: what a listener hears, written to a WAV
// file frame by frame, and read back here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/player.h"
#include "engine/modules/audio.h"
#include "engine/modules/synth.h"
#include "fixture.h"
#include "wav_read.h"

namespace {

using namespace eng;
using lc::test::ReadWav;
using lc::test::Wav;

constexpr int kSamplesPerFrame = audio::kOutputFrequency / 60;

// A short crack of noise, like a shot's.
ClipRef Crack() {
  synth::Recipe r;
  r.length = 0.2f;
  r.layers.push_back({.wave = synth::Wave::Noise, .duration = 0.2f, .gain = 0.8f, .decay = 0.05f});
  return synth::MakeClip("Crack", r);
}

class PlayerTest : public lc::test::EngineTest {
 protected:
  lc::test::TempDir out;
  std::string file = (out.Path() / "heard.wav").string();

  // The listener at the origin looking along +z; the player writing `file`.
  audio::Player& Start(bool mute = false) {
    SceneObject& ears = engine().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    return engine().AddModule<audio::Player>(engine(), audio::PlayerOptions{file, mute});
  }
  AudioSource& Source(Vec3 at, float minDistance = 5) {
    SceneObject& o = engine().CreateObject("Gun");
    o.GetTransform().SetPosition(at);
    auto* s = o.AddComponent<AudioSource>();
    s->minDistance = minDistance;
    s->maxDistance = 1000;
    return *s;
  }
  Wav Written(audio::Player& player) {
    player.Finish();
    EXPECT_EQ(player.FileError(), "");
    Wav w = ReadWav(file);
    EXPECT_EQ(w.frequency, audio::kOutputFrequency);
    EXPECT_EQ(w.channels, 2);
    return w;
  }
  // A shot fired in frame `frame` (counting from 1) from `at`; `frames` frames written.
  Wav ShotFrom(Vec3 at, int frame = 10, int frames = 30) {
    audio::Player& player = Start();
    AudioSource& gun = Source(at);
    ClipRef crack = Crack();
    RunFrames(frame - 1);
    gun.PlayOneShot(crack);  // as a hook of frame `frame` would
    engine().Step();
    RunFrames(frames - frame);
    return Written(player);
  }
};

TEST_F(PlayerTest, AShotIsATransientInTheFrameItIsFiredAndSilenceBefore) {
  Wav w = ShotFrom({0, 0, 3});
  ASSERT_EQ(w.Frames(), 30u * kSamplesPerFrame);
  // Frames 1..9 silent; frame 10 (the shot's) holds the peak's onset.
  EXPECT_EQ(w.Peak(0, 9 * kSamplesPerFrame), 0);
  EXPECT_GT(w.Peak(9 * kSamplesPerFrame, 10 * kSamplesPerFrame), 8000);
}

TEST_F(PlayerTest, ASourceOnTheLeftIsLouderInTheLeftChannel) {
  // The listener looks along +z, so -x is its left.
  Wav w = ShotFrom({-10, 0, 0});
  double left = w.Energy(0), right = w.Energy(1);
  EXPECT_GT(left, 4 * right) << "left " << left << ", right " << right;
}

TEST_F(PlayerTest, AFightFarOnTheRightIsHeardFaintlyFromTheRight) {
  Wav w = ShotFrom({200, 0, 0});
  int peak = w.Peak(0, w.Frames());
  EXPECT_GT(peak, 30);    // heard
  EXPECT_LT(peak, 3000);  // faintly
  EXPECT_GT(w.Energy(1), 4 * w.Energy(0));
}

TEST_F(PlayerTest, AFarShotIsQuieterThanANearOne) {
  Wav near = ShotFrom({0, 0, 5});
  Restart();
  Wav far = ShotFrom({0, 0, 100});
  EXPECT_GT(near.Energy(0) + near.Energy(1), 50 * (far.Energy(0) + far.Energy(1)));
}

TEST_F(PlayerTest, MutedOrAtVolumeZeroTheFileIsSilentButAsLong) {
  for (bool mute : {true, false}) {
    Restart();
    audio::Player& player = Start(mute);
    if (!mute) AudioSystem::Of(engine()).volumeSource = [] { return 0.0f; };
    AudioSource& gun = Source({0, 0, 2});
    gun.PlayOneShot(Crack());
    RunFrames(20);
    Wav w = Written(player);
    EXPECT_EQ(w.Frames(), 20u * kSamplesPerFrame) << "mute " << mute;
    EXPECT_EQ(w.Peak(0, w.Frames()), 0) << "mute " << mute;
  }
}

TEST_F(PlayerTest, TheSameRunWritesTheSameFile) {
  auto run = [&] {
    Restart();
    audio::Player& player = Start();
    AudioSource& a = Source({4, 0, 8});
    AudioSource& b = Source({-30, 0, 2});
    ClipRef crack = Crack();
    b.clip = crack;
    b.loop = true;
    b.Play();
    for (int i = 0; i < 40; ++i) {
      if (i % 7 == 0) a.PlayOneShot(crack);
      a.GetTransform().SetPosition({4 + i * 0.5f, 0, 8});
      engine().Step();
    }
    player.Finish();
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string first = run(), second = run();
  EXPECT_GT(first.size(), 44u);
  EXPECT_TRUE(first == second);
}

TEST_F(PlayerTest, AShotFromASourceDestroyedInTheSameFrameIsStillHeard) {
  audio::Player& player = Start();
  AudioSource& gun = Source({-3, 0, 0});
  gun.PlayOneShot(Crack());
  engine().Destroy(gun.Object());
  RunFrames(10);
  Wav w = Written(player);
  EXPECT_GT(w.Peak(0, kSamplesPerFrame, 0), 4000);  // in the first frame, from the left
  EXPECT_GT(w.Energy(0), 4 * w.Energy(1));
}

TEST_F(PlayerTest, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
  file = (out.Path() / "no-such-folder" / "heard.wav").string();
  audio::Player& player = Start();
  EXPECT_NE(player.FileError().find("heard.wav"), std::string::npos);
  EXPECT_TRUE(HasLog("cannot write " + file));
  RunFrames(3);  // and the game goes on
}

TEST_F(PlayerTest, TheLoudestVoicesWinWhenThereAreMoreSoundsThanVoices) {
  audio::Player& player = Start();
  ClipRef crack = Crack();
  std::vector<AudioSource*> far;
  for (int i = 0; i < audio::kMaxVoices + 8; ++i) far.push_back(&Source({0, 0, 300.0f + i}));
  AudioSource& near = Source({3, 0, 0});
  for (AudioSource* s : far) s->PlayOneShot(crack);
  near.PlayOneShot(crack);
  engine().Step();
  EXPECT_EQ(player.VoicesInUse(), audio::kMaxVoices);
  Wav w = Written(player);
  // The near shot on the right is among the voices kept: the right channel is loud.
  EXPECT_GT(w.Peak(0, w.Frames(), 1), 4000);
}

// A steady tone, looping: its frequency in the file shows pitch and Doppler.
ClipRef Tone(float hz) {
  synth::Recipe r;
  r.length = 1;
  r.loop = true;
  r.layers.push_back({.wave = synth::Wave::Sine, .duration = 100, .gain = 0.5f, .frequency = hz, .attack = 0, .release = 0});
  return synth::MakeClip("Tone", r);
}

TEST_F(PlayerTest, PitchAndMotionTowardsOrAwayChangeTheToneHeard) {
  struct Case {
    const char* what;
    float pitch;
    float speed;  // along -z, towards the listener at the origin (negative: away)
    double ratio;  // heard over the clip's own frequency
  };
  // OpenAL's Doppler with the speed of sound 343.3 m/s and a still listener.
  const double c = 343.3;
  const Case cases[] = {{"still", 1, 0, 1.0},
                        {"pitch 2", 2, 0, 2.0},
                        {"pitch 0.5", 0.5f, 0, 0.5},
                        {"towards at 40 m/s", 1, 40, c / (c - 40)},
                        {"away at 40 m/s", 1, -40, c / (c + 40)},
                        {"a jump between frames is no motion", 1, 6000, 1.0}};
  for (const Case& k : cases) {
    Restart();
    audio::Player& player = Start();
    AudioSource& horn = Source({3, 0, 120}, 20);
    horn.clip = Tone(400);
    horn.loop = true;
    horn.pitch = k.pitch;
    horn.Play();
    for (int i = 0; i < 40; ++i) {
      horn.GetTransform().SetPosition({3, 0, 120 - k.speed * (i + 1) / 60.0f});
      engine().Step();
    }
    Wav w = Written(player);
    // From the third frame on: the first has no motion yet.
    double heard = w.Frequency(3 * kSamplesPerFrame, w.Frames(), 1);
    EXPECT_NEAR(heard / 400, k.ratio, 0.02) << k.what << ": " << heard << " Hz";
  }
}

}  // namespace

namespace {

// OpenAL Soft reads its backend list once, when it first starts in a process; CTest runs
// each test in a process of its own, so here no backend is known and no device opens, as on
// a machine without sound.
TEST_F(PlayerTest, WithoutADeviceTheGameRunsSilentWithOneWarning) {
  setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
  engine().CreateObject("Ears").AddComponent<AudioListener>();
  auto& player = engine().AddModule<audio::Player>(engine(), audio::PlayerOptions{});
  AudioSource& gun = Source({0, 0, 10});
  uint64_t before = engine().FrameCount();
  for (int i = 0; i < 5; ++i) {
    gun.PlayOneShot(Crack());
    RunFrames(6);
  }
  EXPECT_FALSE(player.Open());
  EXPECT_EQ(player.VoicesInUse(), 0);
  EXPECT_EQ(engine().FrameCount(), before + 30);
  EXPECT_EQ(CountLog("no audio device could be opened; the game runs silent"), 1);
}

}  // namespace
