/*
 * Checks how the weapon list is read from JSON and whether the shipped list is complete. Small
 * documents written in the tests go through FromJson to show what is kept, skipped or logged, and
 * the last test loads the real asset through the engine's resources. Tests that look at the log or
 * the resources use the engine fixture; the others run without it.
 */
#include <gtest/gtest.h>

#include "armory/WeaponItemSO.h"
#include "fixture.h"

namespace {

class CatalogueTest : public lc::test::EngineTest {};

TEST(BulletTextTest, EveryAmmunitionHasItsTextAndOthersNone) {
  EXPECT_EQ(BulletText(BulletType::mm45), ".45mm");
  EXPECT_EQ(BulletText(BulletType::mm5_56), "5.56mm");
  EXPECT_EQ(BulletText(BulletType::mm7_62), "7.62mm");
  EXPECT_EQ(BulletText(BulletType::mm9), "9mm");
  EXPECT_EQ(BulletText(BulletType::mm12), "12mm");
  // Values just outside the known range give an empty result and not a wrong text.
  EXPECT_FALSE(BulletText(static_cast<BulletType>(5)));
  EXPECT_FALSE(BulletText(static_cast<BulletType>(-1)));
}

TEST(WeaponItemSOTest, ReadsFieldsSlotsAndSkipsBadEntries) {
  // Entry 1 has a number for its name and is skipped, while the repeated id 7 stays in the list,
  // which leaves two weapons. A slot without attachments is kept as an empty slot.
  auto j = nlohmann::json::parse(R"({"weapons": [
    {"weapon_name": "甲", "weapon_id": 7, "description": "d", "weaponType": 2, "bulletType": 1,
     "damage_min": 1, "damage_max": 2, "valid_area": 3, "shot_frequence": 4, "bullet_num": 5,
     "equippments": [{"equippments_obj": [{"equipType": 103}, {"equipType": 111}]}, {"equippments_obj": []}]},
    {"weapon_name": 12, "weapon_id": 8},
    {"weapon_name": "乙", "weapon_id": 7}
  ]})");
  std::string error;
  auto so = WeaponItemSO::FromJson(j, error);
  ASSERT_TRUE(so);
  ASSERT_EQ(so->weapons.size(), 2u);
  const Weapon& w = so->weapons[0];
  EXPECT_EQ(w.weapon_name, "甲");
  EXPECT_EQ(w.weaponType, WeaponType::Assault_Rifle);
  EXPECT_EQ(w.bulletType, BulletType::mm5_56);
  EXPECT_EQ(w.bullet_num, 5);
  ASSERT_EQ(w.equippments.size(), 2u);
  ASSERT_EQ(w.equippments[0].equippments_obj.size(), 2u);
  EXPECT_EQ(w.equippments[0].equippments_obj[1].equipType, EquipType::woba);
  EXPECT_TRUE(w.equippments[1].equippments_obj.empty());
  // The first entry of an id wins.
  EXPECT_EQ(so->FindWeapon(7)->weapon_name, "甲");
  EXPECT_EQ(so->FindWeapon(8), nullptr);

  // A document of the wrong shape, with weapons not an array or the root not an object, gives no
  // catalogue at all.
  EXPECT_FALSE(WeaponItemSO::FromJson(nlohmann::json::parse(R"({"weapons": 3})"), error));
  EXPECT_FALSE(WeaponItemSO::FromJson(nlohmann::json::parse("[]"), error));
}

TEST_F(CatalogueTest, OutOfRangeNumbersAndSuspectEntriesAreNamedOnce) {
  // Unknown enum numbers are logged but the entry stays; integers that do not fit 32 bits cost the
  // whole entry. 4294967297 is 2^32 + 1, which would turn into the valid id 1 if it were simply
  // cut to 32 bits.
  auto j = nlohmann::json::parse(R"({"weapons": [
    {"weapon_id": 1, "weaponType": 9, "bulletType": 7, "equippments": [{"equippments_obj": [{"equipType": 5}]}]},
    {"weapon_id": 18446744073709551615},
    {"weapon_id": 2, "damage_min": 1e300},
    {"weapon_id": 4294967297},
    {"weapon_id": 1}
  ]})");
  std::string error;
  // The mark is a position in the log, so the checks below look only at lines written after it.
  size_t mark = Mark();
  auto so = WeaponItemSO::FromJson(j, error);
  ASSERT_TRUE(so);
  EXPECT_EQ(so->weapons.size(), 2u);  // entries 0 and 4; the others cannot be read
  for (const char* line : {"weapon entry 0 (id 1) has weaponType 9, not a weapon type (0 to 6)",
                           "weapon entry 0 (id 1) has bulletType 7, not an ammunition type",
                           "weapon entry 0 (id 1) accepts equipType 5, not an attachment",
                           "weapon entry 1 skipped: weapon_id 18446744073709551615 is not a 32-bit integer",
                           "weapon entry 2 skipped: damage_min 1e+300 is not a 32-bit integer",
                           "weapon entry 3 skipped: weapon_id 4294967297 is not a 32-bit integer",
                           "weapon entry 4 repeats weapon id 1 of entry 0; only the first is shown"})
    EXPECT_TRUE(HasLog(line, mark));
  // Read again (the armory is entered again): nothing new is said.
  mark = Mark();
  WeaponItemSO::FromJson(j, error);
  // An unchanged mark means that the second read added no line. The messages must therefore be
  // remembered from one read to the next.
  EXPECT_EQ(Mark(), mark);
  // An empty list is still a valid catalogue; it loads and leaves a log line.
  EXPECT_TRUE(WeaponItemSO::FromJson(nlohmann::json::parse(R"({"weapons": []})"), error));
  EXPECT_TRUE(HasLog("WeaponItemSO: the weapon list is empty", mark));
}

TEST_F(CatalogueTest, ShippedAssetCoversEveryCategoryWithValidAttachments) {
  auto so = WeaponItemSO::Load(engine().GetResources());
  ASSERT_TRUE(so);
  std::map<WeaponType, int> perCategory;
  std::set<int32_t> ids;
  bool threeSlots = false, fewer = false, none = false;
  for (const Weapon& w : so->weapons) {
    ++perCategory[w.weaponType];
    // insert reports false in second when the id is already there, so each id may appear only
    // once.
    EXPECT_TRUE(ids.insert(w.weapon_id).second) << w.weapon_id;
    EXPECT_FALSE(w.weapon_name.empty());
    EXPECT_FALSE(w.description.empty());
    EXPECT_TRUE(BulletText(w.bulletType)) << w.weapon_name;
    EXPECT_LE(w.equippments.size(), 3u);
    // These flags gather over the whole list, since no single weapon can show all the slot counts.
    threeSlots |= w.equippments.size() == 3;
    fewer |= w.equippments.size() == 1 || w.equippments.size() == 2;
    none |= w.equippments.empty();
    for (const Equippment& slot : w.equippments)
      for (const Equippment_object& o : slot.equippments_obj) {
        int v = static_cast<int>(o.equipType);
        EXPECT_TRUE(v >= 101 && v <= 111) << w.weapon_name;
      }
  }
  // Indexing the map creates a zero for a missing category, so an absent one fails here and is not
  // passed over.
  for (int t = 0; t <= 6; ++t) EXPECT_GE(perCategory[static_cast<WeaponType>(t)], 2) << t;
  EXPECT_TRUE(threeSlots && fewer && none);
  EXPECT_TRUE(NoLog("skipped"));
}

}  // namespace
