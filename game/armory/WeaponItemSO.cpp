/*
 * Turns the catalogue's JSON into Weapon records and logs what is wrong with them. Load fetches
 * the asset and hands it to FromJson, which runs ReadWeapon on each list element. ReadWeapon takes
 * its values through Field, and both report an unusable element by throwing EntryError, which
 * FromJson catches per element so that one bad weapon does not cost the rest. Numbers outside an
 * enumeration are warned about but kept, so code that reads the records must cope with them.
 */
#include "armory/WeaponItemSO.h"

#include <climits>
#include <stdexcept>
#include <unordered_map>

#include "engine/json.h"
#include "engine/log.h"

std::optional<std::string> BulletText(BulletType type) {
  switch (type) {
    case BulletType::mm45: return ".45mm";
    case BulletType::mm5_56: return "5.56mm";
    case BulletType::mm7_62: return "7.62mm";
    case BulletType::mm9: return "9mm";
    case BulletType::mm12: return "12mm";
  }
  // Reached for numbers that match no enumerator, which can occur because ReadWeapon casts
  // whatever integer the asset holds.
  return std::nullopt;
}

// A linear scan in list order, so the first of several equal ids wins. The pointer refers into
// weapons and is invalid once that vector reallocates or is destroyed.
const Weapon* WeaponItemSO::FindWeapon(int32_t id) const {
  for (const Weapon& w : weapons)
    if (w.weapon_id == id) return &w;
  return nullptr;
}

namespace {

// Carries the reason an element was refused from Field or ReadWeapon to the catch in FromJson; it
// does not leave this file.
struct EntryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing key keeps the default; a key of the wrong kind makes the entry unusable.
template <class T>
T Field(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  // An explicit null counts as a missing key.
  if (it == j.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw EntryError(std::string(key) + " is not a text");
    return it->get<std::string>();
  } else {
    // The range check comes before the cast, so a number too large for 32 bits is refused instead
    // of being cut down to another value.
    auto v = eng::JsonInteger(*it, INT32_MIN, INT32_MAX);
    if (!v) throw EntryError(std::string(key) + " " + eng::JsonSnippet(*it) + " is not a 32-bit integer");
    return static_cast<T>(*v);
  }
}

Weapon ReadWeapon(const nlohmann::json& j) {
  if (!j.is_object()) throw EntryError("not an object");
  Weapon w;
  w.weapon_name = Field<std::string>(j, "weapon_name", "");
  w.weapon_id = Field<int32_t>(j, "weapon_id", 0);
  w.description = Field<std::string>(j, "description", "");
  // Only the integer range has been checked here; FromJson compares the value with the enumeration
  // and warns.
  w.weaponType = static_cast<WeaponType>(Field<int32_t>(j, "weaponType", 0));
  w.bulletType = static_cast<BulletType>(Field<int32_t>(j, "bulletType", 0));
  w.damage_min = Field<int32_t>(j, "damage_min", 0);
  w.damage_max = Field<int32_t>(j, "damage_max", 0);
  w.valid_area = Field<int32_t>(j, "valid_area", 0);
  w.shot_frequence = Field<int32_t>(j, "shot_frequence", 0);
  w.bullet_num = Field<int32_t>(j, "bullet_num", 0);
  if (auto slots = j.find("equippments"); slots != j.end() && !slots->is_null()) {
    if (!slots->is_array()) throw EntryError("equippments is not a list");
    for (const auto& s : *slots) {
      if (!s.is_object()) throw EntryError("an equippments slot is not an object");
      Equippment slot;
      if (auto objs = s.find("equippments_obj"); objs != s.end() && !objs->is_null()) {
        if (!objs->is_array()) throw EntryError("equippments_obj is not a list");
        for (const auto& o : *objs) {
          if (!o.is_object()) throw EntryError("an equippments_obj entry is not an object");
          slot.equippments_obj.push_back({static_cast<EquipType>(Field<int32_t>(o, "equipType", 0))});
        }
      }
      // A slot is kept even when it accepts nothing, because its position matters: the armory
      // screen matches slot 0 with its first attachment tab, slot 1 with the second.
      w.equippments.push_back(std::move(slot));
    }
  }
  return w;
}

}  // namespace

std::optional<WeaponItemSO> WeaponItemSO::FromJson(const nlohmann::json& j, std::string& error) {
  auto list = j.is_object() ? j.find("weapons") : j.end();
  if (!j.is_object() || list == j.end() || !list->is_array()) {
    error = "weapons is not a list";
    return std::nullopt;
  }
  WeaponItemSO so;
  const std::string asset = AssetName;
  // An empty list is still a usable catalogue; only a missing or non-array list is refused.
  if (list->empty()) eng::Log::WarningOnce(asset + " empty", asset + ": the weapon list is empty");
  std::unordered_map<int32_t, size_t> firstEntry;  // weapon id -> the entry that holds it first
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string entry = asset + ": weapon entry " + std::to_string(i);
    try {
      Weapon w = ReadWeapon((*list)[i]);
      const std::string id = std::to_string(w.weapon_id);
      if (w.weaponType < WeaponType::ShotGun || w.weaponType > WeaponType::ThrowObject)
        eng::Log::WarningOnce(entry + " type", entry + " (id " + id + ") has weaponType " +
                                                   std::to_string(static_cast<int32_t>(w.weaponType)) + ", not a weapon type (0 to 6)");
      if (!BulletText(w.bulletType))
        eng::Log::WarningOnce(entry + " bullet", entry + " (id " + id + ") has bulletType " +
                                                     std::to_string(static_cast<int32_t>(w.bulletType)) + ", not an ammunition type (0 to 4)");
      for (const Equippment& slot : w.equippments)
        for (const Equippment_object& o : slot.equippments_obj)
          if (o.equipType < EquipType::sight_2x || o.equipType > EquipType::woba)
            eng::Log::WarningOnce(entry + " equip", entry + " (id " + id + ") accepts equipType " +
                                                        std::to_string(static_cast<int32_t>(o.equipType)) + ", not an attachment (101 to 111)");
      // try_emplace leaves an existing key untouched, so the map still names the first holder. If
      // entries 0 and 3 both have id 7, entry 3 gets the warning and the message points to entry
      // 0. The repeat is still added below, where FindWeapon passes over it.
      if (auto [at, fresh] = firstEntry.try_emplace(w.weapon_id, i); !fresh)
        eng::Log::WarningOnce(entry + " id", entry + " repeats weapon id " + id + " of entry " + std::to_string(at->second) +
                                                 "; only the first is shown");
      // The move comes last because the checks above still read w.
      so.weapons.push_back(std::move(w));
    } catch (const EntryError& e) {
      eng::Log::ErrorOnce(entry, entry + " skipped: " + e.what());
    }
  }
  return so;
}

std::shared_ptr<const WeaponItemSO> WeaponItemSO::Load(const eng::Resources& resources) {
  std::optional<nlohmann::json> data = resources.LoadData(AssetName);
  if (!data) return nullptr;
  std::string error;
  std::optional<WeaponItemSO> so = FromJson(*data, error);
  // The reason is logged here because FromJson only hands it back through error.
  if (!so) {
    eng::Log::Error(std::string(AssetName) + " cannot be used: " + error);
    return nullptr;
  }
  return std::make_shared<const WeaponItemSO>(std::move(*so));
}
