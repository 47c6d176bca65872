/*
 * Builds the whole armory scene in one pass: weapon models over a stand, and a canvas with tabs,
 * cards, attachment panels and an info box. The catalogue drives the weapon half: a weapon with a
 * known category and a new id yields a hidden model and a card that points to it. Attachment cards
 * come from a fixed table instead. WeaponUI receives pointers to what is built, by index, so the
 * arrays here and there must keep one order. Pictures are left as callbacks with ScreenArt and gun
 * meshes with GunLooks.
 */
#include "armory_layout.h"

#include <array>
#include <map>
#include <set>
#include <string>

#include "armory/RotateObjectDisplay.h"
#include "armory/WeaponUI.h"
#include "armory/Weapon_Card.h"
#include "armory_guns.h"
#include "canvas_layers.h"
#include "engine/modules/render.h"
#include "screen_art.h"
#include "shell_templates.h"

namespace content {

namespace {

// Indexed by the WeaponType's integer value: a weapon's card goes into the group with that number,
// and tab i shows name i. The order must therefore follow the enum.
const std::array<const char*, WeaponUI::kWeaponCategories> kCategoryNames = {
    "霰弹枪", "狙击步枪", "突击步枪", "手枪", "射手步枪", "自动步枪", "投掷物"};
const std::array<const char*, WeaponUI::kEquipTabs> kEquipTabNames = {"瞄准镜", "枪口", "握把"};

// One attachment card. `name` serves twice, as the object's name and, after "equip_", as the
// card's image string; `type` becomes the card's id and selects its picture.
struct AttachmentItem {
  EquipType type;
  const char* name;   // object name
  const char* label;  // shown on the item
};
// Panels 1..3 follow the attachment tabs; panels 4 and 5 are kept for slots to come.
const std::array<std::vector<AttachmentItem>, 5> kPanels = {{
    {{EquipType::sight_2x, "sight_2x", "2倍镜"},
     {EquipType::sight_3x, "sight_3x", "3倍镜"},
     {EquipType::sight_4x, "sight_4x", "4倍镜"},
     {EquipType::sight_6x, "sight_6x", "6倍镜"},
     {EquipType::sight_8x, "sight_8x", "8倍镜"}},
    {{EquipType::xiaoyin_1, "xiaoyin_1", "消音器"},
     {EquipType::xiaoyin_2, "xiaoyin_2", "重型消音器"},
     {EquipType::buchang_1, "buchang_1", "补偿器"},
     {EquipType::buchang_2, "buchang_2", "制退补偿器"},
     {EquipType::buchang_3, "buchang_3", "重型补偿器"}},
    {{EquipType::woba, "woba", "垂直握把"}},
    {},
    {},
}};

// The cast is unchecked, so pass only objects whose transform is a RectTransform, not the models
// or their parts.
eng::RectTransform& RectOf(eng::SceneObject& o) { return static_cast<eng::RectTransform&>(o.GetTransform()); }

// Replaces the place and size a child got when it was made, so call it after MakeCard.
void Put(eng::SceneObject& o, eng::Vec2 position, eng::Vec2 size) {
  RectOf(o).sizeDelta = size;
  RectOf(o).SetAnchoredPosition(position);
}

// A toggle widget with a caption; `group` keeps one of its kind on.
eng::SceneObject& MakeToggle(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                             std::string caption, eng::ToggleGroup* group, ScreenArt& look) {
  // The check box takes a square as wide as the toggle is high. On a 188 by 70 tab the caption is
  // 118 wide and centred at 35, so it runs from -24 to the right edge at 94.
  auto& o = Widget(parent, std::move(name), position, size);
  auto* face = o.AddComponent<eng::Image>();
  face->color = {0.22f, 0.26f, 0.32f, 0.9f};
  // `size` is copied into the callback, which may run after this function has returned.
  look.Add(*face, [size] {
    return art::Panel(size, 12, {0.15f, 0.18f, 0.23f, 0.92f}, {0.24f, 0.28f, 0.35f, 0.92f}, {1, 1, 1, 0.25f}, 2);
  });
  auto* toggle = o.AddComponent<eng::Toggle>();
  if (group) group->Register(toggle);
  // The caption fills what the check box at the left edge leaves.
  Label(o, "Label", {size.y * 0.5f, 0}, {size.x - size.y, size.y}, std::move(caption));
  return o;
}

// A card or attachment item: a toggle, its Weapon_Card and the "Image" child the card fills.
Weapon_Card& MakeCard(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                      std::string caption, eng::ToggleGroup* group, int32_t id, std::string sprite, ScreenArt& look) {
  auto& o = MakeToggle(parent, std::move(name), position, size, std::move(caption), group, look);
  // Only a starting place, a square at the left end; BuildArmory moves the image on both weapon
  // and attachment cards. The child's name matters, since it is found again by "Image".
  auto& image = Widget(o, "Image", {-size.x * 0.5f + size.y * 0.5f, 0}, {size.y - 10, size.y - 10});
  // Keeps the picture from taking pointer hits meant for the toggle beneath it.
  image.AddComponent<eng::Image>()->raycastTarget = false;
  auto* card = o.AddComponent<Weapon_Card>();
  // The catalogue id on a weapon card, the EquipType's number on an attachment card.
  card->weapon_id = id;
  card->weapon_image = std::move(sprite);
  return *card;
}

// A bare node with no renderer, placed relative to its parent. It serves as an attachment group,
// and Shape adds a mesh to it for visible parts.
eng::SceneObject& Part(eng::Engine& e, eng::SceneObject& parent, std::string name, eng::Vec3 position, eng::Vec3 scale,
                       bool active = true) {
  auto& o = e.CreateObject(std::move(name), &parent.GetTransform());
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalScale(scale);
  o.SetActive(active);
  return o;
}

// A visible part of a model: a box or cylinder of the given colour that the window draws.
eng::SceneObject& Shape(eng::Engine& e, eng::SceneObject& parent, std::string name, eng::Vec3 position,
                        eng::Vec3 scale, eng::PrimitiveShape shape, eng::Color color, bool active = true) {
  auto& o = Part(e, parent, std::move(name), position, scale, active);
  auto* mesh = o.AddComponent<eng::MeshRenderer>();
  mesh->shape = shape;
  mesh->color = color;
  return o;
}

constexpr eng::Color kGunmetal{0.25f, 0.27f, 0.30f, 1};
constexpr eng::Color kSteel{0.45f, 0.47f, 0.50f, 1};
constexpr eng::Color kWood{0.42f, 0.28f, 0.16f, 1};
constexpr eng::Color kOptic{0.10f, 0.12f, 0.14f, 1};

// A model of simple parts with the four attachment groups; every attachment starts hidden.
// A window dresses the parts with the class's gun meshes (GunLooks).
eng::SceneObject& MakeModel(eng::Engine& e, eng::SceneObject& container, const Weapon& w, GunLooks& looks) {
  auto& model = e.CreateObject("Model" + std::to_string(w.weapon_id), &container.GetTransform());
  // Registering before the parts exist works because GunLooks dresses them when first posed. Its
  // meshes are centred where "Body", "Barrel" and "Stock" stand, so moving those parts means
  // changing the meshes too.
  looks.Add(model, w.weaponType);
  const eng::Vec2 p = GunProportions(w.weaponType);
  const float body = p.x, barrel = p.y;
  Shape(e, model, "Body", {0, 0, 0}, {0.12f, 0.18f, body}, eng::PrimitiveShape::Box, kGunmetal);
  // Half of each length puts the barrel's rear end on the body's front: a 0.6 body and 0.4 barrel
  // give a centre of 0.5, spanning 0.3 to 0.7. A length of zero means no barrel part.
  if (barrel > 0)
    Shape(e, model, "Barrel", {0, 0.03f, body * 0.5f + barrel * 0.5f}, {0.05f, 0.05f, barrel}, eng::PrimitiveShape::Cylinder, kSteel);
  if (w.weaponType != WeaponType::HandGun && w.weaponType != WeaponType::ThrowObject)
    Shape(e, model, "Stock", {0, -0.02f, -body * 0.5f - 0.15f}, {0.1f, 0.16f, 0.3f}, eng::PrimitiveShape::Box, kWood);

  // Groups keep scale 1, so the attachment sizes below are not stretched. The groups stay active;
  // the attachments inside them are what starts hidden.
  auto& sights = Part(e, model, "01miaozhun", {0, 0.14f, 0}, {1, 1, 1});
  const std::array<const char*, 5> sightNames = {"Sight2x", "Sight3x", "Sight4x", "Sight6x", "Sight8x"};
  for (size_t i = 0; i < sightNames.size(); ++i) {
    // Stronger sights are longer, from 0.15 for Sight2x to 0.35 for Sight8x. They share one spot,
    // so two shown together would overlap.
    const float length = 0.15f + 0.05f * static_cast<float>(i);
    Shape(e, sights, sightNames[i], {0, 0, 0}, {0.06f, 0.06f, length}, eng::PrimitiveShape::Cylinder, kOptic, false);
  }
  // Both muzzle groups sit 0.08 beyond the barrel's front end: body 0.6 and barrel 0.4 give 0.3 +
  // 0.4 + 0.08 = 0.78. Without a barrel this is measured from the body's front.
  const float muzzle = body * 0.5f + barrel + 0.08f;
  Shape(e, Part(e, model, "02xiaoying", {0, 0.03f, muzzle}, {1, 1, 1}), "Suppressor", {0, 0, 0.1f},
        {0.07f, 0.07f, 0.25f}, eng::PrimitiveShape::Cylinder, kGunmetal, false);
  Shape(e, Part(e, model, "03buchang", {0, 0.03f, muzzle}, {1, 1, 1}), "Compensator", {0, 0, 0.04f},
        {0.08f, 0.08f, 0.1f}, eng::PrimitiveShape::Cylinder, kSteel, false);
  Shape(e, Part(e, model, "04Grip1", {0, -0.15f, body * 0.25f}, {1, 1, 1}), "Grip", {0, 0, 0},
        {0.05f, 0.15f, 0.05f}, eng::PrimitiveShape::Box, kGunmetal, false);
  // All models stand at the container's centre, so they start hidden rather than drawn through
  // each other.
  model.SetActive(false);
  return model;
}

}  // namespace

// A null `catalogue` is allowed: tabs, groups and panels are still built, just without models or
// weapon cards.
void BuildArmory(eng::Engine& e, std::shared_ptr<const WeaponItemSO> catalogue) {
  auto& container = e.CreateObject("WeaponsContainer");
  container.GetTransform().SetPosition({0, 1, 3});
  container.AddComponent<RotateObjectDisplay>();
  auto& looks = *container.AddComponent<GunLooks>();
  // The turntable's stand under the weapons.
  auto& stand = e.CreateObject("Stand");
  auto* standMesh = stand.AddComponent<eng::MeshRenderer>();
  standMesh->shape = eng::PrimitiveShape::Cylinder;
  standMesh->color = {0.2f, 0.22f, 0.26f, 1};
  // Same x and z as the container, 0.3 lower, so the two must be moved together.
  stand.GetTransform().SetPosition({0, 0.7f, 3});
  stand.GetTransform().SetLocalScale({1.1f, 0.03f, 1.1f});

  auto& canvas = e.CreateUIObject("Canvas");
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  auto& screen = e.CreateUIObject("WeaponUI", &canvas.GetTransform());
  RectOf(screen).Stretch();
  auto* ui = screen.AddComponent<WeaponUI>();
  auto& look = *screen.AddComponent<ScreenArt>();
  ui->weaponDataSO = catalogue;
  ui->weaponsContainer = &container;

  ScreenButton(screen, "Button", {-815, 480}, {230, 90}, "返回", art::icon::kBack, art::kPrimary, look);

  // Wide enough for a four-character class name on one line beside the check box.
  auto& tabs = Widget(screen, "WeaponTabs", {0, 480}, {1380, 80});
  auto* tabGroup = tabs.AddComponent<eng::ToggleGroup>();
  // Seven tabs at a step of 196 run from -588 to 588; each is 188 wide, so the last ends at 682,
  // inside the row's half width of 690.
  for (int i = 0; i < WeaponUI::kWeaponCategories; ++i) {
    auto& tab = MakeToggle(tabs, "Tab" + std::to_string(i + 1), {-588.0f + 196.0f * i, 0}, {188, 70},
                           kCategoryNames[i], tabGroup, look);
    ui->toggles_weaponItem[i] = tab.GetComponent<eng::Toggle>();
  }

  auto& weaponsArea = Widget(screen, "Weapons", {-650, 20}, {520, 760});
  auto& viewport = Widget(weaponsArea, "Viewport", {0, 0}, {520, 760});
  auto& contentRoot = Widget(viewport, "Content", {0, 0}, {520, 760});
  // One group for the cards of all categories, so choosing a weapon in one category switches off a
  // card chosen in another.
  auto* cardGroup = contentRoot.AddComponent<eng::ToggleGroup>();
  std::array<eng::SceneObject*, WeaponUI::kWeaponCategories> groups{};
  // Cards placed so far in each category, which gives the next card's row.
  std::array<int, WeaponUI::kWeaponCategories> filled{};
  for (int i = 0; i < WeaponUI::kWeaponCategories; ++i) {
    groups[i] = &Widget(contentRoot, "Weapon_item" + std::to_string(i + 1), {0, 0}, {520, 760});
    ui->weaponCategories[i] = groups[i];
  }

  std::set<int32_t> seen;
  // Shared by the cards' callbacks, which keep the map alive after this function returns, so cards
  // of one class reuse one picture.
  auto pictures = std::make_shared<std::map<WeaponType, std::shared_ptr<eng::Sprite>>>();
  if (catalogue) {
    for (const Weapon& w : catalogue->weapons) {
      const int category = static_cast<int>(w.weaponType);
      // Checked before the value indexes `groups` and `filled`. Such an entry is dropped before
      // its id is recorded, so a later valid entry with that id still gets a card.
      if (category < 0 || category >= WeaponUI::kWeaponCategories) {
        eng::Log::Warning("armory: weapon " + std::to_string(w.weapon_id) + " has an unknown category");
        continue;
      }
      // The screen matches cards by id and the first entry wins, so later twins get no card.
      if (!seen.insert(w.weapon_id).second) continue;
      auto& model = MakeModel(e, container, w, looks);
      // The count is read, then raised: a category's first card stands at 320, the second at 210.
      // Skipped entries never reach this line and leave no gap.
      Weapon_Card& card = MakeCard(*groups[category], "Card" + std::to_string(w.weapon_id),
                                   {0, 320.0f - 110.0f * filled[category]++}, {480, 100}, w.weapon_name,
                                   cardGroup, w.weapon_id, "weapon_" + std::to_string(w.weapon_id), look);
      card.weapon_object = &model;
      // The card's picture of its gun (one per class, made by a window) at its right end, the
      // name between it and the check box.
      eng::Transform& cardObject = card.GetTransform();
      // 150 by 75 keeps the two-to-one shape of the 128 by 64 picture.
      Put(cardObject.Find("Image")->Object(), {150, 0}, {150, 75});
      Put(cardObject.Find("Label")->Object(), {-35, 0}, {250, 100});
      if (auto* picture = cardObject.Find("Image")->Object().GetComponent<eng::Image>())
        look.Add(*picture, [pictures, type = w.weaponType] {
          auto& made = (*pictures)[type];
          // The lookup above inserts a null entry for a new class, so the first card to ask makes
          // the picture and later ones find it.
          if (!made) made = GunPicture(type);
          return made;
        });
    }
  }

  auto& equipTabs = Widget(screen, "EquipTabs", {0, -330}, {600, 80});
  auto* equipTabGroup = equipTabs.AddComponent<eng::ToggleGroup>();
  // These slots take the tab's object, where the weapon tabs above store the Toggle component.
  for (int l = 0; l < WeaponUI::kEquipTabs; ++l)
    ui->equipCategories[l] = &MakeToggle(equipTabs, "Equip" + std::to_string(l + 1), {-180.0f + 180.0f * l, 0},
                                         {170, 70}, kEquipTabNames[l], equipTabGroup, look);

  auto& panels = Widget(screen, "EquipPanels", {0, -440}, {1000, 110});
  // Runs over all five panels, not just the three with tabs, so the last two slots point to empty
  // panels instead of staying unset.
  for (size_t i = 0; i < kPanels.size(); ++i) {
    auto& panel = Widget(panels, "Panel" + std::to_string(i + 1), {0, 0}, {1000, 110});
    auto* itemGroup = panel.AddComponent<eng::ToggleGroup>();
    // Each panel has its own group, so a sight, a muzzle device and a grip can be on together, and
    // each can be switched off again. Suppressors and compensators share a panel and so exclude
    // each other.
    itemGroup->allowSwitchOff = true;
    for (size_t k = 0; k < kPanels[i].size(); ++k) {
      const AttachmentItem& item = kPanels[i][k];
      // Five items fill the panel: centres run from -400 to 400 and the outer edges reach 498 of
      // 500. A sixth would fall outside.
      Weapon_Card& card = MakeCard(panel, item.name, {-400.0f + 200.0f * k, 0}, {196, 100}, item.label, itemGroup,
                                   static_cast<int32_t>(item.type), std::string("equip_") + item.name, look);
      // Right of the check box: the attachment's picture (made by a window), its name under it.
      eng::Transform& itemObject = card.GetTransform();
      Put(itemObject.Find("Image")->Object(), {37, 15}, {118, 58});
      Put(itemObject.Find("Label")->Object(), {37, -30}, {124, 34});
      // The longest captions have five full-width characters, about 120 units at this size, which
      // fits the 124 wide label on one line.
      itemObject.Find("Label")->Object().GetComponent<eng::Text>()->fontSize = 24;
      // No shared map here, since each EquipType appears only once in kPanels.
      if (auto* picture = itemObject.Find("Image")->Object().GetComponent<eng::Image>())
        look.Add(*picture, [type = item.type] { return AttachmentPicture(type); });
    }
    ui->equipObjectCategories[i] = &panel;
  }

  auto& info = Widget(screen, "Info", {650, 150}, {560, 600});
  Card(info, look, {560, 600}, 24);
  ui->name_text = Label(info, "name_text", {0, 240}, {540, 80}, "").GetComponent<eng::Text>();
  ui->name_text->fontSize = 52;
  ui->name_text->color = art::kGold;
  ui->bullet_text = Label(info, "bullet_text", {0, 160}, {540, 60}, "").GetComponent<eng::Text>();
  ui->bullet_text->color = art::kMuted;
  ui->description_text = Label(info, "description_text", {0, -40}, {540, 300}, "").GetComponent<eng::Text>();
}

}  // namespace content
