#include "armory_guns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/modules/render.h"
#include "mesh_builder.h"
#include "screen_art.h"

namespace content {

namespace {

using V = eng::Vec3;

constexpr eng::Color kGunmetal{0.25f, 0.27f, 0.30f, 1};
constexpr eng::Color kPolymer{0.13f, 0.14f, 0.15f, 1};
constexpr eng::Color kSteel{0.45f, 0.47f, 0.50f, 1};
constexpr eng::Color kWood{0.45f, 0.29f, 0.16f, 1};
constexpr eng::Color kTan{0.56f, 0.49f, 0.36f, 1};
constexpr eng::Color kOlive{0.33f, 0.37f, 0.2f, 1};
constexpr eng::Color kLens{0.2f, 0.35f, 0.6f, 1};
constexpr eng::Color kDot{0.95f, 0.2f, 0.15f, 1};
constexpr eng::Color kPictureGrey{0.86f, 0.88f, 0.9f, 1};  // the cards' pictures
constexpr float kTau = 6.2831853f;
constexpr int kSides = 10;

// A solid of two four-cornered sections joined by four sides; each section's corners in order
// round its edge, the second's in the same order as the first's.
void Hexa(MeshBuilder& m, const std::array<V, 8>& c, eng::Color color) {
  V centre(0);
  for (const V& p : c) centre += p * 0.125f;
  auto face = [&](int a, int b, int d, int e) {
    V mid = (c[a] + c[b] + c[d] + c[e]) * 0.25f;
    m.Quad(c[a], c[b], c[d], c[e], color, mid - centre);
  };
  face(0, 1, 2, 3);
  face(4, 5, 6, 7);
  for (int i = 0; i < 4; ++i) face(i, (i + 1) % 4, (i + 1) % 4 + 4, i + 4);
}

// Sections across z: at each end a rectangle `halfX` wide from `lo` to `hi` in y.
void PrismZ(MeshBuilder& m, float z0, float lo0, float hi0, float halfX0, float z1, float lo1, float hi1, float halfX1,
            eng::Color color) {
  Hexa(m, {V(-halfX0, lo0, z0), V(halfX0, lo0, z0), V(halfX0, hi0, z0), V(-halfX0, hi0, z0), V(-halfX1, lo1, z1),
           V(halfX1, lo1, z1), V(halfX1, hi1, z1), V(-halfX1, hi1, z1)},
       color);
}

// Sections across y, from `top` (its centre) down `height`, the lower one moved `lean` along z:
// a grip or a magazine.
void PrismY(MeshBuilder& m, V top, float height, eng::Vec2 halfTop, eng::Vec2 halfBottom, float lean, eng::Color color) {
  V b = top + V(0, -height, lean);
  Hexa(m, {V(top.x - halfTop.x, top.y, top.z - halfTop.y), V(top.x + halfTop.x, top.y, top.z - halfTop.y),
           V(top.x + halfTop.x, top.y, top.z + halfTop.y), V(top.x - halfTop.x, top.y, top.z + halfTop.y),
           V(b.x - halfBottom.x, b.y, b.z - halfBottom.y), V(b.x + halfBottom.x, b.y, b.z - halfBottom.y),
           V(b.x + halfBottom.x, b.y, b.z + halfBottom.y), V(b.x - halfBottom.x, b.y, b.z + halfBottom.y)},
       color);
}

// A tube along z from z0 (radius r0) to z1 (radius r1) about (x, y), closed at both ends.
void TubeZ(MeshBuilder& m, float x, float y, float z0, float z1, float r0, float r1, eng::Color color) {
  V c0(x, y, z0), c1(x, y, z1);
  for (int i = 0; i < kSides; ++i) {
    float a0 = kTau * i / kSides, a1 = kTau * (i + 1) / kSides;
    V d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
    m.Quad(c0 + d0 * r0, c0 + d1 * r0, c1 + d1 * r1, c1 + d0 * r1, color, glm::normalize(d0 + d1));
    m.Tri(c0, c0 + d0 * r0, c0 + d1 * r0, color, {0, 0, -1});
    m.Tri(c1, c1 + d0 * r1, c1 + d1 * r1, color, {0, 0, 1});
  }
}

void Block(MeshBuilder& m, V lo, V hi, eng::Color color) { m.Box(lo, hi, color, true); }

// The pistol grip and the trigger guard in front of it, under the receiver's floor `floor`.
void GripAndGuard(MeshBuilder& m, float floor, float at, float height, eng::Color color) {
  PrismY(m, {0, floor, at}, height, {0.026f, 0.034f}, {0.024f, 0.03f}, -0.045f, color);
  float front = at + 0.1f;
  Block(m, {-0.006f, floor - 0.045f, at + 0.03f}, {0.006f, floor - 0.038f, front}, color);
  Block(m, {-0.006f, floor - 0.045f, front - 0.007f}, {0.006f, floor, front}, color);
}

std::shared_ptr<eng::Mesh> Receiver(WeaponType type, float length) {
  MeshBuilder m("GunBody");
  const float half = length * 0.5f;
  if (type == WeaponType::ThrowObject) {
    m.Lump({0, 0, 0}, {0.06f, 0.072f, 0.06f}, 10, 7, kOlive, 0.0f, 7, kOlive);
    Block(m, {-0.012f, 0.055f, -0.03f}, {0.012f, 0.085f, 0.02f}, kSteel);  // the fuse head
    PrismZ(m, 0.02f, 0.07f, 0.082f, 0.01f, 0.05f, -0.02f, -0.008f, 0.01f, kSteel);  // the lever
    TubeZ(m, 0, 0.09f, -0.045f, -0.035f, 0.018f, 0.018f, kSteel);  // the pin's ring
    return m.Done();
  }
  if (type == WeaponType::HandGun) {
    Block(m, {-0.022f, 0.0f, -half}, {0.022f, 0.05f, half}, kSteel);          // the slide
    Block(m, {-0.004f, 0.05f, half - 0.03f}, {0.004f, 0.06f, half - 0.015f}, kPolymer);  // the front sight
    Block(m, {-0.02f, -0.03f, -half + 0.02f}, {0.02f, 0.0f, half - 0.03f}, kPolymer);    // the frame
    GripAndGuard(m, -0.03f, -half + 0.08f, 0.12f, kPolymer);
    return m.Done();
  }
  const eng::Color skin = type == WeaponType::Shoot_Rifle ? kTan : kGunmetal;
  Block(m, {-0.035f, -0.045f, -half}, {0.035f, 0.055f, half}, skin);                      // the receiver
  Block(m, {-0.018f, 0.055f, -half * 0.7f}, {0.018f, 0.07f, half * 0.8f}, kPolymer);        // the rail
  Block(m, {0.035f, 0.0f, -0.02f}, {0.04f, 0.032f, 0.1f}, kPolymer);                         // the ejection port
  GripAndGuard(m, -0.045f, -half * 0.45f, 0.13f, kPolymer);
  const float magAt = half * 0.2f;
  switch (type) {
    case WeaponType::Assault_Rifle:  // a curved magazine, in two pieces
      PrismY(m, {0, -0.045f, magAt}, 0.09f, {0.02f, 0.04f}, {0.02f, 0.04f}, 0.02f, kPolymer);
      PrismY(m, {0, -0.135f, magAt + 0.02f}, 0.09f, {0.02f, 0.04f}, {0.02f, 0.038f}, 0.045f, kPolymer);
      break;
    case WeaponType::Auto_Rifle:  // a long straight one
      PrismY(m, {0, -0.045f, magAt}, 0.17f, {0.017f, 0.024f}, {0.017f, 0.024f}, 0.012f, kPolymer);
      break;
    case WeaponType::Shoot_Rifle:  // a short box
      PrismY(m, {0, -0.045f, magAt}, 0.09f, {0.02f, 0.035f}, {0.02f, 0.035f}, 0.01f, kPolymer);
      break;
    case WeaponType::Sniper_Rifle:  // a short box and the bolt's handle
      PrismY(m, {0, -0.045f, magAt}, 0.055f, {0.02f, 0.04f}, {0.02f, 0.04f}, 0, kPolymer);
      Block(m, {0.035f, 0.02f, -half * 0.3f}, {0.075f, 0.032f, -half * 0.3f + 0.012f}, kSteel);
      TubeZ(m, 0.08f, 0.026f, -half * 0.3f - 0.008f, -half * 0.3f + 0.02f, 0.012f, 0.012f, kSteel);
      break;
    default: break;  // the shotgun feeds from the tube under its barrel
  }
  return m.Done();
}

std::shared_ptr<eng::Mesh> Barrel(WeaponType type, float length) {
  if (length <= 0) return nullptr;
  MeshBuilder m("GunBarrel");
  const float half = length * 0.5f;
  const float bore = type == WeaponType::ShotGun ? 0.02f : type == WeaponType::Sniper_Rifle ? 0.015f : 0.012f;
  TubeZ(m, 0, 0, -half, half, bore, bore, kSteel);
  if (type == WeaponType::HandGun) return m.Done();
  if (type == WeaponType::ShotGun) {
    TubeZ(m, 0, -0.04f, -half, half - 0.06f, 0.016f, 0.016f, kGunmetal);  // the magazine tube
    Block(m, {-0.036f, -0.065f, -half * 0.3f}, {0.036f, 0.02f, half * 0.35f}, kWood);  // the pump
    return m.Done();
  }
  // The handguard over the barrel's back half, in line with the receiver; a front sight.
  const eng::Color guard = type == WeaponType::Sniper_Rifle ? kWood : kPolymer;
  PrismZ(m, -half, -0.07f, 0.026f, 0.036f, -half + length * 0.55f, -0.06f, 0.02f, 0.032f, guard);
  Block(m, {-0.005f, 0.0f, half - 0.05f}, {0.005f, 0.045f, half - 0.035f}, kPolymer);
  return m.Done();
}

// The stock stands behind the receiver: its part's centre is 0.15 behind the receiver's back
// and 0.02 below its middle.
std::shared_ptr<eng::Mesh> Stock(WeaponType type) {
  if (type == WeaponType::HandGun || type == WeaponType::ThrowObject) return nullptr;
  MeshBuilder m("GunStock");
  const float front = 0.15f, back = -0.15f;
  switch (type) {
    case WeaponType::Auto_Rifle:  // folding wire: two bars and a butt plate
      Block(m, {-0.012f, 0.045f, back + 0.02f}, {0.012f, 0.06f, front}, kGunmetal);
      PrismZ(m, front, -0.02f, -0.005f, 0.01f, back + 0.02f, -0.07f, -0.055f, 0.01f, kGunmetal);
      Block(m, {-0.025f, -0.085f, back}, {0.025f, 0.07f, back + 0.025f}, kPolymer);
      break;
    case WeaponType::Sniper_Rifle:
    case WeaponType::ShotGun:  // wood, deeper at the butt, a cheek rest on the sniper's
      PrismZ(m, front, -0.025f, 0.07f, 0.03f, back, -0.13f, 0.06f, 0.034f, kWood);
      if (type == WeaponType::Sniper_Rifle) PrismZ(m, 0.05f, 0.06f, 0.085f, 0.022f, back + 0.04f, 0.06f, 0.09f, 0.024f, kWood);
      Block(m, {-0.036f, -0.135f, back - 0.02f}, {0.036f, 0.065f, back}, kPolymer);
      break;
    default:  // polymer, with a butt pad
      PrismZ(m, front, -0.025f, 0.07f, 0.03f, back, -0.1f, 0.065f, 0.03f, type == WeaponType::Shoot_Rifle ? kTan : kPolymer);
      Block(m, {-0.032f, -0.105f, back - 0.02f}, {0.032f, 0.07f, back}, kPolymer);
      break;
  }
  return m.Done();
}

}  // namespace

eng::Vec2 GunProportions(WeaponType type) {
  switch (type) {
    case WeaponType::ShotGun: return {0.9f, 0.6f};
    case WeaponType::Sniper_Rifle: return {1.2f, 1.1f};
    case WeaponType::Assault_Rifle: return {1.0f, 0.6f};
    case WeaponType::HandGun: return {0.4f, 0.15f};
    case WeaponType::Shoot_Rifle: return {1.1f, 0.9f};
    case WeaponType::Auto_Rifle: return {0.8f, 0.4f};
    case WeaponType::ThrowObject: return {0.25f, 0.0f};
  }
  return {1, 0.5f};
}

GunMeshes MakeGunMeshes(WeaponType type) {
  eng::Vec2 p = GunProportions(type);
  return {Receiver(type, p.x), Barrel(type, p.y), Stock(type)};
}

AttachmentMeshes MakeAttachmentMeshes() {
  AttachmentMeshes a;
  // The sights' group stands 0.14 above the receiver's middle, 0.07 above its rail.
  const float rail = -0.07f;
  {
    MeshBuilder m("RedDot");
    Block(m, {-0.018f, rail, -0.04f}, {0.018f, rail + 0.02f, 0.04f}, kPolymer);
    Block(m, {-0.02f, rail + 0.02f, -0.005f}, {-0.013f, 0.0f, 0.01f}, kPolymer);
    Block(m, {0.013f, rail + 0.02f, -0.005f}, {0.02f, 0.0f, 0.01f}, kPolymer);
    Block(m, {-0.02f, -0.007f, -0.005f}, {0.02f, 0.0f, 0.01f}, kPolymer);
    Block(m, {-0.013f, rail + 0.02f, 0.0f}, {0.013f, -0.007f, 0.004f}, {0.55f, 0.2f, 0.25f, 1});
    Block(m, {-0.003f, -0.032f, 0.0045f}, {0.003f, -0.026f, 0.0055f}, kDot);
    a.sights[0] = m.Done();
  }
  for (int i = 1; i < 5; ++i) {
    MeshBuilder m("Scope" + std::to_string(i));
    const float half = (0.16f + 0.05f * i) * 0.5f, r = 0.017f + 0.002f * i, bell = r + 0.008f + 0.004f * i;
    TubeZ(m, 0, 0, -half * 0.6f, half * 0.55f, r, r, kPolymer);
    TubeZ(m, 0, 0, half * 0.55f, half, r, bell, kPolymer);            // the objective's bell
    TubeZ(m, 0, 0, -half, -half * 0.6f, r + 0.006f, r, kPolymer);      // the eyepiece
    TubeZ(m, 0, 0, half, half + 0.003f, bell - 0.004f, bell - 0.004f, kLens);
    Block(m, {-0.009f, r - 0.004f, -0.012f}, {0.009f, r + 0.012f, 0.012f}, kGunmetal);  // the turret
    for (float z : {-half * 0.35f, half * 0.3f}) Block(m, {-0.012f, rail, z - 0.01f}, {0.012f, -r + 0.004f, z + 0.01f}, kGunmetal);
    a.sights[i] = m.Done();
  }
  {
    MeshBuilder m("Suppressor");
    TubeZ(m, 0, 0, -0.125f, 0.125f, 0.028f, 0.028f, kPolymer);
    TubeZ(m, 0, 0, -0.13f, -0.1f, 0.03f, 0.03f, kGunmetal);
    a.suppressor = m.Done();
  }
  {
    MeshBuilder m("Compensator");
    TubeZ(m, 0, 0, -0.05f, 0.05f, 0.02f, 0.02f, kSteel);
    for (float z : {-0.02f, 0.01f}) Block(m, {-0.008f, 0.012f, z}, {0.008f, 0.022f, z + 0.018f}, kPolymer);
    a.compensator = m.Done();
  }
  {
    // The grip's group stands 0.15 under the receiver's middle, 0.105 under its floor.
    MeshBuilder m("Foregrip");
    Block(m, {-0.02f, 0.09f, -0.03f}, {0.02f, 0.105f, 0.03f}, kGunmetal);
    PrismY(m, {0, 0.09f, 0}, 0.12f, {0.017f, 0.02f}, {0.015f, 0.018f}, 0.012f, kPolymer);
    a.grip = m.Done();
  }
  return a;
}

std::shared_ptr<eng::Sprite> GunPicture(WeaponType type) {
  // The side view as convex four-cornered shapes in metres: x along the gun (the muzzle to
  // the right, the receiver's middle at 0), y up; the same parts as the meshes.
  std::vector<art::Facet> shapes;
  auto box = [&](float x0, float y0, float x1, float y1) {
    shapes.push_back({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, kPictureGrey});
  };
  auto lean = [&](float x, float top, float height, float half, float shift) {
    shapes.push_back({{{x - half, top}, {x + half, top}, {x + half + shift, top - height}, {x - half + shift, top - height}},
                      kPictureGrey});
  };
  const eng::Vec2 p = GunProportions(type);
  const float half = p.x * 0.5f;
  if (type == WeaponType::ThrowObject) {
    for (int i = 0; i < 8; ++i) {  // the body as an octagon of two halves, the fuse and lever
      float a0 = kTau * i / 8, a1 = kTau * (i + 1) / 8;
      shapes.push_back({{{0, 0}, {std::cos(a0) * 0.07f, std::sin(a0) * 0.075f}, {std::cos(a1) * 0.07f, std::sin(a1) * 0.075f}, {0, 0}},
                        kPictureGrey});
    }
    box(-0.015f, 0.06f, 0.015f, 0.09f);
    shapes.push_back({{{0.01f, 0.085f}, {0.02f, 0.08f}, {0.06f, -0.02f}, {0.05f, -0.02f}}, kPictureGrey});
  } else {
    if (type == WeaponType::HandGun) {
      box(-half, 0, half, 0.05f);
      box(-half + 0.02f, -0.03f, half - 0.03f, 0);
      lean(-half + 0.08f, -0.03f, 0.12f, 0.034f, -0.045f);
    } else {
      box(-half, -0.045f, half, 0.055f);
      box(-half * 0.7f, 0.055f, half * 0.8f, 0.07f);
      lean(-half * 0.45f, -0.045f, 0.13f, 0.034f, -0.045f);
      float magAt = half * 0.2f;
      switch (type) {
        case WeaponType::Assault_Rifle:
          lean(magAt, -0.045f, 0.09f, 0.04f, 0.02f);
          lean(magAt + 0.02f, -0.135f, 0.09f, 0.04f, 0.045f);
          break;
        case WeaponType::Auto_Rifle: lean(magAt, -0.045f, 0.17f, 0.024f, 0.012f); break;
        case WeaponType::Shoot_Rifle: lean(magAt, -0.045f, 0.09f, 0.035f, 0.01f); break;
        case WeaponType::Sniper_Rifle: lean(magAt, -0.045f, 0.055f, 0.04f, 0); break;
        default: break;
      }
      // The stock behind the receiver.
      shapes.push_back({{{-half, -0.045f}, {-half, 0.05f}, {-half - 0.32f, 0.045f}, {-half - 0.32f, -0.12f}}, kPictureGrey});
    }
    // The barrel (with the shotgun's tube under it) and the handguard.
    const float bore = type == WeaponType::ShotGun ? 0.02f : type == WeaponType::Sniper_Rifle ? 0.015f : 0.012f;
    box(half, 0.03f - bore, half + p.y, 0.03f + bore);
    if (type == WeaponType::ShotGun) box(half + p.y * 0.2f, -0.035f, half + p.y * 0.65f, 0.05f);
    else if (type != WeaponType::HandGun) box(half, -0.04f, half + p.y * 0.55f, 0.056f);
  }
  return art::Silhouette(shapes, 128, 64, "GunPicture");
}

std::shared_ptr<eng::Sprite> AttachmentPicture(EquipType type) {
  // The side view in centimetres, the muzzle end to the right, y up.
  std::vector<art::Facet> f;
  auto box = [&](float x0, float y0, float x1, float y1, eng::Color c = kPictureGrey) {
    f.push_back({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c});
  };
  // A piece narrowing from half-height h0 at x0 to h1 at x1 about the height y.
  auto taper = [&](float x0, float h0, float x1, float h1, float y = 0, eng::Color c = kPictureGrey) {
    f.push_back({{{x0, y - h0}, {x1, y - h1}, {x1, y + h1}, {x0, y + h0}}, c});
  };
  const eng::Color shade{0.55f, 0.58f, 0.62f, 1}, port{0.16f, 0.17f, 0.19f, 1};
  const int kind = static_cast<int>(type);
  switch (type) {
    case EquipType::sight_2x:  // a red dot: base, hooded housing, the lens with its dot
      box(-3.2f, -2.6f, 3.2f, -1.6f, shade);
      f.push_back({{{-2.6f, -1.6f}, {2.8f, -1.6f}, {2.2f, 2.2f}, {-2.0f, 1.6f}}, kPictureGrey});
      box(-1.3f, -0.9f, 1.5f, 1.1f, kLens);
      box(-0.3f, -0.1f, 0.3f, 0.5f, kDot);
      break;
    case EquipType::sight_3x:
    case EquipType::sight_4x:
    case EquipType::sight_6x:
    case EquipType::sight_8x: {
      // A scope: longer, with a wider objective bell, the more it magnifies.
      const float step = static_cast<float>(kind - static_cast<int>(EquipType::sight_3x));
      const float half = 6 + 1.6f * step, bell = 1.5f + 0.3f * step;
      box(-half * 0.7f, -3.4f, half * 0.7f, -2.8f, shade);              // the rail clamp
      for (float at : {-half * 0.4f, half * 0.35f}) box(at - 0.7f, -2.8f, at + 0.7f, -0.8f, shade);  // rings
      box(-half + 2.4f, -0.9f, half - 3.2f, 0.9f);                        // the tube
      taper(-half, 1.3f, -half + 2.4f, 0.9f);                             // the eyepiece
      taper(half - 3.2f, 0.9f, half - 0.6f, bell);                        // the objective bell
      box(half - 0.6f, -bell, half, bell, kLens);
      box(-1.0f, 0.9f, 1.0f, 2.1f, shade);                                // the turret
      break;
    }
    case EquipType::xiaoyin_1:
    case EquipType::xiaoyin_2: {
      // A suppressor: the thread collar, a long can with chamfered ends and bands; the heavy
      // one longer and thicker.
      const bool heavy = type == EquipType::xiaoyin_2;
      const float half = heavy ? 9 : 7, r = heavy ? 1.6f : 1.2f;
      box(-half - 1.2f, -0.6f, -half, 0.6f, shade);
      taper(-half, r * 0.75f, -half + 0.8f, r);
      box(-half + 0.8f, -r, half - 0.8f, r);
      taper(half - 0.8f, r, half, r * 0.7f);
      for (float at : {-half * 0.5f, 0.0f, half * 0.5f}) box(at - 0.25f, -r, at + 0.25f, r, shade);
      break;
    }
    case EquipType::buchang_1:
    case EquipType::buchang_2:
    case EquipType::buchang_3: {
      // A compensator: a short body with ports cut in it; the brake with baffles standing
      // proud, the heavy one longer with more ports.
      const int ports = type == EquipType::buchang_3 ? 4 : 3;
      const float half = type == EquipType::buchang_3 ? 4.2f : 3.0f, r = type == EquipType::buchang_1 ? 0.9f : 1.1f;
      box(-half - 1.0f, -0.55f, -half, 0.55f, shade);
      box(-half, -r, half, r);
      const float pitch = 2 * half / (ports + 1);
      for (int i = 1; i <= ports; ++i) {
        const float at = -half + pitch * i;
        if (type == EquipType::buchang_2) box(at - 0.35f, -r * 1.5f, at + 0.35f, r * 1.5f, shade);
        box(at - 0.3f, r * 0.15f, at + 0.3f, r * 0.8f, port);
      }
      taper(half, r, half + 0.5f, r * 0.8f);
      break;
    }
    case EquipType::woba:  // a vertical grip: the rail clamp, the post with its finger ridges, the cap
      box(-3.0f, 0.0f, 3.0f, 1.3f, shade);
      f.push_back({{{-1.2f, 0.0f}, {1.3f, 0.0f}, {1.8f, -7.0f}, {-0.6f, -7.0f}}, kPictureGrey});
      for (int i = 0; i < 3; ++i) {
        const float y = -1.8f - 1.6f * i, lean = -y / 7 * 0.55f;
        box(-1.3f + lean, y - 0.3f, -0.7f + lean, y + 0.3f, shade);
      }
      box(-1.0f, -7.8f, 2.2f, -7.0f, shade);
      break;
  }
  return art::Silhouette(f, 128, 64, "AttachmentPicture");
}

void GunLooks::OnCreate() {
  radius = std::numeric_limits<float>::max() / 4;
  cullDistance = std::numeric_limits<float>::max() / 4;
}

void GunLooks::Add(eng::SceneObject& model, WeaponType type) { models_.push_back({eng::Ref<eng::SceneObject>(&model), type}); }

void GunLooks::Pose(const eng::PoseContext&) {
  if (dressed_) return;
  dressed_ = true;
  SetEnabled(false);  // once is enough
  std::map<WeaponType, GunMeshes> byType;
  const AttachmentMeshes parts = MakeAttachmentMeshes();
  auto dress = [](eng::Transform* part, const std::shared_ptr<eng::Mesh>& mesh) {
    if (!part || !mesh) return;
    auto* r = part->Object().GetComponent<eng::MeshRenderer>();
    if (!r) return;
    r->mesh = mesh;
    r->color = eng::Color::White();
    part->SetLocalScale(V(1));
  };
  static constexpr std::array<const char*, 5> kSights = {"Sight2x", "Sight3x", "Sight4x", "Sight6x", "Sight8x"};
  for (const Entry& e : models_) {
    eng::SceneObject* model = e.model.Get();
    if (!model) continue;
    auto it = byType.find(e.type);
    if (it == byType.end()) it = byType.emplace(e.type, MakeGunMeshes(e.type)).first;
    eng::Transform& t = model->GetTransform();
    dress(t.Find("Body"), it->second.body);
    dress(t.Find("Barrel"), it->second.barrel);
    dress(t.Find("Stock"), it->second.stock);
    for (size_t i = 0; i < kSights.size(); ++i) dress(t.Find(std::string("01miaozhun/") + kSights[i]), parts.sights[i]);
    dress(t.Find("02xiaoying/Suppressor"), parts.suppressor);
    dress(t.Find("03buchang/Compensator"), parts.compensator);
    dress(t.Find("04Grip1/Grip"), parts.grip);
  }
}

}  // namespace content
