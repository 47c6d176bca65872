// Screenshots of the shipped scenes against small reference pictures kept in the repo, with
// a tolerance (software rasterisers differ a little between machines), and region checks that
// fail when a widget's text is missing.
//
// To update a reference picture after a deliberate change of how a scene looks:
//   scripts/update-goldens
// It rewrites tests/render/golden/*.png and names each file it wrote; check them by eye
// before committing. A missing reference is a failure, never made silently.
#include <cstdlib>
#include <filesystem>

#include "armory_guns.h"
#include "match/PlaneController.h"
#include "shell/DataItem.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

constexpr int kGoldenWidth = 240, kGoldenHeight = 135;
constexpr int kChannelTolerance = 24;       // of 255, per channel
constexpr double kDifferingAllowed = 0.02;  // share of the reference's pixels

const eng::Color kCaption = eng::Color::White();
const eng::Color kButton{0.9f, 0.55f, 0.1f, 1};

std::filesystem::path GoldenPath(const std::string& name) { return SourceDir() / "tests/render/golden" / (name + ".png"); }

::testing::AssertionResult MatchesGolden(const render::Image& shot, const std::string& name) {
  render::Image small = render::Shrink(shot, kGoldenWidth, kGoldenHeight);
  std::string path = GoldenPath(name).string(), error;
  const char* update = std::getenv("LC_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    if (!render::WritePng(path, small, error)) return ::testing::AssertionFailure() << error;
    std::cout << "golden updated: " << path << std::endl;
    return ::testing::AssertionSuccess();
  }
  auto golden = render::ReadPng(path, error);
  if (!golden)
    return ::testing::AssertionFailure() << error << " (make it with scripts/update-goldens and check it by eye)";
  double share = render::DifferingShare(small, *golden, kChannelTolerance);
  if (share <= kDifferingAllowed) return ::testing::AssertionSuccess();
  std::string seen = (std::filesystem::temp_directory_path() / ("lastcircle-" + name + "-seen.png")).string();
  render::WritePng(seen, small, error);
  return ::testing::AssertionFailure() << name << ": " << share * 100 << "% of pixels differ from " << path
                                       << " (allowed " << kDifferingAllowed * 100 << "%); this run's picture: " << seen;
}

class ScreenshotTest : public WindowTest {
 protected:
  void SetUp() override {
    if (!opensLate) {
      ASSERT_TRUE(Open());
    }
    WithContent();
  }
  bool opensLate = false;  // the window opens in the test, after headless frames
  // Pixels within `tolerance` of `color` in the box of the active object at `path`, and the
  // box's area.
  std::pair<int, int> ColorIn(const render::Image& shot, const std::string& path, eng::Color color, float tolerance) {
    Box b = BoxOf(path);
    return {render::CountColor(shot, b.x, b.y, b.width, b.height, color, tolerance), b.width * b.height};
  }
  // Caption pixels (at least half-way from the button's face to the caption's white) and
  // pixels of the button's face inside its rectangle; even a "+" at this size leaves a few.
  // A lit face runs a little either side of its colour, and a round one fills less of its box.
  void ExpectCaptioned(const render::Image& shot, const std::string& path, eng::Color face = kButton,
                       float tolerance = 0.1f, int shareOfBox = 2) {
    Box b = BoxOf(path);
    SCOPED_TRACE(path);
    EXPECT_GE(render::CountColor(shot, b.x, b.y, b.width, b.height, kCaption, 0.6f), 4) << "no caption drawn";
    EXPECT_GT(render::CountColor(shot, b.x, b.y, b.width, b.height, face, tolerance), b.width * b.height / shareOfBox)
        << "no button drawn";
  }
};

TEST_F(ScreenshotTest, StartScene) {
  engine().LoadScene(0);
  RunFrames(5);
  EXPECT_TRUE(MatchesGolden(Shot(), "start"));
}

