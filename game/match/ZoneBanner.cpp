/*
 * Chooses one of three states each frame and redraws the bar, icon and notice only when the state
 * changes. The countdown's text is asked first and the zone's movement second, so any text left in
 * the countdown wins over the shrinking notice.
 */
#include "match/ZoneBanner.h"

#include "engine/published.h"
#include "match/CircleManager.h"
#include "shell/DataItem.h"

void ZoneBanner::OnUpdate() {
  Show now = Show::None;
  eng::Text* text = countdown.Get();
  if (text && !text->text.empty()) {
    now = Show::Countdown;
  } else if (CircleManager* zone = CircleManager::Instance.Get()) {
    DataItem* data = DataItem::Instance.Get();
    if (data && data->isGameStart && !data->isGameOver && zone->can_move) now = Show::Shrinking;
  }
  if (now == showing_) return;
  showing_ = now;
  if (auto* b = bar.Get()) {
    b->color = now == Show::Shrinking ? dangerColor : barColor;
    // The bar is hidden by its alpha alone, while the icon's object is switched off.
    if (now == Show::None) b->color.a = 0;
  }
  if (auto* i = icon.Get()) {
    i->Object().SetActive(now != Show::None);
    i->icon = now == Show::Shrinking ? warningIcon : timerIcon;
    i->text = now == Show::Shrinking ? "!" : "";
  }
  if (auto* n = notice.Get()) n->text = now == Show::Shrinking ? kShrinking : "";
}

void ZoneBanner::Publish(eng::PublishedValues& out) const { out.Number("banner", static_cast<double>(showing_)); }
