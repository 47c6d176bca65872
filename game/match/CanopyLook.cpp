/*
 * Builds and animates a canopy of box cells and line cords. OnEnable stamps the opening time; Pose
 * turns the time since then into an open fraction that scales the arc, the cell sizes, the sway
 * and the reach of the cords. Build makes the objects on the first Pose, and later poses move the
 * same ones.
 */
#include "match/CanopyLook.h"

#include <algorithm>
#include <cmath>

#include "KitCharacter.h"
#include "engine/engine.h"

namespace {

constexpr float kArcRadius = 4.6f;
constexpr float kCellDegrees = 11;  // between neighbouring cells' centres, taut

// Eases in and out: 0.25 gives 0.0625 * 2.5, about 0.16.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

void CanopyLook::OnCreate() {
  radius = 7;
  centre = eng::Vec3(0);
  fullDistance = 150;
}

// Enabling again replays the opening with the cells already built.
void CanopyLook::OnEnable() { openedAt_ = GetEngine().Time(); }

float CanopyLook::Opened(double time) const { return Smooth(static_cast<float>(time - openedAt_) / kOpenSeconds); }

void CanopyLook::Build() {
  built_ = true;
  eng::Engine& e = GetEngine();
  const eng::Color colours[2] = {{0.878f, 0.537f, 0.169f, 1}, {0.95f, 0.91f, 0.82f, 1}};
  for (int i = 0; i < kCells; ++i) {
    auto& cell = e.CreateObject("CanopyCell" + std::to_string(i), &GetTransform());
    auto* mesh = cell.AddComponent<eng::MeshRenderer>();
    mesh->shape = eng::PrimitiveShape::Box;
    mesh->color = colours[i % 2];
    cells_.push_back(&cell.GetTransform());
  }
  // The five even-numbered cells get two cords apiece, ten in all; Pose walks cords_ in this same
  // order.
  for (int i = 0; i < kCells; i += 2)
    for (int edge = 0; edge < 2; ++edge) {
      auto& cord = e.CreateObject("Cord", &GetTransform());
      auto* line = cord.AddComponent<eng::LineRenderer>();
      line->startWidth = line->endWidth = 0.06f;
      line->startColor = line->endColor = {0.2f, 0.2f, 0.22f, 1};
      line->SetPositionCount(2);
      cords_.push_back(line);
    }
}

void CanopyLook::Pose(const eng::PoseContext& context) {
  if (!built_) Build();
  float open = Opened(context.time);
  float t = static_cast<float>(context.time);
  // Folded it sits low over the harness; it rises and spreads as the cells fill.
  float sway = std::sin(t * 1.3f) * 3 * open;
  eng::Quat swing = eng::math::Euler(std::sin(t * 0.9f) * 2 * open, 0, sway);
  float rise = (1 - open) * -2.2f;
  for (int i = 0; i < kCells; ++i) {
    eng::Transform* cell = cells_[static_cast<size_t>(i)].Get();
    if (!cell) continue;
    // The middle cell, 4, sits at 0 degrees; when taut, cell 0 is at -4 * 11 = -44 and cell 8 at
    // 44.
    float degrees = (i - (kCells - 1) / 2.0f) * kCellDegrees * open;
    float a = degrees * eng::math::kDeg2Rad;
    // The arc's top is the origin, so the outer cells hang lower: at 44 degrees, about 1.3 below
    // the middle one.
    eng::Vec3 at(kArcRadius * std::sin(a), kArcRadius * (std::cos(a) - 1) + rise, 0);
    // Billowing while it fills: thicker and shorter, then thin and long.
    float billow = std::sin(std::min(open, 1.0f) * 3.14159265f);
    // Side by side without overlapping (overlapping faces flicker); the bundle is one cell.
    float spacing = kArcRadius * kCellDegrees * eng::math::kDeg2Rad * open;
    float width = i == kCells / 2 ? std::max(spacing, 0.6f) : spacing * 0.98f;
    float thick = 0.3f + 0.5f * billow + (i == kCells / 2 ? 0.04f : 0.0f);
    cell->SetLocalScale({std::max(width, 0.01f), thick, 0.8f + 2.2f * open});
    cell->SetLocalPosition(swing * at);
    cell->SetLocalRotation(swing * eng::math::Euler(0, 0, -degrees));
  }
  // Cords from the cells' lower front and back edges to the character's hands.
  auto* character = GetComponentInParent<kit::KitCharacter>();
  if (!character) return;
  eng::Transform& body = character->GetTransform();
  size_t c = 0;
  for (int i = 0; i < kCells; i += 2)
    for (int edge = 0; edge < 2; ++edge, ++c) {
      eng::LineRenderer* line = c < cords_.size() ? cords_[c].Get() : nullptr;
      eng::Transform* cell = cells_[static_cast<size_t>(i)].Get();
      if (!line || !cell) continue;
      // The point is in the cell's own space, so the scale, position and rotation set above must
      // already be in place.
      eng::Vec3 under = cell->TransformPoint({0, -0.5f, edge == 0 ? 0.45f : -0.45f});
      // Cells on the negative x side tie to the hand on that side, and likewise for positive x;
      // the middle cell sends one cord to each hand.
      float side = i < kCells / 2 ? -1.0f : i > kCells / 2 ? 1.0f : (edge == 0 ? -1.0f : 1.0f);
      eng::Vec3 hand = body.TransformPoint({0.22f * side, 1.84f, 0.05f});
      line->SetPosition(0, under);
      // At open 0 both ends meet at the cell; the far end reaches the hand when taut.
      line->SetPosition(1, glm::mix(under, hand, open));
    }
}
