/*
 * Two components that poll a sibling component on their own object every update and copy its state
 * into text and image widgets. The hint follows the bar's width; the result card refills when the
 * evaluation counter moves, while its ribbon colour is checked each update.
 */
#include "screen_parts.h"

#include <string>

#include "KitWeapon.h"
#include "screen_art.h"
#include "shell/DataItem.h"
#include "shell/EndUI.h"
#include "tovik/Treasure.h"

namespace content {

void TreasureHint::OnUpdate() {
  auto* box = GetComponent<Treasure>();
  eng::Text* text = hint.Get();
  if (!box || !text || !box->hander) return;
  // Without the check above zero, an unset maxWidth would make an empty bar count as full (0 >=
  // 0).
  bool ready = box->maxWidth > 0 && box->hander->Rect()->Size().x >= box->maxWidth;
  const char* wanted = ready ? kReady : kFilling;
  if (text->text != wanted) text->text = wanted;
}

void ResultCard::OnUpdate() {
  auto* end = GetComponent<EndUI>();
  if (!end) return;
  // A window makes the ribbon's picture in its own time; the tint follows it.
  if (eng::Image* r = ribbon.Get()) {
    eng::Color wanted = r->picture ? tint_ : eng::Color::Clear();
    if (r->color != wanted) r->color = wanted;
  }
  // Starting from 0, the card stays unfilled until the first evaluation. The ribbon check stays
  // above this return because its picture may arrive later.
  if (end->evaluations == shown_) return;
  shown_ = end->evaluations;
  const std::string verdict = end->hint_text ? end->hint_text->text : "";
  if (end->hint_text) end->hint_text->color = end->won ? eng::Color{1, 0.95f, 0.7f, 1} : eng::Color::White();
  if (eng::Text* s = shadow.Get()) s->text = verdict;
  tint_ = end->won ? eng::Color{0.62f, 0.36f, 0.05f, 1} : eng::Color{0.5f, 0.14f, 0.13f, 1};
  if (eng::Image* r = ribbon.Get()) r->color = r->picture ? tint_ : eng::Color::Clear();
  // A win shows "#1"; a loss with ai_count 7 shows "#7".
  if (eng::Text* p = placing.Get()) p->text = "#" + std::to_string(end->won ? 1 : end->ai_count);
  if (eng::Text* k = kills.Get()) {
    // The player's weapon, also while the player is not yet out of the plane.
    eng::Transform* player = DataItem::Instance ? DataItem::Instance->player.Get() : nullptr;
    // A missing link anywhere in this chain gives "0" kills.
    eng::Transform* items = player ? player->Find("KitItemManager") : nullptr;
    auto* weapon = items ? items->Object().GetComponent<kit::KitWeapon>() : nullptr;
    k->text = std::to_string(weapon ? weapon->kills : 0);
  }
  if (eng::Text* c = coins.Get()) c->text = "+" + std::to_string(end->coinsAdded);
}

}  // namespace content
