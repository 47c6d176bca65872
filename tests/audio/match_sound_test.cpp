// A match heard through the loopback player, one sound at a time: the plane's drone, the
// wind of the free fall, the canopy, the landing and the steps, a car, the zone's countdown
// and warning. Each stretch plays through the scenario language as QA plays it; while it
// runs, only the sources under test are left enabled, so what the file holds there is theirs.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KitCharacterSounds.h"
#include "KitMotor.h"
#include "audio/player.h"
#include "content.h"
#include "engine/modules/audio.h"
#include "engine/modules/skeleton.h"
#include "fixture.h"
#include "match/PlaneSounds.h"
#include "scenario.h"
#include "vehicle/VehicleController.h"
#include "wav_read.h"

namespace {

using eng::AudioSource;
constexpr size_t kPerFrame = audio::kOutputFrequency / 60;

// Before the player mixes a frame, switches off every source the test does not listen to
// (characters spawned later too), and drops what they leave behind.
class Solo : public eng::EngineModule {
 public:
  explicit Solo(eng::Engine& engine) : engine_(engine) {}
  std::function<bool(const AudioSource&)> keep = [](const AudioSource&) { return true; };
  void Apply() {
    bool dropped = false;
    for (AudioSource* s : engine_.FindObjectsOfType<AudioSource>(true)) {
      bool on = keep(*s);
      dropped |= s->Enabled() && !on;
      s->SetEnabled(on);
    }
    if (dropped) eng::AudioSystem::Of(engine_).TakePointShots();
  }
  void Render(const eng::FrameView&) override { Apply(); }

 private:
  eng::Engine& engine_;
};

class MatchSoundTest : public lc::test::EngineTest {
 protected:
  lc::test::TempDir out;
  std::string file = (out.Path() / "match.wav").string();
  audio::Player* player = nullptr;
  Solo* solo = nullptr;

  MatchSoundTest() {
    content::RegisterAll(engine(), {});
    solo = &engine().AddModule<Solo>(engine());
    player = &engine().AddModule<audio::Player>(engine(), audio::PlayerOptions{file, false});
    eng::AudioSystem::Of(engine()).MakeAllClips();
    engine().LoadScene(0);
  }
  // Into the match, as the menu leads there; the player rides in the plane.
  void ToTheMatch() {
    Play(R"(host policy 5 never
until-log "安卓传来信息 游戏中心 : 1" 5
wait 3.5
tap Background/StartGame
frames 1
tap Background/Panel/StartGame
wait 4
expect scene 2
send GameApp SetInputMode 0
)");
  }

