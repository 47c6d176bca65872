/*
 * Models the trees, rocks, plants and buildings from a few simple solids, at scale 1 and standing
 * on y = 0. A kind's function adds its near mesh to a MeshBuilder, takes it with Done, then fills
 * the same builder again for the far mesh, so the two must not be mixed before Done. TrunkSize,
 * RockRadii and DoorOf hold sizes that the colliders read too. MakeSceneryMeshes runs the lot and
 * stores the results by kind number, which is how they are looked up later.
 */
#include "scenery_meshes.h"

#include <cmath>

#include "mesh_builder.h"

namespace content {

namespace {

using V = eng::Vec3;
constexpr float kTau = 6.2831853f;

// Red is the top byte: 0x6B4A30 gives 107, 74 and 48, or about 0.42, 0.29 and 0.19, with alpha 1.
eng::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

const eng::Color kBark = Hex(0x6B4A30), kPineLeaf = Hex(0x2F5A32), kPineLeafLight = Hex(0x3B6B3A),
                 kOakLeaf = Hex(0x4E7A2E), kOakLeafDark = Hex(0x3E6426), kBirchBark = Hex(0xD9D4C7),
                 kBirchLeaf = Hex(0x7FA548), kPalmBark = Hex(0x8B7355), kPalmLeaf = Hex(0x5E9A3A),
                 kStone = Hex(0x7B7468), kStoneDark = Hex(0x645E55), kBush = Hex(0x4F7F35), kTuft = Hex(0x6E9A45),
                 kTuftDry = Hex(0x9C9A55), kGlass = Hex(0x2B3A44), kFrame = Hex(0xEDE7DA), kFloor = Hex(0x7C5E42),
                 kWood = Hex(0x7A5A3C), kWoodDark = Hex(0x5C4330), kStoneWall = Hex(0x8E8A80), kStoneCap = Hex(0x77736B);

// --- trees ---

KindMeshes Pine() {
  KindMeshes k;
  MeshBuilder b("Pine");
  b.Frustum({0, 0, 0}, 2.4f, 0.3f, 0.2f, 6, kBark);
  b.Frustum({0, 1.6f, 0}, 3.4f, 2.3f, 0, 7, kPineLeaf);
  b.Frustum({0, 3.6f, 0}, 3.0f, 1.8f, 0, 7, kPineLeafLight, 0.4f);
  b.Frustum({0, 5.4f, 0}, 3.2f, 1.2f, 0, 6, kPineLeaf, 0.2f);
  k.near = b.Done();
  b.Frustum({0, 0, 0}, 2.0f, 0.3f, 0.2f, 4, kBark);
  // One cone replaces the three. It ends at 1.5 + 7.1 = 8.6, the same height as the near tree's
  // top cone (5.4 + 3.2) and the billboard, so the tree does not change height when the level
  // switches.
  b.Frustum({0, 1.5f, 0}, 7.1f, 2.3f, 0, 5, kPineLeaf);
  k.far = b.Done();
  k.billboard = kPineLeaf;
  k.billboardSize = {4.4f, 8.6f};
  return k;
}

KindMeshes Oak() {
  KindMeshes k;
  MeshBuilder b("Oak");
  b.Frustum({0, 0, 0}, 3.2f, 0.38f, 0.26f, 6, kBark);
  // Three overlapping lumps make an uneven crown, and differing seeds (11, 12, 13) keep them from
  // being the same shape. The far mesh swaps them for one slightly larger lump that covers about
  // the same space.
  b.Lump({0, 4.6f, 0}, {2.6f, 2.0f, 2.6f}, 7, 4, kOakLeaf, 0.18f, 11, kOakLeafDark);
  b.Lump({1.3f, 5.5f, 0.6f}, {1.6f, 1.4f, 1.6f}, 6, 4, kOakLeaf, 0.2f, 12, kOakLeafDark);
  b.Lump({-1.1f, 5.2f, -0.9f}, {1.7f, 1.4f, 1.7f}, 6, 4, kOakLeaf, 0.2f, 13, kOakLeafDark);
  k.near = b.Done();
  b.Frustum({0, 0, 0}, 3.0f, 0.38f, 0.26f, 4, kBark);
  b.Lump({0, 4.9f, 0}, {2.9f, 2.3f, 2.9f}, 5, 3, kOakLeaf, 0.1f, 14, kOakLeafDark);
  k.far = b.Done();
  k.billboard = kOakLeaf;
  k.billboardSize = {5.6f, 7.4f};
  return k;
}

KindMeshes Birch() {
  KindMeshes k;
  MeshBuilder b("Birch");
  b.Frustum({0, 0, 0}, 4.6f, 0.2f, 0.13f, 5, kBirchBark);
  // The crown reaches down to 5.7 - 2.7 = 3.0, so the trunk's top at 4.6 is hidden inside it.
  b.Lump({0, 5.7f, 0}, {1.7f, 2.7f, 1.7f}, 6, 4, kBirchLeaf, 0.2f, 21, kOakLeaf);
  k.near = b.Done();
  b.Frustum({0, 0, 0}, 4.4f, 0.2f, 0.13f, 3, kBirchBark);
  b.Lump({0, 5.7f, 0}, {1.8f, 2.8f, 1.8f}, 4, 3, kBirchLeaf, 0.1f, 22, kOakLeaf);
  k.far = b.Done();
  k.billboard = kBirchLeaf;
  k.billboardSize = {3.6f, 8.4f};
  return k;
}

// A palm: a trunk leaning in three segments, and drooping fronds from its crown.
void PalmInto(MeshBuilder& b, int sides, int fronds) {
  V at{0, 0, 0};
  float r = 0.26f;
  for (int i = 0; i < 3; ++i) {
    V next = at + V(0.35f * i, 2.4f, 0);
    // A segment is 2.5 high but the next starts 2.4 up, so they overlap by 0.1. Passing r * 0.85
    // on as the next r makes a segment's foot as wide as the top of the one beneath: 0.26, 0.221,
    // 0.188.
    b.Frustum(at, 2.5f, r, r * 0.85f, sides, kPalmBark);
    at = next;
    r *= 0.85f;
  }
  V crown = at + V(0, 0.3f, 0);
  for (int f = 0; f < fronds; ++f) {
    float a = kTau * f / fronds;
    V dir(std::cos(a), 0, std::sin(a)), side(-std::sin(a), 0, std::cos(a));
    // The frond rises 0.35 to its widest point, 1.6 out, then falls to 1.1 below the crown at 3.1
    // out, which gives the droop.
    V mid = crown + dir * 1.6f + V(0, 0.35f, 0), tip = crown + dir * 3.1f + V(0, -1.1f, 0);
    // Both halves of a frond are added twice, facing up and down, so that it can be seen from the
    // ground as well as from above.
    b.Tri(crown, mid + side * 0.55f, mid - side * 0.55f, kPalmLeaf, {0, 1, 0});
    b.Tri(crown, mid - side * 0.55f, mid + side * 0.55f, kPalmLeaf, {0, -1, 0});
    b.Tri(mid + side * 0.55f, tip, mid - side * 0.55f, kPalmLeaf, {0, 1, 0});
    b.Tri(mid - side * 0.55f, tip, mid + side * 0.55f, kPalmLeaf, {0, -1, 0});
  }
}

KindMeshes Palm() {
  KindMeshes k;
  MeshBuilder b("Palm");
  PalmInto(b, 6, 7);
  k.near = b.Done();
  PalmInto(b, 4, 5);
  k.far = b.Done();
  k.billboard = kPalmLeaf;
  k.billboardSize = {5, 8};
  return k;
}

// --- rocks, bushes, tufts ---

KindMeshes RockMeshes(RockKind kind) {
  KindMeshes k;
  V r = RockRadii(kind);
  const char* names[] = {"Stone", "Rock", "Boulder"};
  MeshBuilder b(names[static_cast<int>(kind)]);
  uint32_t seed = 31 + static_cast<uint32_t>(kind);
  // Only part of the lump shows: a Boulder's centre is at 1.7 * 0.3 = 0.51, so about 1.19 of it is
  // below ground and 2.21 above. Both levels use the same seed and radii, and the sphere collider
  // uses the same centre.
  b.Lump({0, r.y * kRockSink, 0}, r, 7, 4, kStone, 0.22f, seed, kStoneDark);
  k.near = b.Done();
  b.Lump({0, r.y * kRockSink, 0}, r, 5, 3, kStone, 0.15f, seed, kStoneDark);
  k.far = b.Done();
  k.billboard = kStone;
  k.billboardSize = {r.x * 2, r.y * 1.4f};
  return k;
}

KindMeshes Bush() {
  KindMeshes k;
  MeshBuilder b("Bush");
  b.Lump({0, 0.45f, 0}, {0.95f, 0.65f, 0.95f}, 6, 3, kBush, 0.22f, 41, kOakLeafDark);
  b.Lump({0.5f, 0.55f, 0.3f}, {0.55f, 0.45f, 0.55f}, 5, 3, kOakLeaf, 0.2f, 42, kOakLeafDark);
  // The far mesh stays null, here and for the tuft, because merged cells are built from the near
  // mesh alone.
  k.near = b.Done();
  k.billboard = kBush;
  k.billboardSize = {1.8f, 1};
  return k;
}

KindMeshes Tuft() {
  KindMeshes k;
  MeshBuilder b("Tuft");
  for (int i = 0; i < 5; ++i) {
    float a = kTau * i / 5 + 0.3f;
    V dir(std::cos(a), 0, std::sin(a)), side(-std::sin(a), 0, std::cos(a));
    // Blades start close to the middle and lean outwards. Even ones are 0.55 high and dry, odd
    // ones 0.65 and green, so a tuft has three dry blades and two green.
    V foot = dir * 0.06f, tip = dir * 0.32f + V(0, 0.55f + 0.1f * (i % 2), 0);
    eng::Color c = i % 2 ? kTuft : kTuftDry;
    b.Tri(foot - side * 0.07f, foot + side * 0.07f, tip, c, dir);
    b.Tri(foot + side * 0.07f, foot - side * 0.07f, tip, c, -dir);
  }
  k.near = b.Done();
  k.billboard = kTuft;
  k.billboardSize = {0.6f, 0.6f};
  return k;
}

// --- buildings ---

// A wall panel between two corners on the ground plane (x, z), of a thickness, from y0 to y1.
void WallPiece(MeshBuilder& b, float x0, float z0, float x1, float z1, float y0, float y1, eng::Color c) {
  // Sorting the corners lets a caller give them in either order while Box still gets its minimum
  // first.
  b.Box({std::min(x0, x1), y0, std::min(z0, z1)}, {std::max(x0, x1), y1, std::max(z0, z1)}, c);
}

// A window in a wall facing `out` (unit x or z), centred at `at`: dark glass with a light
// sill and head standing proud of it, on the outer face (and the inner one when asked).
void Window(MeshBuilder& b, V at, V out, float w, float h, bool inside) {
  V side(-out.z, 0, out.x);
  // side and out may point along a negative axis. Their absolute values keep the sill's half size
  // positive, so mid - half is the lower corner whichever way the window faces.
  V along = glm::abs(side), across = glm::abs(out);
  for (float face : {1.0f, -1.0f}) {
    if (face < 0 && !inside) break;
    V o = out * face;
    // `at` is in the middle of the wall, so half the thickness reaches its face; the further 0.015
    // keeps the glass from lying in the same plane as the wall and flickering.
    V c = at + o * (kWallThickness * 0.5f + 0.015f);
    V hw = side * (w * 0.5f), hh(0, h * 0.5f, 0);
    b.Quad(c - hw - hh, c + hw - hh, c + hw + hh, c - hw + hh, kGlass, o);
    // For a window 1 high the bars are centred at -0.54 and 0.54 and are 0.1 thick, so they cover
    // the glass edge by 0.01 and leave no gap.
    for (float y : {-h * 0.5f - 0.04f, h * 0.5f + 0.04f}) {
      V mid = c + V(0, y, 0) + o * 0.03f;
      V half = along * (w * 0.5f + 0.1f) + across * 0.05f + V(0, 0.05f, 0);
      b.Box(mid - half, mid + half, kFrame);
    }
  }
}

// A gabled roof over a box of half sizes (hx, hz) whose walls end at `top`, ridge along z.
void GableRoof(MeshBuilder& b, float hx, float hz, float top, float rise, float overhang, eng::Color roof,
               eng::Color gable) {
  float ex = hx + overhang, ez = hz + overhang;
  V ridgeBack(0, top + rise, -ez), ridgeFront(0, top + rise, ez);
  float drop = rise * overhang / hx;  // the eaves sit lower than the wall top by the overhang's share
  V eaveLB(-ex, top - drop, -ez), eaveLF(-ex, top - drop, ez), eaveRB(ex, top - drop, -ez), eaveRF(ex, top - drop, ez);
  // The last argument is the way the face looks: (-rise, hx) is at right angles to a slope that
  // climbs rise over hx. The undersides reuse the corners with that direction reversed.
  b.Quad(eaveLB, eaveLF, ridgeFront, ridgeBack, roof, {-rise, hx, 0});
  b.Quad(eaveRB, eaveRF, ridgeFront, ridgeBack, roof, {rise, hx, 0});
  // Undersides, so the roof reads from inside the house too.
  b.Quad(eaveLB, eaveLF, ridgeFront, ridgeBack, Hex(0x5A4A3A), {rise, -hx, 0});
  b.Quad(eaveRB, eaveRF, ridgeFront, ridgeBack, Hex(0x5A4A3A), {-rise, -hx, 0});
  // The gable ends stand over the walls at hz, not at the eaves, and are added facing both ways so
  // they close the house from inside too.
  for (float z : {-hz, hz}) {
    V out(0, 0, z > 0 ? 1.0f : -1.0f);
    b.Tri(V(-hx, top, z), V(hx, top, z), V(0, top + rise * (1 - 0.0f), z), gable, out);
    b.Tri(V(-hx, top, z), V(hx, top, z), V(0, top + rise, z), gable, -out);
  }
}

// A house: floor, four walls with a door opening in the front (+z) and windows, gabled roof.
void HouseInto(MeshBuilder& b, BuildingKind kind, bool detailed) {
  V e = BuildingExtent(kind);
  bool longHouse = kind == BuildingKind::LongHouse;
  eng::Color wall = longHouse ? Hex(0xB8C4C8) : Hex(0xE3D5B8), roof = longHouse ? Hex(0x5A5F66) : Hex(0xA4462F);
  float hx = e.x, hz = e.z, top = e.y, t = kWallThickness;
  DoorOpening door = DoorOf(kind);
  b.Box({-hx, 0, -hz}, {hx, 0.06f, hz}, kFloor);
  WallPiece(b, -hx, -hz, hx, -hz + t, 0, top, wall);          // back
  WallPiece(b, -hx, -hz + t, -hx + t, hz - t, 0, top, wall);  // left
  WallPiece(b, hx - t, -hz + t, hx, hz - t, 0, top, wall);    // right
  // The same split of the front wall as in WallColliders. A LongHouse door at 0.8, 1.4 wide, opens
  // from 0.1 to 1.5.
  float d0 = door.x - door.width / 2, d1 = door.x + door.width / 2;
  WallPiece(b, -hx, hz - t, d0, hz, 0, top, wall);
  WallPiece(b, d1, hz - t, hx, hz, 0, top, wall);
  WallPiece(b, d0, hz - t, d1, hz, door.height, top, wall);
  GableRoof(b, hx, hz, top, kRoofRise, 0.45f, roof, wall);
  // The far mesh stops here. It keeps the door opening and the roof, so the outline stays the same
  // from a distance.
  if (!detailed) return;
  // Windows: two on each long side, one at the back, one beside the door.
  for (float z : {-hz * 0.45f, hz * 0.45f}) {
    Window(b, {-hx + t * 0.5f, 1.6f, z}, {-1, 0, 0}, 1.1f, 1.0f, true);
    Window(b, {hx - t * 0.5f, 1.6f, z}, {1, 0, 0}, 1.1f, 1.0f, true);
  }
  Window(b, {0, 1.6f, -hz + t * 0.5f}, {0, 0, -1}, 1.2f, 1.0f, true);
  // Goes on the half of the front away from the door: the House door is at -1, so its window is at
  // +hx / 2, while the LongHouse has it at -hx / 2.
  Window(b, {door.x > 0 ? -hx * 0.5f : hx * 0.5f, 1.6f, hz - t * 0.5f}, {0, 0, 1}, 1.1f, 1.0f, true);
  // A door frame and a step, a chimney.
  b.Box({d0 - 0.1f, 0, hz}, {d0, door.height + 0.1f, hz + 0.05f}, kFrame);
  b.Box({d1, 0, hz}, {d1 + 0.1f, door.height + 0.1f, hz + 0.05f}, kFrame);
  b.Box({d0 - 0.1f, door.height, hz}, {d1 + 0.1f, door.height + 0.1f, hz + 0.05f}, kFrame);
  // The chimney starts inside the roof so no gap shows: at x = 0.4 hx the slope is 1.8 * 0.6 =
  // 1.08 above the wall top and the base is at 0.6. It ends 0.6 above the ridge.
  b.Box({hx * 0.4f, top + 0.6f, -hz * 0.5f}, {hx * 0.4f + 0.6f, top + kRoofRise + 0.6f, -hz * 0.5f + 0.6f},
        Hex(0x8C5A46));
}

void WarehouseInto(MeshBuilder& b, bool detailed) {
  V e = BuildingExtent(BuildingKind::Warehouse);
  float hx = e.x, hz = e.z, top = e.y, t = kWallThickness;
  eng::Color wall = Hex(0x8C9A8A), stripe = Hex(0x7A8878), roof = Hex(0x6E7478);
  DoorOpening door = DoorOf(BuildingKind::Warehouse);
  b.Box({-hx, 0, -hz}, {hx, 0.05f, hz}, Hex(0x8A8880));
  WallPiece(b, -hx, -hz, hx, -hz + t, 0, top, wall);
  WallPiece(b, -hx, -hz + t, -hx + t, hz - t, 0, top, wall);
  WallPiece(b, hx - t, -hz + t, hx, hz - t, 0, top, wall);
  float d0 = door.x - door.width / 2, d1 = door.x + door.width / 2;
  WallPiece(b, -hx, hz - t, d0, hz, 0, top, wall);
  WallPiece(b, d1, hz - t, hx, hz, 0, top, wall);
  WallPiece(b, d0, hz - t, d1, hz, door.height, top, wall);
  // BuildingColliders repeats this rise and overhang for the slabs.
  GableRoof(b, hx, hz, top, 1.2f, 0.3f, roof, wall);
  if (!detailed) return;
  // Corrugation: darker ribs down the long walls, a band of high windows.
  for (float z = -hz + 1; z < hz - 0.5f; z += 1.5f) {
    b.Box({-hx - 0.04f, 0, z}, {-hx, top, z + 0.4f}, stripe);
    b.Box({hx, 0, z}, {hx + 0.04f, top, z + 0.4f}, stripe);
  }
  for (float z = -hz + 2.5f; z < hz - 1.5f; z += 4) {
    Window(b, {-hx + t * 0.5f, top - 1.2f, z}, {-1, 0, 0}, 2.0f, 0.8f, false);
    Window(b, {hx - t * 0.5f, top - 1.2f, z}, {1, 0, 0}, 2.0f, 0.8f, false);
  }
  // The sliding door, pushed open beside the opening.
  b.Box({d1 + 0.1f, 0, hz + 0.05f}, {d1 + 0.1f + door.width, door.height, hz + 0.2f}, Hex(0xB0563A));
}

void TowerInto(MeshBuilder& b, bool detailed) {
  V e = BuildingExtent(BuildingKind::Tower);
  // Deck height and leg position. BuildingColliders has its own copies of the heights, so moving
  // the deck here means moving it there.
  float h = 6, leg = e.x - 0.2f;
  for (float x : {-leg, leg})
    for (float z : {-leg, leg}) b.Box({x - 0.15f, 0, z - 0.15f}, {x + 0.15f, h + 2.2f, z + 0.15f}, kWood);
  b.Box({-e.x, h, -e.z}, {e.x, h + 0.2f, e.z}, kWoodDark, true);
  // Railings on three sides, the fourth open to the ladder.
  b.Box({-e.x, h + 0.2f, -e.z}, {e.x, h + 1.1f, -e.z + 0.08f}, kWood);
  b.Box({-e.x, h + 0.2f, -e.z}, {-e.x + 0.08f, h + 1.1f, e.z}, kWood);
  b.Box({e.x - 0.08f, h + 0.2f, -e.z}, {e.x, h + 1.1f, e.z}, kWood);
  // The roof sits on the leg tops at h + 2.2. The last number is an eighth of a turn in radians,
  // which lines the four sides up with the square deck.
  b.Frustum({0, h + 2.2f, 0}, 1.2f, e.x * 1.55f, 0, 4, Hex(0x6B3A2A), 0.785398f);
  if (!detailed) return;
  // The ladder up the open side, and cross braces.
  for (float x : {-0.35f, 0.35f}) b.Box({x - 0.05f, 0, e.z + 0.1f}, {x + 0.05f, h + 0.2f, e.z + 0.2f}, kWoodDark);
  // Rungs at 0.4, 0.85 and so on up to 5.8, thirteen in all, the last just below the deck.
  for (float y = 0.4f; y < h; y += 0.45f) b.Box({-0.35f, y, e.z + 0.1f}, {0.35f, y + 0.06f, e.z + 0.2f}, kWoodDark);
  // The front gets no brace, since the ladder is there.
  for (float y : {1.5f, 4.0f}) {
    b.Box({-leg, y, -leg - 0.05f}, {leg, y + 0.15f, -leg + 0.05f}, kWoodDark);
    b.Box({-leg - 0.05f, y, -leg}, {-leg + 0.05f, y + 0.15f, leg}, kWoodDark);
    b.Box({leg - 0.05f, y, -leg}, {leg + 0.05f, y + 0.15f, leg}, kWoodDark);
  }
}

void WallInto(MeshBuilder& b, bool detailed) {
  V e = BuildingExtent(BuildingKind::Wall);
  b.Box({-e.x, 0, -e.z}, {e.x, e.y, e.z}, kStoneWall);
  b.Box({-e.x - 0.05f, e.y, -e.z - 0.06f}, {e.x + 0.05f, e.y + 0.15f, e.z + 0.06f}, kStoneCap);
  if (!detailed) return;
  // Courses of stone: slightly proud blocks in alternating rows.
  for (int row = 0; row < 3; ++row)
    for (float x = -e.x + (row % 2) * 0.6f; x < e.x - 0.6f; x += 1.2f) {
      // Rows start at 0.2, 0.8 and 1.4. The middle row is shifted by 0.6, half the 1.2 spacing, so
      // its joints fall between those of the other two.
      float y = 0.2f + row * 0.6f;
      b.Box({x + 0.05f, y, -e.z - 0.03f}, {x + 1.1f, y + 0.45f, e.z + 0.03f}, kStoneCap);
    }
}

void FenceInto(MeshBuilder& b, bool detailed) {
  V e = BuildingExtent(BuildingKind::Fence);
  // The 0.01 allows for rounding as x adds up, so the end post at e.x is not lost. The far mesh
  // has half as many gaps between posts.
  for (float x = -e.x; x <= e.x + 0.01f; x += detailed ? 1.0f : 2.0f)
    b.Box({x - 0.06f, 0, -0.06f}, {x + 0.06f, e.y, 0.06f}, kWoodDark);
  for (float y : {0.45f, 0.9f}) b.Box({-e.x, y, -0.04f}, {e.x, y + 0.1f, 0.04f}, kWood);
}

KindMeshes BuildingMeshes(BuildingKind kind) {
  KindMeshes k;
  const char* names[] = {"House", "LongHouse", "Warehouse", "Tower", "Wall", "Fence"};
  MeshBuilder b(names[static_cast<int>(kind)]);
  // Near first, then far, with Done emptying the way for the second pass.
  for (bool detailed : {true, false}) {
    switch (kind) {
      case BuildingKind::House:
      case BuildingKind::LongHouse: HouseInto(b, kind, detailed); break;
      case BuildingKind::Warehouse: WarehouseInto(b, detailed); break;
      case BuildingKind::Tower: TowerInto(b, detailed); break;
      case BuildingKind::Wall: WallInto(b, detailed); break;
      case BuildingKind::Fence: FenceInto(b, detailed); break;
    }
    (detailed ? k.near : k.far) = b.Done();
  }
  V e = BuildingExtent(kind);
  k.billboard = Hex(0xB0A490);
  k.billboardSize = {e.x * 2, e.y};
  return k;
}

}  // namespace

eng::Vec2 TrunkSize(TreeKind kind) {
  switch (kind) {
    case TreeKind::Pine: return {0.3f, 3.0f};
    case TreeKind::Oak: return {0.4f, 3.6f};
    case TreeKind::Birch: return {0.22f, 4.0f};
    case TreeKind::Palm: return {0.3f, 5.0f};
  }
  // Reached only by a value outside the enum; it gives such a trunk a usable size.
  return {0.3f, 3};
}

eng::Vec3 RockRadii(RockKind kind) {
  switch (kind) {
    case RockKind::Stone: return {0.6f, 0.4f, 0.5f};
    case RockKind::Rock: return {1.2f, 0.85f, 1.0f};
    case RockKind::Boulder: return {2.2f, 1.7f, 1.9f};
  }
  return {1, 1, 1};
}

DoorOpening DoorOf(BuildingKind kind) {
  switch (kind) {
    case BuildingKind::House: return {-1.0f, 1.4f, 2.3f};
    case BuildingKind::LongHouse: return {0.8f, 1.4f, 2.3f};
    case BuildingKind::Warehouse: return {0, 4.4f, 4.2f};
    // Kinds without a door get an opening of no width.
    default: return {0, 0, 0};
  }
}

SceneryMeshes MakeSceneryMeshes() {
  SceneryMeshes m;
  // The order here is the lookup order: a kind's number is its index, and for decor 0 is the bush
  // and 1 the tuft.
  m.trees = {Pine(), Oak(), Birch(), Palm()};
  for (int i = 0; i < kRockKinds; ++i) m.rocks[i] = RockMeshes(static_cast<RockKind>(i));
  m.decor = {Bush(), Tuft()};
  for (int i = 0; i < kBuildingKinds; ++i) m.buildings[i] = BuildingMeshes(static_cast<BuildingKind>(i));
  return m;
}

}  // namespace content
