/*
 * Wires up the armory screen and moves the chosen weapon and its attachments into view. OnCreate
 * collects the toggles and attaches listeners, then OnStart fires the first card's listeners so
 * that a weapon is on display at once. Choosing a card runs SelectCard, which sets currentWeapon;
 * the attachment panels, the toggle states and the texts are all filled from that copy, so it must
 * be set before they are refreshed. Choosing an attachment alters the model through the turntable
 * and is remembered in chosenItems_ under the current weapon's id.
 */
#include "armory/WeaponUI.h"

#include <string>

#include "engine/engine.h"
#include "shell/LoadingUI.h"
#include "shell/MainUI.h"
#include "shell/UIManager.h"
#include "tovik/ADSDK.h"

namespace {
constexpr int kMainMenuScene = 1;
constexpr float kLoadingSeconds = 3;
constexpr const char* kCardGroupPath = "Weapons/Viewport/Content/Weapon_item";
}  // namespace

const eng::OperationTable* WeaponUI::Operations() const {
  static const eng::OperationTable t{eng::Op("HandleShow", &WeaponUI::HandleShow),
                                     eng::Op("LoadMain", &WeaponUI::LoadMain),
                                     eng::Op("UpdateText", &WeaponUI::UpdateText),
                                     eng::Op("HideAllWeapon", &WeaponUI::HideAllWeapon),
                                     eng::Op("weaponItemUpdate", &WeaponUI::weaponItemUpdate),
                                     eng::Op("ShowEquipItem", &WeaponUI::ShowEquipItem)};
  return &t;
}

void WeaponUI::OnCreate() {
  eng::Ref<WeaponUI> self(this);
  // Listeners hold a checked handle: a toggle that outlives the screen then does nothing.
  auto whenOn = [self](auto action) {
    // Off events are dropped, so when one toggle replaces another only the newly chosen one acts.
    return [self, action](bool on) {
      if (on && self) action(*self.Get());
    };
  };

  if (eng::Button* back = FindBelow<eng::Button>("Button")) back->onClick.AddListener([self] {
    if (self) self->LoadMain();
  });
  else eng::Log::Error("WeaponUI: no back button at \"Button\"");

  // The screen works on its own copy of the records.
  if (weaponDataSO) weapons = weaponDataSO->weapons;
  else eng::Log::Error(std::string("WeaponUI: no ") + WeaponItemSO::AssetName + ", the armory lists nothing");
  if (weaponsContainer) rotateObjectDisplay_ = weaponsContainer->GetComponent<RotateObjectDisplay>();

  // OnDestroy unsubscribes with this same owner and name, so the two must stay equal.
  OnShow.Subscribe({this, "HandleShow"}, [self] {
    if (self) self->HandleShow();
  });

  for (int i = 0; i < kWeaponCategories && i < static_cast<int>(toggles_weaponItem.size()); ++i)
    if (toggles_weaponItem[i])
      toggles_weaponItem[i]->onValueChanged.AddListener(whenOn([i](WeaponUI& ui) { ui.weaponItemUpdate(i); }));

  for (int i = 0; i < kWeaponCategories && i < static_cast<int>(weaponCategories.size()); ++i)
    if (weaponCategories[i]) weaponCategories[i]->SetActive(false);

  // Counts cards across all groups, so toggles_weapons[0], the one OnStart selects, is the first
  // card found.
  size_t j = 0;
  for (int n = 1; n <= kWeaponCategories; ++n) {
    // Group names count from 1 (Weapon_item1 to Weapon_item7), while weaponItemUpdate counts its
    // categories from 0.
    eng::Transform* group = GetTransform().Find(kCardGroupPath + std::to_string(n));
    if (!group) continue;
    for (eng::Transform* child : group->Children()) {
      eng::Toggle* toggle = child->Object().GetComponent<eng::Toggle>();
      if (!toggle) continue;
      if (j < toggles_weapons.size()) toggles_weapons[j] = toggle;
      else toggles_weapons.emplace_back(toggle);  // more cards than slots: keep them all
      eng::Ref<Weapon_Card> card(child->Object().GetComponent<Weapon_Card>());
      toggle->onValueChanged.AddListener(whenOn([card](WeaponUI& ui) { ui.SelectCard(card); }));
      ++j;
    }
  }

  // One slot per model, so hiding them all never meets an empty slot.
  weaponObjectCategories.clear();
  if (weaponsContainer)
    for (eng::Transform* child : weaponsContainer->GetTransform().Children())
      weaponObjectCategories.emplace_back(&child->Object());

  // A tab without a toggle leaves its slot in toggles_equipItem empty, which is why later loops
  // test each slot.
  for (int l = 0; l < kEquipTabs && l < static_cast<int>(equipCategories.size()); ++l) {
    eng::Toggle* toggle = equipCategories[l] ? equipCategories[l]->GetComponent<eng::Toggle>() : nullptr;
    if (!toggle) {
      eng::Log::Error("WeaponUI: attachment tab " + std::to_string(l) + " has no toggle");
      continue;
    }
    toggles_equipItem[l] = toggle;
    toggle->onValueChanged.AddListener(whenOn([l](WeaponUI& ui) { ui.ShowEquipItem(l); }));
  }

  toggles_equippments.clear();
  for (const eng::ObjectRef& panel : equipObjectCategories) {
    if (!panel) continue;
    for (eng::Transform* child : panel->GetTransform().Children()) {
      eng::Toggle* toggle = child->Object().GetComponent<eng::Toggle>();
      if (!toggle) continue;
      eng::Ref<Weapon_Card> item(child->Object().GetComponent<Weapon_Card>());
      eng::Ref<eng::Toggle> itemToggle(toggle);
      toggle->onValueChanged.AddListener(whenOn([item, itemToggle](WeaponUI& ui) {
        if (RotateObjectDisplay* turntable = ui.Turntable()) turntable->ShowBujian(item->weapon_id);
        if (item && itemToggle) ui.ChooseItem(*itemToggle.Get(), *item.Get());
      }));
      toggles_equippments.emplace_back(toggle);
    }
  }
}

