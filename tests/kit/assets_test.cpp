// The kit's data assets (the weapon list, the camera states, the animator states): refused
// figures, read once, and the built-in states when no copy can be read.
#include <fstream>
#include <functional>

#include "KitAnimatorStates.h"
#include "KitCamera.h"
#include "KitWeapon.h"
#include "fixture.h"

namespace {

using namespace lc::test;
using namespace kit;

// These tests write small JSON assets into a temporary folder, point the engine's resources at it
// and load them through the kit's own loaders. Each then checks two things: the values that came
// back and the errors that were logged. The log mark is taken after the file is in place and
// before the first load, so the counts cover that load and what follows it.
class KitAssetsTest : public EngineTest {
 protected:
  // The stream is a temporary, so the file is flushed and closed before the folder is set. The
  // table test calls this repeatedly with the same asset name and relies on each new text being
  // read, not an earlier result.
  void Use(const std::string& asset, const std::string& text) {
    std::ofstream(dir.Path() / (asset + ".json")) << text;
    engine().GetResources().SetAssetFolders({dir.Path()});
  }
  eng::Resources& resources() { return engine().GetResources(); }
  TempDir dir;
};

TEST_F(KitAssetsTest, AFigureOfTheWrongTypeOrOutOfRangeIsNamedAndKeepsItsDefault) {
  struct Case {
    const char* kind;   // "weapon", "camera" or "animator"
    const char* field;  // the entry's one extra field, as JSON
    // Calls the loader afresh each time, so calling it twice also shows whether the asset is read
    // again.
    std::function<double(const eng::Resources&)> read;
    // A double, so that float, int and bool fields share one column; a false `loop` is 0.
    double kept;
    const char* error;  // what the one error names
  };
  // Turns a field getter into a reader of the first weapon's field; -1 stands for a missing or
  // empty list.
  auto firstWeapon = [](auto get) {
    return [get](const eng::Resources& r) -> double {
      auto list = LoadWeapons(r, "KitWeapons");
      return list && !list->empty() ? get(list->front()) : -1.0;
    };
  };
  // Takes the front state without an empty check: a file with no usable state yields the built-in
  // list, as the last test shows.
  auto firstCamera = [](auto get) {
    return [get](const eng::Resources& r) -> double { return get(KitCamera::LoadStates(r, "KitCameraStates")->front()); };
  };
  auto firstAnimator = [](auto get) {
    return [get](const eng::Resources& r) -> double {
      auto states = LoadCharacterStates(r, "KitCharacterAnimator");
      return states->empty() ? -1.0 : get(states->front());
    };
  };
  // The figures fail in different ways: 1e39 is valid JSON but beyond a float's largest value,
  // about 3.4e38, and 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits. A reserve of
  // -5 is refused although the default is itself negative. The two pitch rows share one text,
  // since 50 and -50 are refused as a pair: one row checks each limit and each half of the
  // message.
  const Case cases[] = {
      {"weapon", R"("fireInterval": 1e39)", firstWeapon([](auto& w) { return w.fireInterval; }), 0.2f,
       "KitWeapons, entry 0: fireInterval 1e+39"},
      {"weapon", R"("reloadTime": 1e39)", firstWeapon([](auto& w) { return w.reloadTime; }), 2,
       "KitWeapons, entry 0: reloadTime 1e+39"},
      {"weapon", R"("clip": 4294967297)", firstWeapon([](auto& w) { return w.clip; }), 30,
       "KitWeapons, entry 0: clip 4294967297"},
      {"weapon", R"("damage": "25")", firstWeapon([](auto& w) { return w.damage; }), 20,
       "KitWeapons, entry 0: damage \"25\" is not a number"},
      {"weapon", R"("range": -5)", firstWeapon([](auto& w) { return w.range; }), 100, "KitWeapons, entry 0: range -5"},
      {"weapon", R"("spread": 90)", firstWeapon([](auto& w) { return w.spread; }), 2, "KitWeapons, entry 0: spread 90"},
      {"weapon", R"("reserve": -5)", firstWeapon([](auto& w) { return w.reserve; }), -1, "KitWeapons, entry 0: reserve -5"},
      {"camera", R"("distance": 1e300)", firstCamera([](auto& s) { return s.distance; }), 3.5f,
       "KitCameraStates, state 0: distance 1e+300"},
      {"camera", R"("height": 1e30)", firstCamera([](auto& s) { return s.height; }), 1.6f,
       "KitCameraStates, state 0: height 1e+30"},
      {"camera", R"("fieldOfView": "wide")", firstCamera([](auto& s) { return s.fieldOfView; }), 60,
       "KitCameraStates, state 0: fieldOfView \"wide\""},
      {"camera", R"("minPitch": 50, "maxPitch": -50)", firstCamera([](auto& s) { return s.minPitch; }), -40,
       "KitCameraStates, state 0: minPitch 50.000000 is above maxPitch -50.000000"},
      {"camera", R"("minPitch": 50, "maxPitch": -50)", firstCamera([](auto& s) { return s.maxPitch; }), 60,
       "both keep -40.000000 to 60.000000"},
      {"animator", R"("nextFade": -0.5)", firstAnimator([](auto& s) { return s.nextFade; }), 0,
       "KitCharacterAnimator, state 0: nextFade -0.5"},
      {"animator", R"("length": 0)", firstAnimator([](auto& s) { return s.length; }), 1,
       "KitCharacterAnimator, state 0: length 0"},
      {"animator", R"("loop": 1)", firstAnimator([](auto& s) { return s.loop; }), 0,
       "KitCharacterAnimator, state 0: loop 1 is not true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.field);
    const std::string kind = c.kind;
    // The id or name is there so that only the extra field can be refused. The first row becomes
    // {"weapons": [{"id": 1, "fireInterval": 1e39}]}.
    if (kind == "weapon") Use("KitWeapons", std::string(R"({"weapons": [{"id": 1, )") + c.field + "}]}");
    else if (kind == "camera") Use("KitCameraStates", std::string(R"({"states": [{"name": "Default", )") + c.field + "}]}");
    else Use("KitCharacterAnimator", std::string(R"({"states": [{"name": "Jump", )") + c.field + "}]}");
    size_t mark = Mark();
    EXPECT_NEAR(c.read(resources()), c.kept, 1e-6);
    EXPECT_EQ(CountLog(c.error, mark), 1);
    // The second read must give the same value without adding to the log, which the next count
    // checks.
    EXPECT_NEAR(c.read(resources()), c.kept, 1e-6);
    EXPECT_EQ(CountLog("data asset", mark), 1) << "read once: the one error is not repeated";
  }
}

TEST_F(KitAssetsTest, AWeaponWithoutAUsableIdIsSkippedAndTheRestServe) {
  // Three unusable entries come before the good one, so a loader that stopped at the first would
  // return nothing. Cut to 32 bits, the first id would be 1, which the loop below asks for and
  // must not find.
  Use("KitWeapons", R"({"weapons": [{"id": 4294967297, "clip": 3}, {"name": "no id"}, 7, {"id": 5, "clip": 3}]})");
  size_t mark = Mark();
  auto list = LoadWeapons(resources(), "KitWeapons");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().id, 5);
  EXPECT_EQ(list->front().clip, 3);
  EXPECT_TRUE(HasLog("entry 0: id 4294967297 is not a whole number from 1 to 2147483647; skipped", mark));
  EXPECT_TRUE(HasLog("entry 1: no id; skipped", mark));
  EXPECT_TRUE(HasLog("entry 2: 7 is not an object; skipped", mark));

  // Sixteen characters equipping from it: the list is read once, and each unknown id is
  // that weapon's own error.
  for (int i = 0; i < 16; ++i) engine().CreateObject("Gun").AddComponent<KitWeapon>()->Equip(i % 2 ? 5 : 1);
  EXPECT_EQ(CountLog("entry 0:", mark), 1);
  // Odd values of i ask for weapon 1, so 8 of the 16 fail.
  EXPECT_EQ(CountLog("no weapon 1 in KitWeapons", mark), 8);
}

TEST_F(KitAssetsTest, StatesThatCannotBeReadGiveWayToTheShippedStatesBuiltIn) {
  // Unusable in two ways: here the only state is skipped for want of a name, which leaves none,
  // while the animator's "states" is not a list at all.
  Use("KitCameraStates", R"({"states": [{"distance": 2}]})");
  Use("KitCharacterAnimator", R"({"states": "none"})");
  size_t mark = Mark();
  // Both results are kept across the change of folders below, so they must stay valid after it.
  auto camera = KitCamera::LoadStates(resources(), "KitCameraStates");
  auto animator = LoadCharacterStates(resources(), "KitCharacterAnimator");
  EXPECT_TRUE(HasLog("state 0: no name; skipped", mark));
  EXPECT_TRUE(HasLog("camera states asset KitCameraStates is missing or malformed", mark));
  EXPECT_TRUE(HasLog("animator asset KitCharacterAnimator is missing or malformed", mark));
  // The shipped assets, read the ordinary way, are what the kit has built in.
  engine().GetResources().SetAssetFolders({SourceAssets()});
  // Same names as before, but these must come from the shipped files; a remembered fallback would
  // only be compared with itself.
  auto shippedCamera = KitCamera::LoadStates(resources(), "KitCameraStates");
  auto shippedAnimator = LoadCharacterStates(resources(), "KitCharacterAnimator");
  // Asserted, not just expected, because the loop indexes both lists by the same i.
  ASSERT_EQ(camera->size(), shippedCamera->size());
  for (size_t i = 0; i < camera->size(); ++i) {
    EXPECT_EQ((*camera)[i].name, (*shippedCamera)[i].name);
    EXPECT_EQ((*camera)[i].distance, (*shippedCamera)[i].distance);
    EXPECT_EQ((*camera)[i].maxPitch, (*shippedCamera)[i].maxPitch);
  }
  ASSERT_EQ(animator->size(), shippedAnimator->size());
  for (size_t i = 0; i < animator->size(); ++i) {
    EXPECT_EQ((*animator)[i].name, (*shippedAnimator)[i].name);
    EXPECT_EQ((*animator)[i].nextFade, (*shippedAnimator)[i].nextFade);
  }
  // Two empty lists would pass the comparisons above; this rules that out for the camera.
  EXPECT_GE(camera->size(), 5u);
}

}  // namespace
