/*
 * Refreshes the match's part of the display from two sources: the player's motor gives height and
 * health, DataItem gives the counts and the match's phase. One UpdateExtra call runs the three
 * refreshes, which write straight into the scene's texts and objects and only read the motor. A
 * death goes the other way, from the display to DataItem.
 */
#include "match/MatchHUD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "KitMotor.h"
#include "shell/DataItem.h"

namespace {
std::string Whole(float v) { return std::to_string(std::lround(v)); }
}  // namespace

void MatchHUD::UpdateExtra(kit::KitMotor& motor) {
  UpdateText();
  UpdateHeightCursor(motor);
  UpdateHealth(motor);
}

// A non-finite share gives 0, since clamp would let a NaN through into pow. The power of 1.5 keeps
// light wounds faint: half health gives 0.85 * 0.5^1.5, about 0.30, and no health gives 0.85, the
// highest result.
float MatchHUD::VignetteStrength(float share) {
  if (!std::isfinite(share)) return 0;
  float lost = 1 - std::clamp(share, 0.0f, 1.0f);
  return 0.85f * std::pow(lost, 1.5f);
}

void MatchHUD::UpdateHealth(kit::KitMotor& motor) {
  // Without a positive maximum the player counts as unhurt, which avoids the division and leaves
  // the vignette at 0.
  float share = motor.maxHealth > 0 ? motor.currentHealth / motor.maxHealth : 1;
  flashFloor = VignetteStrength(share);
  bool barShown = healthSlider && healthSlider->Object().ActiveInHierarchy();
  if (auto* icon = health_icon.Get(); icon && icon->ActiveSelf() != barShown) icon->SetActive(barShown);
  if (auto* t = healthValue_text.Get()) {
    if (t->Object().ActiveSelf() != barShown) t->Object().SetActive(barShown);
    // Whole points, rounded up so a scratch still reads 1 and not a dead 0.
    long shown = std::isfinite(motor.currentHealth) ? std::lround(std::ceil(std::max(0.0f, motor.currentHealth))) : 0;
    std::string text = std::to_string(shown);
    if (t->text != text) t->text = std::move(text);
  }
}

void MatchHUD::UpdateText() {
  DataItem& data = DataItem::Instance.Checked();
  if (data.isGameStart) {
    still_obejct->SetActive(true);
    kill_obejct->SetActive(true);
    if (auto* t = stillCount_text.Get()) {
      stillCount = static_cast<float>(data.ai_count);
      t->text = std::to_string(data.ai_count);  // a float holds no 2147483647
    }
    // From the count itself, so it is right also without the remaining-count text. A count
    // a host message drove past the participants (down to the 32-bit limit) shows 0 to all.
    if (auto* t = killedCount_text.Get()) {
      killedCount = static_cast<float>(
          std::clamp<int64_t>(int64_t{data.participants} - data.ai_count, 0, std::max(data.participants, 0)));
      t->text = Whole(killedCount);
    }
  }
  // Tested after the start branch, so with both flags set the counters end up hidden.
  if (data.isGameOver) {
    still_obejct->SetActive(false);
    kill_obejct->SetActive(false);
  }
}

// The marker's travel is 240 over the lowest 200 units: 100 gives 19, 200 and above give 139, and
// 0 or less gives -101.
float MatchHUD::CursorY(float h) { return h >= 0 ? std::min(h / 200, 1.0f) * 240 - 101 : -101; }

void MatchHUD::UpdateHeightCursor(kit::KitMotor& motor) {
  if (motor.isFreefall || motor.isParachute) {
    height_object->SetActive(true);
    eng::Transform& cursor = height_cursor->GetTransform();
    eng::Vec3 p = cursor.LocalPosition();
    cursor.SetLocalPosition({p.x, CursorY(motor.groundDistance), p.z});
  } else {
    height_object->SetActive(false);
  }
}

void MatchHUD::OnDead() {
  kit::KitHUD::OnDead();
  DataItem::Instance->PlayerDied();
}
