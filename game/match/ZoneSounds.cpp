/*
 * Watches the CircleManager on the same object and plays a sound when its state changes: the start
 * of movement, or a new countdown text.
 */
#include "match/ZoneSounds.h"

#include <cctype>

#include "match/CircleManager.h"
#include "shell/DataItem.h"

void ZoneSounds::OnUpdate() {
  if (!eng::AudioSystem::Of(GetEngine()).heard) return;
  auto* zone = GetComponent<CircleManager>();
  if (!zone || !DataItem::Instance || !DataItem::Instance->isGameStart) return;
  // The previous frame's value limits the warning to one per shrink.
  if (zone->can_move && !wasMoving_) eng::PlayOneShotOn(*this, warningSound);
  wasMoving_ = zone->can_move;
  if (zone->can_move || !zone->tip_text) return;
  // The countdown's text changes once a second; its number is the seconds left.
  const std::string& text = zone->tip_text->text;
  if (text == lastText_) return;
  lastText_ = text;
  int left = -1;
  // Reads the number at the first digit, whatever words precede it; a text without digits leaves
  // -1 and stays silent.
  for (size_t i = 0; i < text.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      left = std::atoi(text.c_str() + i);
      break;
    }
  if (left >= 0 && left <= tickFrom) eng::PlayOneShotOn(*this, tickSound);
}
