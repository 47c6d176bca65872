/*
 * Runs the shrinking zone and draws it, the player and the AIs on the maps. OnUpdate refreshes the
 * map markers, then, once the game has started, either shows the countdown or moves the zone,
 * depending on can_move. WaitAndResetCircleData sets can_move after the countdown and later loads
 * new circles; m_isMove keeps OnUpdate from starting that routine again while it counts down.
 * Hurts tests positions against the same m_circleData that OnUpdate shrinks.
 */
#include "match/CircleManager.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/published.h"
#include "shell/DataItem.h"

eng::Ref<CircleManager> CircleManager::Instance;
static const eng::StaticReset kResetCircleManager("CircleManager", [] { CircleManager::Instance.Reset(); });

namespace {
constexpr float kDefaultTime = 10;
constexpr double kCountdown = 30, kShrinkBeforeReset = 60;
// The minimap offset and the AI icons use this factor, which equals m_scale only with the
// default map sizes.
constexpr float kMapFactor = 0.7f;
}  // namespace

void CircleManager::OnCreate() { Instance = this; }

double CircleManager::LevelTime() const { return GetEngine().TimeSinceLevelLoad(); }

std::string CircleManager::CountdownText(double secondsLeft) {
  return "距离缩圈时间：" + std::to_string(std::lround(secondsLeft)) + "秒";
}

// The time is a divisor in Speed(), so zero, negative, NaN and infinite values are replaced. The
// stored value itself is corrected, so the error is not repeated on the next frame.
void CircleManager::CheckTime() {
  if (m_circleData.time > 0 && std::isfinite(m_circleData.time)) return;
  eng::Log::Error("CircleManager: zone time " + std::to_string(m_circleData.time) +
                  " is not above zero; the default " + std::to_string(static_cast<int>(kDefaultTime)) + " s is used");
  m_circleData.time = kDefaultTime;
}

void CircleManager::OnStart() {
  CheckTime();
  m_scale = m_widthPixel / m_widthScene;
  m_totalMeter = m_mapWidth * m_xScale;
  m_viewWidth = m_imgMap->Rect()->Size().x;
  m_meter2Pixel = m_viewWidth / m_totalMeter;
  m_circleData.GetAngle();
  m_transCircle->Object().SetActive(false);
  startTime = static_cast<float>(LevelTime());
  m_circleClip_big->SetValues({0, 0}, 300000, {0, 0}, 1000);
}

void CircleManager::OnUpdate() {
  // The markers move before the game has started too, hence their place above the check.
  SetCursorInBigMap();
  UpdateAIIcons();
  if (!DataItem::Instance->isGameStart) return;
  if (!AIInit) {
    StartRoutine(InitializeAIIcons());
    AIInit = true;
  }
  if (!can_move) {
    // Counts down in a 30 s cycle: 12 s after startTime, 30 - 12 leaves 18.
    tip_text->text = CountdownText(kCountdown - std::fmod(LevelTime() - startTime, kCountdown));
    if (!m_isMove) {
      StartRoutine(WaitAndResetCircleData());
      m_isMove = true;
    }
    return;
  }
  tip_text->text.clear();
  m_transCircle->Object().SetActive(true);
  CheckTime();
  CircleData& c = m_circleData;
  // Speed is taken from the remaining gap, so the shrink slows as it goes: 300 towards 100 with
  // time 10 starts at 20 units a second and is down to 10 when the radius is 200.
  float step = c.Speed() * GetEngine().DeltaTime();
  c.bigR -= step;
  if (c.bigR > c.smallR + c.Distance()) {
    UpdateTransCircle();
  } else if (c.bigR > c.smallR) {
    // The target has reached the zone's edge, so the centre moves by as much as the radius drops.
    // With radius 110 towards 100 and centres 10 apart, a step of 2 gives 108 and 8: still
    // touching.
    c.bigPos += eng::Vec2(c.cos, c.sin) * step;
    UpdateTransCircle();
  } else {
    m_isMove = true;
    StartRoutine(WaitAndResetCircleData());
  }
  m_circleClip_big->SetClip(c.bigPos + eng::Vec2(offset_x_map, offset_y_map), offset_r_map + m_scale * c.bigR,
                            c.smallPos, m_scale * c.smallR);
}

eng::Routine CircleManager::WaitAndResetCircleData() {
  can_move = false;
  startTime = static_cast<float>(LevelTime());
  tip_text->text = CountdownText(kCountdown);
  co_await eng::WaitSeconds(kCountdown);
  m_isMove = false;
  can_move = true;
  tip_text->text.clear();
  // OnUpdate shrinks the zone during this wait, as can_move is now true.
  co_await eng::WaitSeconds(kShrinkBeforeReset);
  m_circleData.bigR = 300;
  m_circleData.bigPos = {40, 60};
  m_circleData.smallR = 100;
  m_circleData.smallPos = {50, 60};
  // The direction must follow the new target, or the centre slides the old way and the
  // target circle ends partly outside the zone.
  m_circleData.GetAngle();
  m_transCircle->Object().SetActive(true);
  UpdateTransCircle();
}

