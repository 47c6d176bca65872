/*
 * Hit and damage events only start countdowns or add a notice; OnUpdate runs the countdowns down
 * and sets the widgets from what is left. OnStart subscribes just once, so the weapon and player
 * must be set before it runs. Notices work differently: each keeps the game time it was added, and
 * UpdateFeed derives its age and fade from that. Missing widgets are skipped, so the timers and
 * published values work without them.
 */
#include "match/CombatFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/published.h"

namespace {

void SetAlpha(eng::SceneObject& o, float alpha) {
  if (auto* g = o.GetComponent<eng::Graphic>()) g->color.a = alpha;
}

// Shows the object while `left` seconds remain, fading over the last half of `length`.
void ShowFor(eng::ObjectRef& ref, float left, float length, float alpha) {
  eng::SceneObject* o = ref.Get();
  if (!o) return;
  bool on = left > 0;
  if (o->ActiveSelf() != on) o->SetActive(on);
  // With a length of 0.25 s, full alpha holds until 0.125 s remain; at 0.0625 s it is halved.
  if (on) SetAlpha(*o, alpha * std::min(1.0f, left / (length * 0.5f)));
}

}  // namespace

std::string CombatFeedback::KillNotice(const kit::KitCharacter& killed) { return "你击败了 " + killed.ShownName(); }

eng::Vec2 CombatFeedback::RingPosition(eng::Vec3 eye, eng::Vec3 forward, eng::Vec3 source, float radius) {
  eng::Vec2 ahead(forward.x, forward.z), to(source.x - eye.x, source.z - eye.z);
  // Height is ignored. A view straight up or down, or a source right overhead, has no ground
  // direction, and normalising it would divide by zero, so the mark goes to the top.
  if (glm::length(ahead) < 1e-4f || glm::length(to) < 1e-4f) return {0, radius};
  ahead = glm::normalize(ahead);
  eng::Vec2 right(ahead.y, -ahead.x);  // the view's right on the ground (y up, x right, z ahead)
  // The angle runs clockwise from ahead: looking along +z with the source at +x, right is (1, 0),
  // so the angle is 90 degrees and the mark lands at (radius, 0).
  float angle = std::atan2(glm::dot(to, right), glm::dot(to, ahead));
  return {std::sin(angle) * radius, std::cos(angle) * radius};
}

std::vector<std::string> CombatFeedback::Notices() const {
  std::vector<std::string> out;
  for (const Notice& n : notices_) out.push_back(n.text);
  return out;
}

void CombatFeedback::OnStart() {
  // The callbacks hold a handle and do nothing once the component is gone.
  eng::Ref<CombatFeedback> self(this);
  if (kit::KitWeapon* w = weapon.Get()) {
    w->onHitCharacter.Subscribe({this, "OnHit"}, [self](kit::KitCharacter& target, bool killed) {
      if (auto* f = self.Get()) f->OnHit(target, killed);
    });
    // Remembered apart from the public field, so that Unsubscribe reaches this same weapon even if
    // the field is changed later.
    subscribedWeapon_ = w;
    shotsSeen_ = w->shots;
  }
  if (kit::KitMotor* p = player.Get()) {
    p->onReceiveDamage.Subscribe({this, "OnDamage"}, [self](const kit::KitDamage& d) {
      if (auto* f = self.Get()) f->OnDamage(d);
    });
    subscribedPlayer_ = p;
  }
  ShowFor(hitMarker, 0, 1, 1);
  ShowFor(killMarker, 0, 1, 1);
  if (auto* i = damageIndicator.Get()) i->Object().SetActive(false);
  UpdateFeed();
}

void CombatFeedback::Unsubscribe() {
  if (auto* w = subscribedWeapon_.Get()) w->onHitCharacter.UnsubscribeOwner(this);
  if (auto* p = subscribedPlayer_.Get()) p->onReceiveDamage.UnsubscribeOwner(this);
}

void CombatFeedback::OnDestroy() { Unsubscribe(); }

void CombatFeedback::OnHit(kit::KitCharacter& target, bool killed) {
  if (killed) {
    killLeft_ = kKillMarkerSeconds;
    // A kill ends a hit marker still showing, so the larger marker stands alone.
    hitLeft_ = 0;
    notices_.push_front({KillNotice(target), GetEngine().Time()});
    if (notices_.size() > kFeedLines) notices_.pop_back();
    UpdateFeed();
  } else {
    hitLeft_ = kHitMarkerSeconds;
  }
}

void CombatFeedback::OnDamage(const kit::KitDamage& damage) {
  // Only damage from someone has a direction (the zone's has none).
  eng::SceneObject* from = damage.sender.Get();
  if (!from || damage.damageValue <= 0 || (player && from == &player->Object())) return;
  // The position is kept beside the handle so the mark can still point there after the sender is
  // gone.
  damageSource_ = from;
  damageFrom_ = from->GetTransform().Position();
  indicatorLeft_ = kIndicatorSeconds;
}