void WeaponUI::OnStart() {
  HandleShow();
  if (toggles_weapons.empty() || !toggles_weapons[0]) {
    eng::Log::Error("WeaponUI: no weapon card to select");
    return;
  }
  // Fires the event directly, so the card's listeners run without a tap.
  toggles_weapons[0]->onValueChanged.Invoke(true);
}

void WeaponUI::OnDestroy() { OnShow.Unsubscribe({this, "HandleShow"}); }

void WeaponUI::HandleShow() {
  // The armory still works when the advert service is absent (a scene opened on its own).
  if (!Tovik::ADParam::ADSDK::Instance) {
    eng::Log::Warning("WeaponUI: no advert service, no adverts shown");
    return;
  }
  Tovik::ADParam::ADSDK::Instance->ShowNativeAd(Tovik::ADParam::NativeType::Other);
  Tovik::ADParam::ADSDK::Instance->ShowBannerAd();
}

void WeaponUI::SelectCard(eng::Ref<Weapon_Card> card) {
  rotateObjectDisplay_->weaponObject = card->weapon_object;
  // Hiding must come before ShowWeapon, or the model just shown could be switched off again.
  HideAllWeapon();
  card->ShowWeapon();
  const Weapon* found = nullptr;
  for (const Weapon& w : weapons)
    if (w.weapon_id == card->weapon_id) {
      found = &w;
      break;
    }
  // Without a catalogue entry the card's model is on show, but currentWeapon and the texts stay as
  // they were.
  if (!found) {
    eng::Log::Error("WeaponUI: no catalogue entry for weapon card " + std::to_string(card->weapon_id));
    return;
  }
  currentWeapon = *found;
  // Only as many tabs as the weapon has slots: with two slots, tabs 0 and 1 show and tab 2 is
  // hidden.
  for (int i = 0; i < kEquipTabs; ++i)
    if (toggles_equipItem[i]) toggles_equipItem[i]->Object().SetActive(i < static_cast<int>(currentWeapon.equippments.size()));
  ShowSelectionState();
  // Opens the first attachment panel through its listener, which reads currentWeapon to decide
  // which items to show.
  if (toggles_equipItem[0]) toggles_equipItem[0]->onValueChanged.Invoke(true);
  UpdateText();
}