void CircleManager::UpdateTransCircle() {
  eng::Transform& t = m_transCircle.Checked();
  t.SetPosition({m_circleData.bigPos.x, 0, m_circleData.bigPos.y});
  t.SetLocalScale({2 * m_circleData.bigR, 1, 2 * m_circleData.bigR});
}

// Height is ignored, and a point exactly on the edge is unhurt: for a zone at (40, 60) with radius
// 300, x 340 and z 60 is at distance 300 and gives false.
bool CircleManager::Hurts(eng::Vec3 worldPos) const {
  DataItem* data = DataItem::Instance.Get();
  if (!data || !data->isGameStart) return false;
  eng::Vec2 d(worldPos.x - m_circleData.bigPos.x, worldPos.z - m_circleData.bigPos.y);
  return glm::length(d) > m_circleData.bigR;
}

// --- maps ---

void CircleManager::SetCursorInBigMap() {
  eng::Vec2 a = m_playerArrow_rect->AnchoredPosition();
  // The map slides against the arrow: an arrow 100 to the right moves the map 70 left of its
  // offset.
  m_minmap->SetAnchoredPosition({offset_x - a.x * kMapFactor, offset_y - a.y * kMapFactor});
  eng::Transform& player = m_player.Checked();
  eng::Vec3 p = player.Position();
  m_playerArrow_big->SetLocalPosition({p.x * m_scale, p.z * m_scale, 0});
  m_playerArrow_big->SetRotation(eng::math::Euler(0, 0, -player.EulerAngles().y));
}

// m_aiObjects and m_aiIcons are matched by index; a slot whose AI is gone loses its icon.
void CircleManager::UpdateAIIcons() {
  for (size_t i = 0; i < m_aiObjects.size(); ++i) {
    if (eng::SceneObject* ai = m_aiObjects[i].Get()) {
      // A slot whose icon could not be made is skipped, so the zone steps after this go on.
      eng::SceneObject* icon = m_aiIcons[i].Get();
      if (!icon) continue;
      eng::Vec3 q = ai->GetTransform().Position();
      icon->GetTransform().SetLocalPosition({q.x * kMapFactor, q.z * kMapFactor, 0});
    } else {
      DestroyIcon(i);
    }
  }
}

eng::Routine CircleManager::InitializeAIIcons() {
  co_await eng::WaitSeconds(10);
  eng::Engine& engine = GetEngine();
  m_aiObjects.clear();
  for (eng::SceneObject* ai : engine.FindAllWithTag("AI")) m_aiObjects.emplace_back(ai);
  // No wait falls between refilling m_aiObjects and this resize, so OnUpdate does not see lists of
  // different lengths.
  m_aiIcons.assign(m_aiObjects.size(), {});
  eng::Transform* parent = m_circleClip_big->GetTransform().Parent();
  for (size_t i = 0; i < m_aiObjects.size(); ++i) {
    eng::ObjectRef icon = engine.Instantiate(kIconTemplate, parent);
    if (!icon) {
      eng::Log::Error("CircleManager: cannot make the AI icons from \"" + std::string(kIconTemplate) + "\"");
      break;
    }
    m_aiIcons[i] = icon;
  }
}

void CircleManager::DestroyIcon(size_t index) {
  if (index >= m_aiIcons.size()) return;
  if (eng::SceneObject* icon = m_aiIcons[index].Get()) GetEngine().Destroy(*icon);
  // Clearing the slot makes the repeat calls for a gone AI do nothing.
  m_aiIcons[index].Reset();
}

void CircleManager::SetMeInMini() {
  eng::Transform& player = m_player.Checked();
  eng::Vec3 p = player.Position();
  // The window is centred on the player: halfway across the map with m_xScale 0.2, it starts at
  // 0.5 - 0.1 = 0.4.
  m_imgMap->uvRect = {p.x / m_mapWidth - m_xScale * 0.5f, p.z / m_mapHeight - m_yScale * 0.5f, m_xScale, m_yScale};
  eng::Vec3 e = m_playerArrow->EulerAngles();
  m_playerArrow->SetEulerAngles({e.x, e.y, -player.EulerAngles().y});
}

// World x 0 lands at minus half the map's pixel width, and m_widthScene / 2 at 0.
eng::Vec2 CircleManager::PosWorld2Local(eng::Vec2 pos) const {
  return {pos.x * m_scale - m_widthPixel * 0.5f, pos.y * m_scale - m_heightPixel * 0.5f};
}

eng::Vec3 CircleManager::GetTarget2MiniMapPoint(eng::Vec3 targetWorldPos, eng::Vec3 posPlayer) const {
  return {(targetWorldPos.x - posPlayer.x) * m_meter2Pixel, (targetWorldPos.z - posPlayer.z) * m_meter2Pixel, 0};
}

int CircleManager::IconCount() const {
  int n = 0;
  for (const auto& icon : m_aiIcons) n += icon ? 1 : 0;
  return n;
}

void CircleManager::Publish(eng::PublishedValues& out) const {
  out.Number("bigR", m_circleData.bigR);
  out.Number("bigX", m_circleData.bigPos.x);
  out.Number("bigZ", m_circleData.bigPos.y);
  out.Flag("can_move", can_move);
  out.Number("icons", IconCount());
  const eng::Transform* player = m_player.Get();
  out.Flag("playerOutside", player && Hurts(player->Position()));
}
