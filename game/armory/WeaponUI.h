#pragma once
// The armory screen: weapon cards under seven category tabs, the selected weapon on the
// turntable with its name, ammunition and description, up to three attachment tabs whose
// items go onto the model, and the way back to the main menu.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "armory/RotateObjectDisplay.h"
#include "armory/Weapon_Card.h"
#include "armory/WeaponItemSO.h"
#include "engine/ui.h"
#include "shell/UIBase.h"

class WeaponUI : public UIBase {
 public:
  static constexpr int kWeaponCategories = 7;
  static constexpr int kEquipTabs = 3;

  std::shared_ptr<const WeaponItemSO> weaponDataSO;
  std::vector<Weapon> weapons;
  Weapon currentWeapon;
  std::vector<eng::ObjectRef> weaponCategories = std::vector<eng::ObjectRef>(kWeaponCategories);
  std::vector<eng::ObjectRef> weaponObjectCategories = std::vector<eng::ObjectRef>(30);
  eng::ObjectRef weaponsContainer;
  std::vector<eng::ObjectRef> equipCategories = std::vector<eng::ObjectRef>(kEquipTabs);
  std::vector<eng::ObjectRef> equipObjectCategories = std::vector<eng::ObjectRef>(5);
  eng::Ref<eng::Text> name_text;
  eng::Ref<eng::Text> bullet_text;
  eng::Ref<eng::Text> description_text;
  std::vector<eng::Ref<eng::Toggle>> toggles_weaponItem = std::vector<eng::Ref<eng::Toggle>>(kWeaponCategories);
  std::vector<eng::Ref<eng::Toggle>> toggles_weapons = std::vector<eng::Ref<eng::Toggle>>(50);
  std::vector<eng::Ref<eng::Toggle>> toggles_equipItem = std::vector<eng::Ref<eng::Toggle>>(kEquipTabs);
  std::vector<eng::Ref<eng::Toggle>> toggles_equippments;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  const eng::OperationTable* Operations() const override;

  void HandleShow();
  void weaponItemUpdate(int index);
  void HideAllWeapon();
  void ShowEquipItem(int index);
  void ShowEquipItem_bujian(int index);
  void UpdateWeaponUI(eng::SceneObject& item, int index);
  void UpdateText();
  void LoadMain();

  RotateObjectDisplay* Turntable() const { return rotateObjectDisplay_.Get(); }

 private:
  void SelectCard(eng::Ref<Weapon_Card> card);
  void ChooseItem(eng::Toggle& toggle, const Weapon_Card& item);
  // The toggles show the selected weapon: attachment tab 1 open, its own items chosen.
  void ShowSelectionState();
  eng::Ref<RotateObjectDisplay> rotateObjectDisplay_;
  // Per weapon id, the attachment items put on its model; each model keeps its own.
  std::map<int32_t, std::set<int32_t>> chosenItems_;
};