// The title: the island from the sky behind the logo, and the start button.
TEST_F(ScreenshotTest, TitleOverTheIsland) {
  engine().LoadScene(1);
  RunFrames(5);
  ASSERT_TRUE(Find("StartUI"));
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "title"));
  ExpectCaptioned(shot, "Background/StartGame", kButton, 0.13f, 3);
  // The logo's gold letters, and the island's green under the title.
  auto [gold, logoArea] = ColorIn(shot, "StartUI/Background/Logo", {1.0f, 0.72f, 0.25f, 1}, 0.2f);
  EXPECT_GT(gold, logoArea / 20) << "no logo drawn";
  EXPECT_GT(render::CountColor(shot, 0, kHeight / 3, kWidth, kHeight / 3, {0.4f, 0.6f, 0.25f, 1}, 0.15f),
            kWidth * kHeight / 30)
      << "no island under the title";
}

TEST_F(ScreenshotTest, MainMenuWithCaptionedButtons) {
  engine().LoadScene(1);
  RunFrames(3);
  ASSERT_TRUE(Tap("Background/StartGame"));
  RunFrames(120);  // the view comes down from the sky to the shore
  ASSERT_TRUE(Find("MainUI"));
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "menu"));
  ExpectCaptioned(shot, "Background/Panel/StartGame", kButton, 0.13f, 3);
  ExpectCaptioned(shot, "Background/Panel/WeaponRepository", {0.2f, 0.34f, 0.5f, 1}, 0.12f, 3);
  ExpectCaptioned(shot, "Background/Treasure/open", kButton, 0.13f, 3);
  for (const char* add : {"Background/CoinPanel/Add", "Background/PowerPanel/Add"})
    ExpectCaptioned(shot, add, {0.275f, 0.769f, 0.42f, 1}, 0.15f, 3);
  // Each balance shows its icon, and the chest is drawn.
  for (const char* icon : {"Background/CoinPanel/Icon", "Background/PowerPanel/Icon"})
    EXPECT_GE(ColorIn(shot, icon, {1, 0.82f, 0.3f, 1}, 0.2f).first, 10) << "no icon drawn at " << icon;
  auto [wood, chestArea] = ColorIn(shot, "Background/Treasure/Chest", {0.55f, 0.33f, 0.16f, 1}, 0.12f);
  EXPECT_GT(wood, chestArea / 8) << "no chest drawn";
}

// Opening the armory shows the loading screen: its art, the percentage and the bar.
TEST_F(ScreenshotTest, LoadingScreen) {
  engine().LoadScene(1);
  RunFrames(3);
  ASSERT_TRUE(Tap("Background/StartGame"));
  RunFrames(2);
  ASSERT_TRUE(Tap("Background/Panel/WeaponRepository"));
  RunFrames(20);
  ASSERT_TRUE(Find("LoadingUI"));
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "loading"));
  auto [filled, barArea] = ColorIn(shot, "Background/Slider", {1, 0.8f, 0.2f, 1}, 0.1f);
  EXPECT_GT(filled, barArea / 2) << "the bar does not show the progress";
}

// The armory's first weapon on its turntable, drawn as a gun (the window dresses the models'
// parts with the class's meshes), between the list and the description.
TEST_F(ScreenshotTest, Armory) {
  engine().LoadScene(3);
  RunFrames(5);
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "armory"));
  ExpectCaptioned(shot, "WeaponUI/Button", kButton, 0.13f, 3);
  auto* looks = Find("WeaponsContainer")->GetComponent<content::GunLooks>();
  ASSERT_TRUE(looks && looks->Dressed());
  eng::SceneObject* body = Find("WeaponsContainer/Model1001/Body");
  ASSERT_TRUE(body);
  auto* mesh = body->GetComponent<eng::MeshRenderer>()->mesh.get();
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->TriangleCount(), 40u) << "the receiver is still a box";
  // The gun fills a good share of the band it lies in; the camera's background the rest.
  const int x0 = kWidth * 3 / 10, x1 = kWidth * 7 / 10, y0 = kHeight * 45 / 100, y1 = kHeight * 57 / 100;
  const int band = (x1 - x0) * (y1 - y0);
  int background = render::CountColor(shot, x0, y0, x1 - x0, y1 - y0, {0.27f, 0.31f, 0.37f, 1}, 0.05f);
  EXPECT_GT(band - background, band / 8) << "no gun in the middle of the view";
}

TEST_F(ScreenshotTest, TouchScene) {
  engine().LoadScene(4);
  RunFrames(5);
  EXPECT_TRUE(MatchesGolden(Shot(), "touch"));
}

