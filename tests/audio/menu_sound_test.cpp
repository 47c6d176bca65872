// The menu's sounds and the stored volume, heard through the loopback player.
#include <string>

#include "audio/player.h"
#include "content.h"
#include "engine/modules/audio.h"
#include "fixture.h"
#include "shell/SoundVolume.h"
#include "wav_read.h"

namespace {

constexpr int kSamplesPerFrame = audio::kOutputFrequency / 60;

class MenuSoundTest : public lc::test::EngineTest {
 protected:
  lc::test::TempDir out;
  std::string file = (out.Path() / "menu.wav").string();

  // The title screen, with the player writing `file`; returns the frames run so far.
  audio::Player& Boot() {
    content::RegisterAll(engine(), {});
    auto& player = engine().AddModule<audio::Player>(engine(), audio::PlayerOptions{file, false});
    engine().LoadScene(1);
    RunFrames(10);
    return player;
  }
  lc::test::Wav Written(audio::Player& player) {
    player.Finish();
    return lc::test::ReadWav(file);
  }
};

TEST_F(MenuSoundTest, TheClickIsHeardInTheFrameOfTheTap) {
  audio::Player& player = Boot();
  size_t before = engine().FrameCount();
  ASSERT_TRUE(Tap("Background/StartGame"));  // the press (frame before + 1) clicks; the release closes the screen
  RunFrames(10);
  lc::test::Wav w = Written(player);
  ASSERT_EQ(w.Frames(), engine().FrameCount() * kSamplesPerFrame);
  EXPECT_EQ(w.Peak(0, before * kSamplesPerFrame), 0);  // silent up to the press
  EXPECT_GT(w.Peak(before * kSamplesPerFrame, (before + 1) * kSamplesPerFrame), 3000);  // the press's frame
  // A button of the interface is flat: both ears alike.
  EXPECT_NEAR(w.Energy(0), w.Energy(1), 0.05 * w.Energy(0));
}

TEST_F(MenuSoundTest, AStoredVolumeOfZeroIsSilence) {
  engine().GetSettings().SetInt(kSoundVolumeKey, 0);
  audio::Player& player = Boot();
  ASSERT_TRUE(Tap("Background/StartGame"));
  RunFrames(10);
  EXPECT_EQ(Written(player).Peak(0, SIZE_MAX), 0);
}

TEST_F(MenuSoundTest, AStoredVolumeOutOfRangeOrNotANumberIsAWarningAndTheDefault) {
  struct Case {
    eng::Settings::Value stored;
    int read;
    bool warned;
  };
  const Case cases[] = {{0, 0, false}, {100, 100, false}, {55, 55, false},       {std::string("40"), 40, false},
                        {-1, 80, true}, {101, 80, true},  {std::string("loud"), 80, true}, {std::string(""), 80, true}};
  for (const Case& c : cases) {
    if (auto* i = std::get_if<int>(&c.stored)) engine().GetSettings().SetInt(kSoundVolumeKey, *i);
    else engine().GetSettings().SetString(kSoundVolumeKey, std::get<std::string>(c.stored));
    size_t mark = Mark();
    SoundVolumeReader reader;
    EXPECT_EQ(reader.Read(engine().GetSettings()), c.read);
    EXPECT_EQ(reader.Read(engine().GetSettings()), c.read);
    EXPECT_EQ(CountLog("stored SoundVolume", mark), c.warned ? 1 : 0) << c.read;  // once, not every read
  }
  engine().GetSettings().DeleteKey(kSoundVolumeKey);
  EXPECT_EQ(SoundVolumeReader().Read(engine().GetSettings()), kDefaultSoundVolume);
}

TEST_F(MenuSoundTest, TheMenuSliderShowsAndStoresTheVolume) {
  engine().GetSettings().SetInt(kSoundVolumeKey, 30);
  Boot();
  ASSERT_TRUE(Tap("Background/StartGame"));
  RunFrames(2);
  eng::SceneObject* o = Find("Background/SoundVolume");
  ASSERT_NE(o, nullptr);
  auto* slider = o->GetComponent<eng::Slider>();
  EXPECT_EQ(slider->Value(), 30);
  // A tap at the right end of the track sets it near full.
  auto& rect = static_cast<eng::RectTransform&>(o->GetTransform());
  eng::Rect r = rect.ScreenRect();
  engine().GetInput().TouchDown(0, {r.x + r.width * 0.99f, r.y + r.height / 2});
  RunFrames(1);
  engine().GetInput().TouchUp(0, {r.x + r.width * 0.99f, r.y + r.height / 2});
  RunFrames(1);
  EXPECT_GE(engine().GetSettings().GetInt(kSoundVolumeKey), 98);
  EXPECT_NEAR(eng::AudioSystem::Of(engine()).MasterVolume(), engine().GetSettings().GetInt(kSoundVolumeKey) / 100.0f, 1e-6);
}

}  // namespace
