#pragma once
// Bullet's dynamic-tree broadphase, with a grid over the ground plane (x, z) for short casts.
// A cast walks each tree from its root through every node whose box it pierces; for a cast a
// few metres long over an island of thousands of trunks, rocks and walls, that walk is most
// of the cast's cost. The grid files every proxy by the cells its tree leaf's box covers
// (boxes spanning many cells, or far beyond the rest, go on a short list of large ones), so a
// short cast looks only at the proxies filed where it passes. It hands on exactly the
// proxies the tree walk would: the same box test against the same leaf boxes, those of the
// moving set first as Bullet does. A moving proxy that leaves its box meets the others
// through the grid too, in the order Bullet's walks of its two trees would meet them, so the
// pairs come in the same order. Long casts and everything else are Bullet's own.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng::physics_detail {

class GridBroadphase : public btDbvtBroadphase {
 public:
  static constexpr float kCellSize = 8;      // metres on a side
  static constexpr int kMaxCastCells = 16;   // casts over more cells walk the trees
  static constexpr int kMaxFiledCells = 64;  // boxes over more cells are large ones

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

 private:
  struct PairMaker;
  struct Cells {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
    bool operator==(const Cells&) const = default;
  };
  // A proxy as a cell lists it: where its cells begin, and a box holding its leaf's (the
  // leaf's box when filed; Bullet may shrink a leaf's box since, never grow it unseen), so
  // most of a cast's candidates are turned away without reading Bullet's proxy or leaf.
  struct Slot {
    btDbvtProxy* proxy;
    int x0, z0;
    btVector3 min, max;
  };
  struct Filed {
    btDbvtProxy* proxy = nullptr;
    Cells cells;
    bool large = false;
  };
  // The cells a box covers on the ground plane, padded a little; false when it spans more
  // than `limit` cells (or is not finite).
  static bool CellsOf(const btVector3& min, const btVector3& max, int limit, Cells& out);
  // Where a leaf's box is filed: its cells, or false for a large one (too wide, or beyond
  // the cells the grid can hold; the grid grows to hold the rest).
  bool Place(const btDbvtVolume& box, Cells& out);
  std::vector<Slot>* CellAt(int x, int z);
  Slot SlotOf(const Filed& f) const;
  void File(Filed& f);
  void Unfile(Filed& f);
  // Files the proxy again where its leaf's box now lies.
  void Refile(btBroadphaseProxy* proxy);
  // The proxies filed on the cells a box covers and the large ones whose slot's box meets
  // it (padded), each once, into candidates_; false when it spans more than `limit` cells.
  bool Gather(const btVector3& min, const btVector3& max, int limit);
  // Pairs the moving proxy with every other whose leaf box meets its own, in the order
  // Bullet's walks of its two trees meet them.
  void PairWithOthers(btDbvtProxy& proxy);

  std::unordered_map<const btBroadphaseProxy*, Filed> filed_;
  // The cells' lists over a rectangle of cells, grown to hold what is filed, at most
  // kMaxSide cells a side.
  static constexpr int kMaxSide = 512;
  Cells extent_;
  std::vector<std::vector<Slot>> grid_;
  std::vector<Slot> large_;
  std::vector<btDbvtProxy*> candidates_;
  std::vector<std::pair<std::vector<bool>, const btDbvtNode*>> met_;  // leaves met, by their path
};

}  // namespace eng::physics_detail