  // Runs scenario lines; a failed check fails the test.
  void Play(const std::string& lines) {
    std::string error;
    auto s = app::ParseScenario(lines, "match_sound", error);
    ASSERT_TRUE(s) << error;
    std::ostringstream said;
    app::ScenarioRunner runner(engine(), &host(), capture(), said, true);
    ASSERT_EQ(runner.Run(*s), 0) << said.str();
  }
  // From now on only the sources `keep` accepts are heard.
  void Listen(std::function<bool(const AudioSource&)> keep) {
    solo->keep = std::move(keep);
    solo->Apply();
  }
  static bool On(const AudioSource& s, const char* objectName) { return s.Object().Name() == objectName; }
  uint64_t Frame() const { return const_cast<MatchSoundTest*>(this)->engine().FrameCount(); }
  lc::test::Wav Written() {
    player->Finish();
    EXPECT_EQ(player->FileError(), "");
    return lc::test::ReadWav(file);
  }
};

// Frames (counted from 1) in [from, to) that begin with a sound's start: their first
// samples are loud and the end of the frame before was quiet.
std::vector<uint64_t> Onsets(const lc::test::Wav& w, uint64_t from, uint64_t to, int loud) {
  std::vector<uint64_t> at;
  for (uint64_t f = std::max<uint64_t>(from, 2); f < to; ++f) {
    size_t start = (f - 1) * kPerFrame;
    int now = w.Peak(start, start + 400);
    if (now > loud && w.Peak(start - 400, start) * 3 < now) at.push_back(f);
  }
  return at;
}

// Samples of frames [from, to) (counted from 1).
size_t S(uint64_t frame) { return (frame - 1) * kPerFrame; }

TEST_F(MatchSoundTest, ThePlanesDroneFollowsItsPropellers) {
  ToTheMatch();
  eng::SceneObject* plane = engine().FindAnyByName("plane");
  ASSERT_NE(plane, nullptr);
  auto* sounds = plane->GetComponent<PlaneSounds>();
  ASSERT_NE(sounds, nullptr);
  ASSERT_EQ(sounds->propellers.size(), 4u);
  Listen([&](const AudioSource& s) { return &s == sounds->drone.Get(); });
  uint64_t cruiseFrom = Frame() + 1;
  Play("frames 60\n");
  EXPECT_FLOAT_EQ(sounds->drone->pitch, 1);
  for (auto& p : sounds->propellers) p->degreesPerSecond *= 1.5f;
  Play("frames 2\n");
  uint64_t fastFrom = Frame() + 1;
  Play("frames 60\n");
  EXPECT_FLOAT_EQ(sounds->drone->pitch, 1.5f);
  uint64_t fastTo = Frame() + 1;
  for (auto& p : sounds->propellers) p->degreesPerSecond = 0;
  Play("frames 1\n");
  EXPECT_FLOAT_EQ(sounds->drone->pitch, 0.25f);  // stopped: the lowest rumble the player plays

  lc::test::Wav w = Written();
  // Heard, and a pitch of 1.5 plays it half as fast again.
  double cruise = w.Frequency(S(cruiseFrom), S(cruiseFrom + 60), 0), fast = w.Frequency(S(fastFrom), S(fastTo), 0);
  EXPECT_GT(w.Rms(S(cruiseFrom), S(cruiseFrom + 60)), 300);
  EXPECT_NEAR(fast / cruise, 1.5, 0.15) << cruise << " Hz, then " << fast << " Hz";
}

TEST_F(MatchSoundTest, TheDescentTheStepsACarAndTheZoneAreHeardEachInItsFrames) {
  ToTheMatch();
  Play("until value PlaneDirector isFreefall = 0 1\n");

  // --- The jump: the wind rises with the fall speed until the canopy opens. ---
  eng::SceneObject* body = engine().FindAnyByName("Player");
  ASSERT_NE(body, nullptr);
  auto* sounds = body->GetComponent<kit::KitCharacterSounds>();
  auto* motor = body->GetComponent<kit::KitMotor>();
  Listen([&](const AudioSource& s) { return On(s, "WindSound") || &s == sounds->body.Get(); });
  Play("tap freefall_btn\n");
  uint64_t jumped = Frame();
  Play("until value Player isFreefall = 1 1\nframes 180\nexpect value Player isParachute = 0\n");
  uint64_t fell = Frame() + 1;

  // --- The canopy: its snap in the frame it opens, then the flapping cloth until the landing. ---
  Listen([&](const AudioSource& s) { return &s == sounds->body.Get() || On(s, "CanopySound"); });
  Play("until value Player isParachute = 1 60\n");
  uint64_t canopy = Frame();
  Play("until-log \"不在空中\" 60\n");
  uint64_t landed = Frame();
  Play("frames 30\n");

  // --- Steps paced by the stride while the player walks to the car. ---
  Listen([&](const AudioSource& s) { return &s == sounds->body.Get(); });
  eng::Vec3 walkFrom = body->GetTransform().Position();
  uint64_t walkFrom_f = Frame() + 1;
  Play("key down W\nframes 45\nuntil value Car_1/DriveVolume canDrive = 1 5\n");
  float speed = motor->HorizontalSpeed();
  uint64_t walkTo_f = Frame() + 1;
  float walked = glm::length(body->GetTransform().Position() - walkFrom);
  Play("key up W\nframes 20\n");

  // --- The car: its door, and its engine's pitch rising with its speed. ---
  eng::SceneObject* car = engine().FindAnyByName("Car_1");
  ASSERT_NE(car, nullptr);
  Listen([&](const AudioSource& s) { return s.Object().Name() == "Car_1" || s.Object().Name() == "EngineSound"; });
  Play("tap drive_btn\n");
  uint64_t inCar = Frame();
  auto* engineSound = car->GetTransform().Find("EngineSound")->Object().GetComponent<AudioSource>();
  Play("frames 20\nkey down W\n");
  // The engine's pitch over each tenth of a second of the drive.
  std::vector<std::pair<uint64_t, float>> pitches;
  for (int i = 0; i < 30; ++i) {
    uint64_t from = Frame() + 1;
    Play("frames 6\n");
    pitches.push_back({from, engineSound->pitch});
  }
  EXPECT_GT(car->GetComponent<VehicleController>()->displaySpeed, 20);
  Play("key up W\nkey down Space\nwait 1\nkey up Space\ntap CarCanvas/exit_btn\n");

  // --- The zone: a tick a second over the countdown's last ten, the warning as it shrinks. ---
  Listen([&](const AudioSource& s) { return On(s, "CircleManager"); });
  uint64_t zoneFrom = Frame() + 1;
  Play("until value CircleManager can_move = 1 60\n");
  uint64_t shrink = Frame();
  Play("frames 90\n");

  // --- Others' steps: the companion following the player, heard from its side. ---
  eng::SceneObject* mate = engine().FindAnyByName("AI_Companion");
  ASSERT_NE(mate, nullptr);
  auto* mateSounds = mate->GetComponent<kit::KitCharacterSounds>();
  ASSERT_NE(mateSounds, nullptr);
  Listen([&](const AudioSource& s) { return &s == mateSounds->body.Get(); });
  uint64_t followFrom = Frame() + 1;
  Play("key down A\nframes 150\n");
  eng::Transform& ears = eng::AudioSystem::Of(engine()).Listener()->GetTransform();
  float side = glm::dot(mate->GetTransform().Position() - ears.Position(), ears.Right());
  uint64_t followTo = Frame() + 1;
  Play("key up A\n");

  lc::test::Wav w = Written();
  ASSERT_EQ(w.Frames(), Frame() * kPerFrame);

  // Wind: stronger in the third second of the free fall than in its first.
  double early = w.Rms(S(jumped + 2), S(jumped + 62)), late = w.Rms(S(fell - 60), S(fell));
  EXPECT_GT(early, 10);
  EXPECT_GT(late, 1.5 * early) << "wind " << early << " then " << late;

  // Canopy: silence before (the wind is off here), the snap's onset right at the opening,
  // then the cloth all the way down, and nothing once on the ground.
  EXPECT_EQ(w.Peak(S(fell + 5), S(canopy)), 0);  // (the wind's voice fades out as it stops)
  EXPECT_EQ(Onsets(w, canopy - 1, canopy + 3, 1000).size(), 1u);
  for (uint64_t f = canopy + 30; f + 15 < landed; f += 15) ASSERT_GT(w.Rms(S(f), S(f + 15)), 15) << "frame " << f;
  EXPECT_EQ(w.Peak(S(landed + 25), S(landed + 30)), 0);

  // Landing: a thump as the player touches down.
  EXPECT_FALSE(Onsets(w, landed - 20, landed + 2, 1000).empty());

  // Steps: one a stride of the walk, evenly spaced.
  ASSERT_GT(speed, 1);
  std::vector<uint64_t> steps = Onsets(w, walkFrom_f, walkTo_f, 300);
  float stride = kit::KitCharacterSounds::Stride(speed);
  EXPECT_NEAR(static_cast<double>(steps.size()), walked / stride, 2.0)
      << walked << " m at " << speed << " m/s, a step each " << stride << " m";
  double apart = 60 * stride / speed;
  for (size_t i = steps.size() / 2; i + 1 < steps.size(); ++i)
    EXPECT_NEAR(static_cast<double>(steps[i + 1] - steps[i]), apart, 2.5) << "steps " << i << ", " << i + 1;

  // Car: the door as the player gets in; the engine climbs as the car gathers speed.
  EXPECT_FALSE(Onsets(w, inCar - 1, inCar + 3, 1000).empty());
  // (After the door's slam: the first windows hold its tail.)
  auto heard = [&](size_t from, size_t to, double& hz, double& pitch) {
    hz = pitch = 0;
    for (size_t i = from; i < to; ++i) {
      hz += w.Frequency(S(pitches[i].first), S(pitches[i].first + 6), 0) / double(to - from);
      pitch += pitches[i].second / double(to - from);
    }
  };
  double lowHz, lowPitch, highHz, highPitch;
  heard(4, 10, lowHz, lowPitch);
  heard(pitches.size() - 6, pitches.size(), highHz, highPitch);
  EXPECT_GT(highPitch, 1.4 * lowPitch);
  EXPECT_NEAR(highHz / lowHz, highPitch / lowPitch, 0.2 * highPitch / lowPitch)
      << "engine " << lowHz << " Hz, then " << highHz << " Hz at pitch " << lowPitch << ", then " << highPitch;

  // Zone: ticks a second apart before the shrink, and the warning in its first frames.
  std::vector<uint64_t> ticks = Onsets(w, zoneFrom, shrink - 1, 1000);
  ASSERT_GE(ticks.size(), 3u);
  for (size_t i = 0; i + 1 < ticks.size(); ++i) EXPECT_NEAR(static_cast<double>(ticks[i + 1] - ticks[i]), 60, 2);
  EXPECT_FALSE(Onsets(w, shrink - 1, shrink + 3, 500).empty());

  // Others' steps: heard while the companion walks, louder on its side.
  std::vector<uint64_t> mateSteps = Onsets(w, followFrom, followTo, 50);
  EXPECT_GE(mateSteps.size(), 3u);
  double left = 0, right = 0;
  for (size_t f = S(followFrom); f < S(followTo); ++f) {
    left += double(w.samples[2 * f]) * w.samples[2 * f];
    right += double(w.samples[2 * f + 1]) * w.samples[2 * f + 1];
  }
  ASSERT_GT(std::abs(side), 1) << "the companion ends straight ahead or behind";
  if (side < 0) EXPECT_GT(left, 1.5 * right) << "the companion on the left, " << side << " m";
  else EXPECT_GT(right, 1.5 * left) << "the companion on the right, " << side << " m";
}

}  // namespace