// The match as it starts, the canopy just above the ground: the descent runs headless
// (quicker), then the window opens.
class MatchScreenshotTest : public ScreenshotTest {
 protected:
  MatchScreenshotTest() { opensLate = true; }
};

TEST_F(MatchScreenshotTest, MatchAsItStarts) {
  engine().LoadScene(2);
  RunFrames(1);
  eng::SceneObject* director = Find("PlaneDirector");
  ASSERT_TRUE(director);
  director->GetComponent<PlaneController>()->StartFreefall();
  ASSERT_TRUE(RunUntil([] { return DataItem::Instance && DataItem::Instance->isGameStart; }, 6000));
  ASSERT_TRUE(Open());
  RunFrames(3);
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "match"));
  // The round buttons show their icons.
  for (const char* button : {"PauseBtn", "map_btn", "parachute_btn", "shoot_btn2"}) {
    SCOPED_TRACE(button);
    Box b = BoxOf(button);
    EXPECT_GE(render::CountColor(shot, b.x, b.y, b.width, b.height, kCaption, 0.2f), 20) << "no icon drawn";
  }
}

// The result screen of a match won: the verdict on its ribbon, placing, kills and coins.
TEST_F(MatchScreenshotTest, ResultOfAMatchWon) {
  engine().LoadScene(2);
  RunFrames(1);
  ASSERT_TRUE(DataItem::Instance);
  DataItem::Instance->AICountSet(-14);
  ASSERT_TRUE(RunUntil([&] { return Find("EndUI/ReturnMain") != nullptr; }, 10));
  ASSERT_TRUE(Open());
  RunFrames(3);
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "result"));
  ExpectCaptioned(shot, "EndUI/ReturnMain", kButton, 0.13f, 3);
  EXPECT_GT(ColorIn(shot, "EndUI/Text", {1, 0.95f, 0.7f, 1}, 0.12f).first, 200) << "no verdict drawn";
}

// The pause screen over the match: its card, title and the two lit buttons.
TEST_F(MatchScreenshotTest, PauseScreen) {
  engine().LoadScene(2);
  RunFrames(1);
  ASSERT_TRUE(DataItem::Instance);
  DataItem::Instance->PauseGame();
  ASSERT_TRUE(Open());
  RunFrames(3);
  ASSERT_TRUE(Find("Pause_UI/Close"));
  render::Image shot = Shot();
  EXPECT_TRUE(MatchesGolden(shot, "pause"));
  ExpectCaptioned(shot, "Pause_UI/Close", kButton, 0.13f, 3);
  ExpectCaptioned(shot, "Pause_UI/ReturnMain", {0.2f, 0.34f, 0.5f, 1}, 0.12f, 3);
}

// The screen capture copies the minimap around the player's arrow: the captured picture's
// centre is the arrow's colour, as on the screen.
TEST_F(MatchScreenshotTest, TheCaptureCopiesTheMinimapAroundThePlayer) {
  engine().LoadScene(2);
  RunFrames(1);
  Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
  ASSERT_TRUE(RunUntil([] { return DataItem::Instance && DataItem::Instance->isGameStart; }, 6000));
  ASSERT_TRUE(RunUntil([&] { return LogContains("不在空中"); }, 600));  // landed: the minimap shows
  ASSERT_TRUE(Open());
  size_t mark = Mark();
  RunFrames(20);  // at least one capture (four a second) after the window's first frame
  EXPECT_TRUE(NoLog("nothing is captured", mark));
  eng::SceneObject* captured = Find("MapCanvas/CaptureImage");
  ASSERT_TRUE(captured);
  auto picture = captured->GetComponent<eng::Image>()->picture;
  ASSERT_TRUE(picture && picture->texture);
  const eng::Texture& t = *picture->texture;
  eng::Color centre = t.GetPixel(t.Width() / 2, t.Height() / 2);
  EXPECT_NEAR(centre.r, 1, 0.1f);
  EXPECT_NEAR(centre.g, 0.85f, 0.1f);
  EXPECT_NEAR(centre.b, 0.2f, 0.1f);
}

}  // namespace
}  // namespace lc::test