void CombatFeedback::OnUpdate() {
  float dt = GetEngine().DeltaTime();
  hitLeft_ = std::max(0.0f, hitLeft_ - dt);
  killLeft_ = std::max(0.0f, killLeft_ - dt);
  UpdateCrosshairShown();
  UpdateCrosshair(dt);
  ShowFor(hitMarker, hitLeft_, kHitMarkerSeconds, 0.95f);
  ShowFor(killMarker, killLeft_, kKillMarkerSeconds, 0.95f);
  UpdateIndicator(dt);
  // The call that drops the last notice also clears its line, so an empty feed needs no further
  // calls.
  if (!notices_.empty()) UpdateFeed();
}

void CombatFeedback::UpdateCrosshairShown() {
  eng::SceneObject* c = crosshair.Get();
  if (!c) return;
  bool show = (!shownWith || shownWith->ActiveInHierarchy()) && !(hiddenBy && hiddenBy->ActiveInHierarchy());
  if (c->ActiveSelf() != show) c->SetActive(show);
}

void CombatFeedback::UpdateCrosshair(float dt) {
  if (kit::KitWeapon* w = weapon.Get()) {
    // Each shot since the last frame opens the gap; it closes again at a steady rate.
    if (w->shots > shotsSeen_) bloom_ += kBloomPerShot * static_cast<float>(w->shots - shotsSeen_);
    // Taken even when the counter has dropped, so counting goes on from the lower value.
    shotsSeen_ = w->shots;
  }
  // One shot's 6 units close in 0.3 s, a full 30 in 1.5 s.
  bloom_ = std::clamp(bloom_ - kBloomDecay * dt, 0.0f, kMaxBloom);
  float speed = player ? player->HorizontalSpeed() : 0;
  // A non-finite speed counts as standing still, since clamp would let NaN through. The widest gap
  // is 10 + 24 + 30 = 64.
  gap_ = kBaseGap + kGapPerSpeed * std::clamp(std::isfinite(speed) ? speed : 0.0f, 0.0f, 8.0f) + bloom_;
  const eng::Vec2 along[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  for (size_t i = 0; i < crosshairBars.size() && i < 4; ++i)
    if (eng::RectTransform* bar = crosshairBars[i].Get()) bar->SetAnchoredPosition(along[i] * (gap_ + barLength / 2));
}

void CombatFeedback::UpdateIndicator(float dt) {
  eng::RectTransform* mark = damageIndicator.Get();
  // Runs down even without a mark, because Publish reports it.
  indicatorLeft_ = std::max(0.0f, indicatorLeft_ - dt);
  if (!mark) return;
  bool on = indicatorLeft_ > 0 && player;
  if (mark->Object().ActiveSelf() != on) mark->Object().SetActive(on);
  if (!on) return;
  // It follows the one who hurt the player while that one is there.
  if (eng::SceneObject* s = damageSource_.Get()) damageFrom_ = s->GetTransform().Position();
  eng::Transform* view = viewCamera.Get();
  eng::Vec3 eye = view ? view->Position() : player->GetTransform().Position();
  eng::Vec3 forward = view ? view->Forward() : player->GetTransform().Forward();
  mark->SetAnchoredPosition(RingPosition(eye, forward, damageFrom_, kIndicatorRadius));
  SetAlpha(mark->Object(), 0.9f * std::min(1.0f, indicatorLeft_ / (kIndicatorSeconds * 0.5f)));
}

void CombatFeedback::UpdateFeed() {
  // The oldest notice is at the back, so the loop can stop at the first one younger than 4.5 s.
  double now = GetEngine().Time();
  while (!notices_.empty() && now - notices_.back().at >= kNoticeSeconds + kNoticeFade) notices_.pop_back();
  for (size_t i = 0; i < feedLines.size(); ++i) {
    eng::Text* line = feedLines[i].Get();
    if (!line) continue;
    auto* bar = line->Object().GetComponent<eng::Image>();  // behind the line, when it has one
    if (i < notices_.size()) {
      float age = static_cast<float>(now - notices_[i].at);
      line->text = notices_[i].text;
      // At an age of 4.25 s this gives 0.25 / 0.5 = 0.5, and the bar gets 0.275.
      line->color.a = std::clamp((kNoticeSeconds + kNoticeFade - age) / kNoticeFade, 0.0f, 1.0f);
      if (bar) bar->color.a = 0.55f * line->color.a;
    } else if (!line->text.empty()) {
      line->text.clear();
      if (bar) bar->color.a = 0;
    }
  }
}

void CombatFeedback::Publish(eng::PublishedValues& out) const {
  out.Number("crosshairGap", gap_);
  out.Flag("hitMarker", hitLeft_ > 0);
  out.Flag("killMarker", killLeft_ > 0);
  out.Flag("damageIndicator", indicatorLeft_ > 0);
}
