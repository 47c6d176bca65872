#pragma once
// The weapon catalogue: the data asset "WeaponItemSO" that lists the armory's weapons, each
// with its ammunition, its figures and the attachments it accepts per attachment slot.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources.h"

enum class WeaponType : int32_t {
  ShotGun = 0,
  Sniper_Rifle = 1,
  Assault_Rifle = 2,
  HandGun = 3,
  Shoot_Rifle = 4,
  Auto_Rifle = 5,
  ThrowObject = 6
};

enum class BulletType : int32_t { mm45 = 0, mm5_56 = 1, mm7_62 = 2, mm9 = 3, mm12 = 4 };

// The ammunition text the armory shows; nullopt for a value outside the enumeration.
std::optional<std::string> BulletText(BulletType type);

// Attachment kinds; the values double as attachment ids on the armory's attachment items.
enum class EquipType : int32_t {
  sight_2x = 101,
  sight_3x = 102,
  sight_4x = 103,
  sight_6x = 104,
  sight_8x = 105,
  xiaoyin_1 = 106,
  xiaoyin_2 = 107,
  buchang_1 = 108,
  buchang_2 = 109,
  buchang_3 = 110,
  woba = 111
};

struct Equippment_object {
  EquipType equipType = EquipType::sight_2x;
};

// One attachment slot: what the weapon accepts in it.
struct Equippment {
  std::vector<Equippment_object> equippments_obj;
};

struct Weapon {
  std::string weapon_name;
  int32_t weapon_id = 0;
  std::string description;
  WeaponType weaponType = WeaponType::ShotGun;
  BulletType bulletType = BulletType::mm45;
  int32_t damage_min = 0;
  int32_t damage_max = 0;
  int32_t valid_area = 0;
  int32_t shot_frequence = 0;
  int32_t bullet_num = 0;
  std::vector<Equippment> equippments;

  Weapon() = default;
  Weapon(int32_t id, std::string name, WeaponType type, std::string desc)
      : weapon_name(std::move(name)), weapon_id(id), description(std::move(desc)), weaponType(type) {}
  Weapon(const Weapon&) = default;
  Weapon& operator=(const Weapon&) = default;
  Weapon(Weapon&&) = default;
  Weapon& operator=(Weapon&&) = default;
  virtual ~Weapon() = default;

  // Hooks for weapon kinds that react to attachments; the plain record does nothing.
  void Collect() {}
  virtual void ShowEquippment(int id) {}
  virtual void HideEquippment(int id) {}
};

class WeaponItemSO {
 public:
  static constexpr const char* AssetName = "WeaponItemSO";

  std::vector<Weapon> weapons;

  // The first entry with this id; null when there is none.
  const Weapon* FindWeapon(int32_t id) const;

  // Reads the asset's JSON (keys are the field names). Entries that cannot be read are
  // skipped with a logged error; nullopt (reason in `error`) when "weapons" is no list.
  static std::optional<WeaponItemSO> FromJson(const nlohmann::json& j, std::string& error);
  // Loads "WeaponItemSO" from the data assets; null (the reason logged) when it cannot serve.
  static std::shared_ptr<const WeaponItemSO> Load(const eng::Resources& resources);
};
