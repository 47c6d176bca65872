#pragma once
// The match's safe zone and its maps, one component on the scene object "CircleManager".
// Zone: from the match start a 30 s countdown, then the circle shrinks towards its target
// (sliding its centre once its edge would cut into the target), and 60 s into the shrink it
// is set to a fixed circle and shrinks on from there. Characters outside it are hurt by
// their own motors, which ask Hurts(). Maps: the big-map arrow, the minimap's content, and
// an icon for every AI present 10 s after the start.
#include <string>
#include <vector>

#include "KitAIMotor.h"
#include "KitSeams.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "match/CircleClip.h"
#include "match/CircleData.h"

class CircleManager : public eng::Component, public kit::DamageZone, public kit::ZoneGuide {
 public:
  static eng::Ref<CircleManager> Instance;
  static constexpr const char* kObjectName = "CircleManager";
  static constexpr const char* kIconTemplate = "Prefabs/npc_icon";

  // --- zone ---
  CircleData m_circleData;
  eng::Ref<eng::Transform> m_transCircle;
  eng::Ref<CircleClip> m_circleClip_min;
  eng::Ref<CircleClip> m_circleClip_big;
  float offset_r_map = 0;
  float offset_x_map = 0, offset_y_map = 0;
  // --- maps ---
  float m_mapWidth = 1000, m_mapHeight = 1000;
  float m_xScale = 0.1f, m_yScale = 0.1f;
  float m_widthPixel = 700, m_heightPixel = 700;
  float m_widthScene = 1000, m_heightScene = 1000;
  float m_scale = 0;
  float m_totalMeter = 0;
  eng::Ref<eng::RawImage> m_imgMap;
  float m_viewWidth = 0, m_meter2Pixel = 0;
  eng::Ref<eng::Transform> m_player;
  eng::Ref<eng::Transform> m_playerArrow, m_playerArrow_big;
  eng::Ref<eng::RectTransform> m_playerArrow_rect, m_minmap;
  float offset_x = 0, offset_y = 0;
  eng::Ref<eng::Text> tip_text;
  std::vector<eng::ObjectRef> m_aiObjects, m_aiIcons;
  bool m_isMove = false;
  bool can_move = false;
  bool AIInit = false;
  float startTime = 0;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void Publish(eng::PublishedValues& out) const override;
  // AI icons on the map now.
  int IconCount() const;

  // --- zone ---
  eng::Routine WaitAndResetCircleData();
  void UpdateTransCircle();
  void SetPlayer(eng::Transform* player) { m_player = player; }
  // The damage rule: once the match has started, anything horizontally farther than the
  // zone's radius from its centre is outside. Exactly on the edge is inside.
  bool Hurts(eng::Vec3 worldPos) const override;
  // Where AI caught outside head for: the target circle, which lies inside the zone.
  eng::Vec2 SafeCentre() const override { return m_circleData.smallPos; }
  float SafeRadius() const override { return m_circleData.smallR; }
  // The countdown line for a number of seconds left.
  static std::string CountdownText(double secondsLeft);

  // --- maps ---
  void SetCursorInBigMap();
  void UpdateAIIcons();
  eng::Routine InitializeAIIcons();
  void DestroyIcon(size_t index);
  void SetMeInMini();
  eng::Vec2 PosWorld2Local(eng::Vec2 pos) const;
  eng::Vec3 GetTarget2MiniMapPoint(eng::Vec3 targetWorldPos, eng::Vec3 posPlayer) const;

 private:
  // A scene time of zero or less would make the shrink infinite: the default is used.
  void CheckTime();
  double LevelTime() const;
};
