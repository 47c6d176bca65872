/*
 * Opens the armory scene without a window, taps its tabs, cards and attachment toggles, and checks
 * the texts, panels, models and log lines that result. The fixture either opens the shipped
 * catalogue or builds the scene around a catalogue written by the test. A choice runs from a
 * category tab to a card, then through WeaponUI's current weapon to the model on the turntable,
 * and the attachment toggles switch on parts of that model. The GunMeshesTest cases need no scene:
 * they build each gun's picture and meshes directly and check pixels and triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "armory_guns.h"
#include "armory/RotateObjectDisplay.h"
#include "armory/WeaponUI.h"
#include "armory_layout.h"
#include "engine/modules/render.h"
#include "content.h"
#include "fixture.h"

namespace {

class ArmoryScreenTest : public lc::test::EngineTest {
 protected:
  // The shipped armory scene, opened on its own.
  void OpenShipped() {
    // Scene 3 has to be registered before it can be loaded, and the frame run afterwards lets it
    // start before a test looks anything up. A failed ASSERT_TRUE leaves only this helper, so the
    // calling test carries on.
    content::RegisterAll(engine(), {});
    ASSERT_TRUE(engine().LoadScene(3));
    RunFrames(1);
  }
  // An armory built around a catalogue of the test's own.
  void OpenWith(WeaponItemSO so) {
    // The scene builder captures this shared pointer by value, so the catalogue lives as long as
    // the builder does, well past the end of this helper.
    auto shared = std::make_shared<const WeaponItemSO>(std::move(so));
    engine().RegisterScene(3, "Armory", [shared](eng::Engine& e) { content::BuildArmory(e, shared); });
    ASSERT_TRUE(engine().LoadScene(3));
    RunFrames(1);
  }
  WeaponUI& Screen() { return *Find("WeaponUI")->GetComponent<WeaponUI>(); }
  eng::Transform& Model(int id) {
    // The search goes through the container's transform because that reaches hidden models too,
    // such as 1001 while 3001 is displayed. The id must exist, as the result is dereferenced.
    return *Find("WeaponsContainer")->GetTransform().Find("Model" + std::to_string(id));
  }
  // Find passes over inactive objects, so false means hidden or absent alike.
  bool Active(const std::string& path) { return Find(path) != nullptr; }
  std::string TextAt(const std::string& path) { return Find(path)->GetComponent<eng::Text>()->text; }
  // The names of the active items of an attachment panel.
  std::vector<std::string> ShownItems(int panel) {
    std::vector<std::string> out;
    // Only EquipPanels itself has to be active. The panel is looked up through its parent's
    // transform, so a closed panel can be listed as well, and the names come out in child order.
    eng::Transform* p = Find("WeaponUI/EquipPanels")->GetTransform().Find("Panel" + std::to_string(panel));
    for (eng::Transform* c : p->Children())
      if (c->Object().ActiveSelf()) out.push_back(c->Object().Name());
    return out;
  }
  void Pick(int tab, int weaponId) {
    // The tab comes first because category panels start hidden and a card can't be reached until
    // its panel is open. Two picks in a row may share a tab (4001, then 4003), so tapping the
    // chosen tab again has to leave its panel open.
    ASSERT_TRUE(Tap("WeaponTabs/Tab" + std::to_string(tab)));
    ASSERT_TRUE(Tap("Weapon_item" + std::to_string(tab) + "/Card" + std::to_string(weaponId)));
  }

  static Weapon Make(int id, std::string name, WeaponType type, int bullet, std::vector<Equippment> slots) {
    Weapon w(id, std::move(name), type, "说明" + std::to_string(id));
    // The cast lets a test pass a number that has no ammunition text, such as 9.
    w.bulletType = static_cast<BulletType>(bullet);
    w.equippments = std::move(slots);
    return w;
  }
  // An empty list gives a slot that exists but accepts nothing, which is different from a weapon
  // without that slot.
  static Equippment Slot(std::initializer_list<int> ids) {
    Equippment e;
    for (int id : ids) e.equippments_obj.push_back({static_cast<EquipType>(id)});
    return e;
  }
};

TEST_F(ArmoryScreenTest, OpeningSelectsTheFirstCardWithItsModelTextsAndAttachmentTabs) {
  OpenShipped();
  WeaponUI& ui = Screen();
  EXPECT_EQ(ui.currentWeapon.weapon_id, 1001);
  EXPECT_TRUE(Model(1001).Object().ActiveSelf());
  int shownModels = 0;
  // Each bool adds 0 or 1, so the sum is the number of models switched on.
  for (eng::Transform* m : Find("WeaponsContainer")->GetTransform().Children()) shownModels += m->Object().ActiveSelf();
  EXPECT_EQ(shownModels, 1);
  // The turntable must hold the very object that is shown, since it is the one that gets turned
  // and fitted with attachments.
  EXPECT_EQ(ui.Turntable()->weaponObject.Get(), &Model(1001).Object());

  EXPECT_EQ(TextAt("Info/name_text"), "裂潮S12");
  EXPECT_EQ(TextAt("Info/bullet_text"), "12mm");
  EXPECT_EQ(TextAt("Info/description_text"), ui.currentWeapon.description);
  EXPECT_FALSE(ui.currentWeapon.description.empty());
  EXPECT_TRUE(HasLog("裂潮S12"));

  EXPECT_TRUE(Active("EquipTabs/Equip1") && Active("EquipTabs/Equip2") && Active("EquipTabs/Equip3"));
  EXPECT_TRUE(Active("EquipPanels/Panel1"));
  for (int p = 2; p <= 5; ++p) EXPECT_FALSE(Active("EquipPanels/Panel" + std::to_string(p))) << p;
  // Two of the five sights appear, so the panel lists what this weapon's first slot accepts and
  // not every sight there is.
  EXPECT_EQ(ShownItems(1), (std::vector<std::string>{"sight_2x", "sight_3x"}));
  // Every category panel starts hidden until its tab is chosen.
  for (int g = 1; g <= 7; ++g) EXPECT_FALSE(Active("Weapon_item" + std::to_string(g))) << g;
}

TEST_F(ArmoryScreenTest, AttachmentTabsFollowTheWeaponsSlotCount) {
  OpenShipped();
  struct Case {
    int tab, id;
    bool equip1, equip2, equip3;
  };
  // The order makes the tabs both disappear and return: 1002 shows two, 4001 one, 4003 none and
  // 3001 all three. The pick of 4003 after the loop then drops from three tabs straight to none.
  for (const Case& c : {Case{1, 1002, true, true, false}, Case{4, 4001, true, false, false},
                        Case{4, 4003, false, false, false}, Case{3, 3001, true, true, true}}) {
    Pick(c.tab, c.id);
    EXPECT_EQ(Screen().currentWeapon.weapon_id, c.id);
    EXPECT_EQ(Active("EquipTabs/Equip1"), c.equip1) << c.id;
    EXPECT_EQ(Active("EquipTabs/Equip2"), c.equip2) << c.id;
    EXPECT_EQ(Active("EquipTabs/Equip3"), c.equip3) << c.id;
    EXPECT_TRUE(Model(c.id).Object().ActiveSelf());
  }
  // A weapon with no slots still opens panel 1, listing nothing.
  Pick(4, 4003);
  EXPECT_TRUE(Active("EquipPanels/Panel1"));
  EXPECT_TRUE(ShownItems(1).empty());
}

TEST_F(ArmoryScreenTest, SlotWithoutAttachmentsShowsAnEmptyPanel) {
  OpenShipped();  // 1001 takes no muzzle attachment
  // Tab 2 is there to tap because the slot exists, even though it accepts nothing. The panels must
  // still switch, or panel 1's sights would stay up under the wrong tab.
  ASSERT_TRUE(Tap("EquipTabs/Equip2"));
  EXPECT_TRUE(Active("EquipPanels/Panel2"));
  EXPECT_FALSE(Active("EquipPanels/Panel1"));
  EXPECT_TRUE(ShownItems(2).empty());
  ASSERT_TRUE(Tap("EquipTabs/Equip3"));
  EXPECT_EQ(ShownItems(3), (std::vector<std::string>{"woba"}));
}

TEST_F(ArmoryScreenTest, DuplicateIdShowsTheFirstEntryAndUnknownAmmunitionKeepsTheText) {
  WeaponItemSO so;
  // The two entries with id 7 differ in name, ammunition and slot count, so a mix of them would
  // show. The first has one slot and so leaves tab 2 hidden, where the second would show three
  // tabs.
  so.weapons = {Make(7, "甲", WeaponType::ShotGun, 2, {Slot({101})}),
                Make(7, "乙", WeaponType::ShotGun, 3, {Slot({101}), Slot({106}), Slot({111})}),
                Make(8, "丙", WeaponType::ShotGun, 9, {Slot({102}), Slot({})})};
  OpenWith(so);
  EXPECT_EQ(TextAt("Info/name_text"), "甲");
  EXPECT_EQ(TextAt("Info/bullet_text"), "7.62mm");
  EXPECT_FALSE(Active("EquipTabs/Equip2"));
  // Only one card carries the id, and it keeps showing the first entry.
  EXPECT_FALSE(Active("Weapons/Viewport/Content/Weapon_item1"));
  // The category has to be opened before its cards are counted, because Find doesn't return a
  // hidden panel.
  ASSERT_TRUE(Tap("WeaponTabs/Tab1"));
  int cards = 0;
  for (eng::Transform* c : Find("Weapon_item1")->GetTransform().Children()) cards += c->Object().Name() == "Card7";
  EXPECT_EQ(cards, 1);

  // Card 8 replaces the name and description but leaves the ammunition text that entry 甲 wrote,
  // because its own type has none to put there.
  ASSERT_TRUE(Tap("Weapon_item1/Card8"));
  EXPECT_EQ(TextAt("Info/name_text"), "丙");
  EXPECT_EQ(TextAt("Info/description_text"), "说明8");
  EXPECT_EQ(TextAt("Info/bullet_text"), "7.62mm");  // bulletType 9 has no text

  // Coming back from another weapon looks id 7 up afresh, and it must again give the first entry,
  // whose only attachment, 101, is listed as sight_2x.
  ASSERT_TRUE(Tap("Weapon_item1/Card7"));
  EXPECT_EQ(TextAt("Info/name_text"), "甲");
  EXPECT_EQ(ShownItems(1), (std::vector<std::string>{"sight_2x"}));
}

TEST_F(ArmoryScreenTest, AttachmentsGoOntoTheDisplayedModel) {
  OpenShipped();
  Pick(3, 3001);  // accepts every attachment
  eng::Transform& model = Model(3001);
  eng::Transform* sights = model.Find("01miaozhun");
  // The number is the sight's child index under 01miaozhun, and also the number expected in the
  // log after the tap.
  const std::vector<std::pair<std::string, int>> sightCases = {
      {"sight_2x", 0}, {"sight_3x", 1}, {"sight_4x", 2}, {"sight_6x", 3}, {"sight_8x", 4}};
  for (const auto& [item, child] : sightCases) {
    // The mark limits the log search to lines written after this tap; a single digit could easily
    // match an earlier line.
    size_t mark = Mark();
    ASSERT_TRUE(Tap("Panel1/" + item));
    // Exactly one sight may be on. After sight_4x, for example, child 2 is active and children 0,
    // 1, 3 and 4 are not, so the sight from the round before has been taken off.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(sights->GetChild(k)->Object().ActiveSelf(), k == child) << item << " " << k;
    EXPECT_TRUE(HasLog(std::to_string(child), mark));
  }

  ASSERT_TRUE(Tap("EquipTabs/Equip2"));
  ASSERT_TRUE(Tap("Panel2/xiaoyin_1"));
  EXPECT_TRUE(model.Find("02xiaoying/Suppressor")->Object().ActiveSelf());
  EXPECT_FALSE(model.Find("03buchang/Compensator")->Object().ActiveSelf());
  // Suppressor and compensator share the muzzle, so fitting either one has to remove the other.
  // The steps go suppressor, compensator, suppressor to cover both directions.
  ASSERT_TRUE(Tap("Panel2/buchang_2"));
  EXPECT_TRUE(model.Find("03buchang/Compensator")->Object().ActiveSelf());
  for (eng::Transform* c : model.Find("02xiaoying")->Children()) EXPECT_FALSE(c->Object().ActiveSelf());
  // xiaoyin_2 switches on the same Suppressor object as xiaoyin_1 did.
  ASSERT_TRUE(Tap("Panel2/xiaoyin_2"));
  EXPECT_TRUE(model.Find("02xiaoying/Suppressor")->Object().ActiveSelf());
  EXPECT_FALSE(model.Find("03buchang/Compensator")->Object().ActiveSelf());

  ASSERT_TRUE(Tap("EquipTabs/Equip3"));
  ASSERT_TRUE(Tap("Panel3/woba"));
  EXPECT_TRUE(model.Find("04Grip1/Grip")->Object().ActiveSelf());
  // The sight chosen before stays on.
  EXPECT_TRUE(sights->GetChild(4)->Object().ActiveSelf());

  // Another weapon's model is untouched.
  EXPECT_FALSE(Model(1001).Find("04Grip1/Grip")->Object().ActiveSelf());
}

// Choosing a weapon shows the armory's state in its toggles: attachment tab 1 open and
// chosen, and the new weapon's own attachments chosen, so one tap does what it shows.
TEST_F(ArmoryScreenTest, ChoosingAWeaponShowsItsOwnStateInTheToggles) {
  OpenShipped();
  // The path must be visible when this is called, as a hidden toggle isn't found. An attachment
  // can therefore be asked about only while its panel is open.
  auto on = [&](const std::string& path) { return Find(path)->GetComponent<eng::Toggle>()->IsOn(); };
  Pick(3, 3001);
  ASSERT_TRUE(Tap("Panel1/sight_2x"));
  // Leaving tab 2 chosen gives the next weapon change something to reset; from tab 1 the checks
  // below would pass without any reset.
  ASSERT_TRUE(Tap("EquipTabs/Equip2"));
  ASSERT_TRUE(on("EquipTabs/Equip2"));

  Pick(1, 1001);
  EXPECT_TRUE(Active("EquipPanels/Panel1"));
  EXPECT_TRUE(on("EquipTabs/Equip1"));
  EXPECT_FALSE(on("EquipTabs/Equip2"));
  EXPECT_FALSE(on("Panel1/sight_2x")) << "the sight went onto the other weapon";
  // A tap flips a toggle. Had this one stayed on from weapon 3001, the tap would turn it off and
  // model 1001 would get no sight.
  ASSERT_TRUE(Tap("Panel1/sight_2x"));
  EXPECT_TRUE(Model(1001).Find("01miaozhun")->GetChild(0)->Object().ActiveSelf());
  EXPECT_TRUE(on("Panel1/sight_2x"));
  ASSERT_TRUE(Tap("EquipTabs/Equip2"));
  EXPECT_TRUE(Active("EquipPanels/Panel2"));
  EXPECT_FALSE(Active("EquipPanels/Panel1"));

  // Back on the first weapon: its model kept its sight, and its toggle shows it.
  ASSERT_TRUE(Tap("EquipTabs/Equip3"));
  Pick(3, 3001);
  EXPECT_TRUE(on("EquipTabs/Equip1"));
  EXPECT_FALSE(on("EquipTabs/Equip3"));
  // The toggle is set from what weapon 3001 wears, and choosing the weapon must not take that
  // sight off its model.
  EXPECT_TRUE(on("Panel1/sight_2x"));
  EXPECT_TRUE(Model(3001).Find("01miaozhun")->GetChild(0)->Object().ActiveSelf());
}

TEST_F(ArmoryScreenTest, UnknownAttachmentIdOrNoModelChangesNothing) {
  OpenShipped();
  RotateObjectDisplay& t = *Screen().Turntable();
  eng::Transform& model = Model(1001);
  // Ids count up from 101 for child 0, so 103 switches on child 2. The ids 112 and 100 match no
  // attachment and must leave that sight in place.
  t.ShowBujian(103);
  ASSERT_TRUE(model.Find("01miaozhun")->GetChild(2)->Object().ActiveSelf());
  t.ShowBujian(112);
  t.ShowBujian(100);
  EXPECT_TRUE(model.Find("01miaozhun")->GetChild(2)->Object().ActiveSelf());
  // Only the turntable's handle is cleared; the model still exists, so the test can see that 101,
  // which would otherwise switch on child 0, did nothing.
  t.weaponObject.Reset();
  t.ShowBujian(101);
  EXPECT_FALSE(model.Find("01miaozhun")->GetChild(0)->Object().ActiveSelf());
}

TEST_F(ArmoryScreenTest, CategoryTabShowsOnlyItsPanelAndTurningOffChangesNothing) {
  OpenShipped();
  ASSERT_TRUE(Tap("WeaponTabs/Tab4"));
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(Active("Weapon_item" + std::to_string(g)), g == 4) << g;
  ASSERT_TRUE(Tap("WeaponTabs/Tab2"));
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(Active("Weapon_item" + std::to_string(g)), g == 2) << g;
  // Index 1 is Tab2, the open category. Its listener also runs when the toggle goes off, and must
  // then neither close panel 2 nor open another.
  Screen().toggles_weaponItem[1]->SetIsOn(false);
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(Active("Weapon_item" + std::to_string(g)), g == 2) << g;
  // A card turning off selects nothing either.
  Screen().toggles_weapons[0]->onValueChanged.Invoke(false);
  EXPECT_EQ(Screen().currentWeapon.weapon_id, 1001);
}

TEST_F(ArmoryScreenTest, MissingCatalogueGivesAnEmptyArmoryWithoutCrashing) {
  // The scene is registered here because OpenWith can only pass a catalogue that exists, while
  // this case needs a null one.
  engine().RegisterScene(3, "Armory", [](eng::Engine& e) { content::BuildArmory(e, nullptr); });
  ASSERT_TRUE(engine().LoadScene(3));
  RunFrames(2);
  EXPECT_TRUE(HasLog("no WeaponItemSO"));
  EXPECT_TRUE(HasLog("no weapon card to select"));
  EXPECT_EQ(TextAt("Info/name_text"), "");
}

}  // namespace

TEST_F(ArmoryScreenTest, ModelsAreSimpleShapesForTheWindowToDraw) {
  OpenShipped();
  eng::Transform& model = Model(3001);
  auto* body = model.Find("Body")->Object().GetComponent<eng::MeshRenderer>();
  // A fatal check, since the next line dereferences the renderer.
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->shape, eng::PrimitiveShape::Box);
  // Every attachment a slot can show is drawable, and the groups themselves are not.
  for (const char* path : {"01miaozhun/Sight4x", "02xiaoying/Suppressor", "03buchang/Compensator", "04Grip1/Grip"})
    EXPECT_NE(model.Find(path)->Object().GetComponent<eng::MeshRenderer>(), nullptr) << path;
  EXPECT_EQ(model.Find("01miaozhun")->Object().GetComponent<eng::MeshRenderer>(), nullptr);
  // The gun meshes are a window's: headless frames leave the plain shapes.
  RunFrames(3);
  // With no gun mesh applied, the renderer's mesh stays null and the Box shape is what remains to
  // draw.
  EXPECT_FALSE(Find("WeaponsContainer")->GetComponent<content::GunLooks>()->Dressed());
  EXPECT_EQ(body->mesh, nullptr);
}

// A card's picture shows its class's gun: a silhouette that fills part of the picture, and
// no two classes the same.
TEST(GunMeshesTest, EachClassHasAPictureOfItsOwn) {
  std::vector<std::vector<uint8_t>> seen;
  // The loop takes the classes to be numbered without gaps from 0 to ThrowObject, so a class added
  // after ThrowObject would not be covered.
  for (int type = 0; type <= static_cast<int>(WeaponType::ThrowObject); ++type) {
    SCOPED_TRACE(type);
    auto picture = content::GunPicture(static_cast<WeaponType>(type));
    ASSERT_TRUE(picture && picture->texture);
    const eng::Texture& t = *picture->texture;
    int solid = 0;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) solid += t.GetPixel(x, y).a > 0.5f;
    // A pixel counts as solid above half opacity. In a 100 by 100 picture more than 500 and fewer
    // than 8000 must be solid, which rules out both a blank picture and a filled rectangle.
    EXPECT_GT(solid, t.Width() * t.Height() / 20);
    EXPECT_LT(solid, t.Width() * t.Height() * 4 / 5);
    for (const auto& other : seen) EXPECT_NE(t.Pixels(), other);
    seen.push_back(t.Pixels());
  }
}

// Each class's gun and each attachment is closed and faces outwards: every edge one triangle
// runs along is run the other way by another, so no face is missing or turned inside out
// (the window culls back faces) and no side shows a hole while the model turns.
TEST(GunMeshesTest, EveryGunAndAttachmentIsClosed) {
  auto closed = [](const eng::Mesh& mesh) {
    // Counts each directed edge by the positions of its ends. Vertex indices wouldn't do, because
    // faces that meet at a sharp edge may have separate vertices at the same place.
    std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
    auto key = [](eng::Vec3 p) {
      // Rounding to a ten-thousandth lets nearly equal corners match: 0.12341 and 0.12344 both
      // become 1234.
      return std::tuple<int, int, int>(static_cast<int>(std::lround(p.x * 1e4)), static_cast<int>(std::lround(p.y * 1e4)),
                                       static_cast<int>(std::lround(p.z * 1e4)));
    };
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        auto a = key(mesh.vertices[mesh.indices[t + k]].position);
        // The remainder closes the triangle, giving the edges 0 to 1, 1 to 2 and 2 to 0.
        auto b = key(mesh.vertices[mesh.indices[t + (k + 1) % 3]].position);
        ++edges[std::pair{a, b}];
      }
    for (const auto& [edge, count] : edges) {
      auto back = edges.find(std::pair{edge.second, edge.first});
      // The counts are compared, not just looked for, because parts that touch can share an edge:
      // one run twice in one direction must be run twice in the other.
      if (back == edges.end() || back->second != count) return false;
    }
    // A mesh without triangles would pass the loop untouched, so it is refused here.
    return !edges.empty();
  };
  for (int type = 0; type <= static_cast<int>(WeaponType::ThrowObject); ++type) {
    SCOPED_TRACE(type);
    content::GunMeshes gun = content::MakeGunMeshes(static_cast<WeaponType>(type));
    ASSERT_TRUE(gun.body);
    for (const auto& mesh : {gun.body, gun.barrel, gun.stock}) {
      // A gun may come without a barrel or stock mesh, but the body is required above.
      if (mesh) {
        EXPECT_TRUE(closed(*mesh)) << mesh->name;
      }
    }
  }
  content::AttachmentMeshes parts = content::MakeAttachmentMeshes();
  for (const auto& mesh : {parts.sights[0], parts.sights[1], parts.sights[4], parts.suppressor, parts.compensator, parts.grip}) {
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(closed(*mesh)) << mesh->name;
  }
}