void WeaponUI::ShowSelectionState() {
  // Set without notifying: a normal change would run the listeners, which switch parts on the
  // model and record choices.
  for (int i = 0; i < kEquipTabs; ++i)
    if (toggles_equipItem[i]) toggles_equipItem[i]->SetIsOnWithoutNotify(i == 0);
  // A weapon not met before gets an empty set here, so none of its items appear chosen.
  const std::set<int32_t>& chosen = chosenItems_[currentWeapon.weapon_id];
  for (const eng::Ref<eng::Toggle>& toggle : toggles_equippments) {
    if (!toggle) continue;
    const Weapon_Card* item = toggle->GetComponent<Weapon_Card>();
    toggle->SetIsOnWithoutNotify(item && chosen.contains(item->weapon_id));
  }
}

// One item of a toggle group at a time: the model shows the newest of its group.
void WeaponUI::ChooseItem(eng::Toggle& toggle, const Weapon_Card& item) {
  // Choices in other groups stay. With {101, 106} stored, choosing 103 from the group of 101
  // erases 101 and adds 103, giving {103, 106}.
  std::set<int32_t>& chosen = chosenItems_[currentWeapon.weapon_id];
  if (toggle.group)
    for (eng::Toggle* other : toggle.group->Toggles())
      if (const Weapon_Card* card = other->GetComponent<Weapon_Card>(); card && other != &toggle)
        chosen.erase(card->weapon_id);
  chosen.insert(item.weapon_id);
}

// An index that matches no category hides them all.
void WeaponUI::weaponItemUpdate(int index) {
  for (int i = 0; i < static_cast<int>(weaponCategories.size()); ++i)
    if (weaponCategories[i]) weaponCategories[i]->SetActive(i == index);
}

void WeaponUI::HideAllWeapon() {
  for (const eng::ObjectRef& model : weaponObjectCategories)
    if (model) model->SetActive(false);
}

// Shows one attachment panel, hides the others and refills the one shown for the current weapon.
void WeaponUI::ShowEquipItem(int index) {
  for (int i = 0; i < static_cast<int>(equipObjectCategories.size()); ++i) {
    equipObjectCategories[i]->SetActive(i == index);
    if (i == index) ShowEquipItem_bujian(index);
  }
}

void WeaponUI::ShowEquipItem_bujian(int index) {
  if (index < 0 || index >= static_cast<int>(equipObjectCategories.size())) return;
  for (eng::Transform* child : equipObjectCategories[index]->GetTransform().Children()) {
    // Items start hidden, and UpdateWeaponUI turns back on those the weapon accepts; otherwise
    // items of the previous weapon would linger.
    child->Object().SetActive(false);
    UpdateWeaponUI(child->Object(), index);
  }
}

void WeaponUI::UpdateWeaponUI(eng::SceneObject& item, int index) {
  // The panel index doubles as the slot index, so a panel beyond the weapon's slots leaves its
  // items hidden.
  if (index < 0 || index >= static_cast<int>(currentWeapon.equippments.size())) return;
  Weapon_Card* card = item.GetComponent<Weapon_Card>();
  if (!card) return;
  // An attachment item's weapon_id holds an EquipType value, so a slot that accepts 106 turns on
  // the item with id 106.
  for (const Equippment_object& e : currentWeapon.equippments[index].equippments_obj)
    if (static_cast<int32_t>(e.equipType) == card->weapon_id) item.SetActive(true);
}

void WeaponUI::UpdateText() {
  eng::Log::Info(currentWeapon.weapon_name);
  name_text->text = currentWeapon.weapon_name;
  description_text->text = currentWeapon.description;
  if (auto bullet = BulletText(currentWeapon.bulletType)) bullet_text->text = *bullet;
}

void WeaponUI::LoadMain() {
  // Without the screen manager there is no way back; keep the armory usable instead of hiding it.
  if (!UIManager::Instance) {
    eng::Log::Error("WeaponUI: no screen manager, cannot return to the main menu");
    return;
  }
  Hide();
  // The callback tests the manager again because it may run after this call, when the manager
  // could be gone.
  UIManager::Instance->ShowUI<LoadingUI>("LoadingUI", kMainMenuScene, kLoadingSeconds, [] {
    if (UIManager::Instance) UIManager::Instance->ShowUI<MainUI>("MainUI", -1, 0, nullptr);
  });
}
