#include "armory/WeaponItemSO.h"

#include <stdexcept>

#include "engine/log.h"

std::optional<std::string> BulletText(BulletType type) {
  switch (type) {
    case BulletType::mm45: return ".45mm";
    case BulletType::mm5_56: return "5.56mm";
    case BulletType::mm7_62: return "7.62mm";
    case BulletType::mm9: return "9mm";
    case BulletType::mm12: return "12mm";
  }
  return std::nullopt;
}

const Weapon* WeaponItemSO::FindWeapon(int32_t id) const {
  for (const Weapon& w : weapons)
    if (w.weapon_id == id) return &w;
  return nullptr;
}

namespace {

struct EntryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing key keeps the default; a key of the wrong kind makes the entry unusable.
template <class T>
T Field(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw EntryError(std::string(key) + " is not a text");
    return it->get<std::string>();
  } else {
    if (!it->is_number_integer()) throw EntryError(std::string(key) + " is not an integer");
    int64_t v = it->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw EntryError(std::string(key) + " is out of range");
    return static_cast<T>(v);
  }
}

Weapon ReadWeapon(const nlohmann::json& j) {
  if (!j.is_object()) throw EntryError("not an object");
  Weapon w;
  w.weapon_name = Field<std::string>(j, "weapon_name", "");
  w.weapon_id = Field<int32_t>(j, "weapon_id", 0);
  w.description = Field<std::string>(j, "description", "");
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
  for (size_t i = 0; i < list->size(); ++i) {
    try {
      so.weapons.push_back(ReadWeapon((*list)[i]));
    } catch (const EntryError& e) {
      eng::Log::Error(std::string(AssetName) + ": weapon entry " + std::to_string(i) + " skipped: " + e.what());
    }
  }
  return so;
}

std::shared_ptr<const WeaponItemSO> WeaponItemSO::Load(const eng::Resources& resources) {
  std::optional<nlohmann::json> data = resources.LoadData(AssetName);
  if (!data) return nullptr;
  std::string error;
  std::optional<WeaponItemSO> so = FromJson(*data, error);
  if (!so) {
    eng::Log::Error(std::string(AssetName) + " cannot be used: " + error);
    return nullptr;
  }
  return std::make_shared<const WeaponItemSO>(std::move(*so));
}
