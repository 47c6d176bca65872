#include "grid_broadphase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::physics_detail {

namespace {

// Rounding in the cast's box test may let a box a hair outside the cast's own box pass; the
// cells looked at reach this far beyond it (and a leaf is filed this far beyond its box).
constexpr float kPad = 0.05f;

}  // namespace

bool GridBroadphase::CellsOf(const btVector3& min, const btVector3& max, int limit, Cells& out) {
  // Beyond this the cells would leave int's range (and a box that far out is a large one).
  constexpr float kFar = 1e8f * kCellSize;
  const float x0 = min.x() - kPad, z0 = min.z() - kPad, x1 = max.x() + kPad, z1 = max.z() + kPad;
  if (!(x0 > -kFar && z0 > -kFar && x1 < kFar && z1 < kFar)) return false;  // NaN too
  auto cell = [](float v) {
    float q = v * (1 / kCellSize);
    int i = static_cast<int>(q);
    return i - (static_cast<float>(i) > q);  // floor
  };
  out = {cell(x0), cell(z0), cell(x1), cell(z1)};
  return out.x1 >= out.x0 && out.z1 >= out.z0 &&
         static_cast<int64_t>(out.x1 - out.x0 + 1) * (out.z1 - out.z0 + 1) <= limit;
}

bool GridBroadphase::Place(const btDbvtVolume& box, Cells& out) {
  if (!CellsOf(box.Mins(), box.Maxs(), kMaxFiledCells, out)) return false;
  const Cells& e = extent_;
  if (e.x1 >= e.x0 && out.x0 >= e.x0 && out.x1 <= e.x1 && out.z0 >= e.z0 && out.z1 <= e.z1) return true;
  // Grown with room to spare, so what walks about its edges does not grow it step by step.
  constexpr int kSpare = 16;
  Cells grown{out.x0 - kSpare, out.z0 - kSpare, out.x1 + kSpare, out.z1 + kSpare};
  if (e.x1 >= e.x0)
    grown = {std::min(grown.x0, e.x0), std::min(grown.z0, e.z0), std::max(grown.x1, e.x1), std::max(grown.z1, e.z1)};
  const int64_t w = int64_t{grown.x1} - grown.x0 + 1, h = int64_t{grown.z1} - grown.z0 + 1;
  if (w > kMaxSide || h > kMaxSide) return false;
  std::vector<std::vector<Slot>> lists(static_cast<size_t>(w * h));
  for (int z = e.z0; z <= e.z1; ++z)
    for (int x = e.x0; x <= e.x1; ++x)
      lists[static_cast<size_t>((z - grown.z0) * w + (x - grown.x0))] = std::move(*CellAt(x, z));
  grid_ = std::move(lists);
  extent_ = grown;
  return true;
}

std::vector<GridBroadphase::Slot>* GridBroadphase::CellAt(int x, int z) {
  const Cells& e = extent_;
  if (x < e.x0 || x > e.x1 || z < e.z0 || z > e.z1) return nullptr;
  return &grid_[static_cast<size_t>(z - e.z0) * static_cast<size_t>(e.x1 - e.x0 + 1) + static_cast<size_t>(x - e.x0)];
}

GridBroadphase::Slot GridBroadphase::SlotOf(const Filed& f) const {
  const btDbvtVolume& box = f.proxy->leaf->volume;
  return {f.proxy, f.cells.x0, f.cells.z0, box.Mins(), box.Maxs()};
}

void GridBroadphase::File(Filed& f) {
  f.large = !Place(f.proxy->leaf->volume, f.cells);
  const Slot slot = SlotOf(f);
  if (f.large) {
    large_.push_back(slot);
    return;
  }
  for (int x = f.cells.x0; x <= f.cells.x1; ++x)
    for (int z = f.cells.z0; z <= f.cells.z1; ++z) CellAt(x, z)->push_back(slot);
}

void GridBroadphase::Unfile(Filed& f) {
  auto mine = [&](const Slot& s) { return s.proxy == f.proxy; };
  if (f.large) {
    std::erase_if(large_, mine);
    return;
  }
  for (int x = f.cells.x0; x <= f.cells.x1; ++x)
    for (int z = f.cells.z0; z <= f.cells.z1; ++z) std::erase_if(*CellAt(x, z), mine);
}

void GridBroadphase::Refile(btBroadphaseProxy* proxy) {
  auto at = filed_.find(proxy);
  if (at == filed_.end()) return;
  Filed& f = at->second;
  Cells now;
  bool large = !Place(f.proxy->leaf->volume, now);
  if (large != f.large || (!large && now != f.cells)) {
    Unfile(f);
    File(f);
    return;
  }
  // The same cells: the slots there take the new box, in their places.
  const Slot slot = SlotOf(f);
  auto update = [&](std::vector<Slot>& slots) {
    for (Slot& s : slots)
      if (s.proxy == f.proxy) s = slot;
  };
  if (large) {
    update(large_);
    return;
  }
  for (int x = f.cells.x0; x <= f.cells.x1; ++x)
    for (int z = f.cells.z0; z <= f.cells.z1; ++z)
      update(*CellAt(x, z));
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* dispatcher) {
  btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                           collisionFilterMask, dispatcher);
  Filed& f = filed_[proxy];
  f.proxy = static_cast<btDbvtProxy*>(proxy);
  File(f);
  return proxy;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (auto at = filed_.find(proxy); at != filed_.end()) {
    Unfile(at->second);
    filed_.erase(at);
  }
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

// What Bullet's broadphase does with a pair its walks meet.
struct GridBroadphase::PairMaker : btDbvt::ICollide {
  explicit PairMaker(btDbvtBroadphase& b) : broadphase(b) {}
  btDbvtBroadphase& broadphase;
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    broadphase.m_paircache->addOverlappingPair(pa, pb);
    ++broadphase.m_newpairs;
  }
};

void GridBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  const btDbvtNode* leaf = proxy->leaf;
  const btDbvtVolume box = leaf->volume;
  // Bullet's own update of the trees, holding back its search for new pairs, which follows
  // here: the leaf changed (a new box, or moved out of the resting tree) exactly when
  // Bullet would have searched.
  const bool deferred = m_deferedcollide;
  m_deferedcollide = true;
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  m_deferedcollide = deferred;
  // A leaf's box changes only here (growing or moving) and when Bullet moves a resting leaf
  // to its tree of resting ones (shrinking to the proxy's box, inside the one filed).
  if (proxy->leaf == leaf && !NotEqual(box, proxy->leaf->volume)) return;
  Refile(proxy);
  if (deferred) return;
  PairWithOthers(*proxy);
}

bool GridBroadphase::Gather(const btVector3& min, const btVector3& max, int limit) {
  Cells cells;
  if (!CellsOf(min, max, limit, cells)) return false;
  candidates_.clear();
  const btVector3 low = min - btVector3(kPad, kPad, kPad), high = max + btVector3(kPad, kPad, kPad);
  auto meets = [&](const Slot& s) {
    return s.min.x() <= high.x() && s.max.x() >= low.x() && s.min.y() <= high.y() && s.max.y() >= low.y() &&
           s.min.z() <= high.z() && s.max.z() >= low.z();
  };
  for (int x = cells.x0; x <= cells.x1; ++x)
    for (int z = cells.z0; z <= cells.z1; ++z)
      if (const std::vector<Slot>* slots = CellAt(x, z))
        for (const Slot& s : *slots)
          // Taken once, at the first cell the box and the proxy's cells share.
          if (x == std::max(cells.x0, s.x0) && z == std::max(cells.z0, s.z0) && meets(s)) candidates_.push_back(s.proxy);
  for (const Slot& s : large_)
    if (meets(s)) candidates_.push_back(s.proxy);
  return true;
}

void GridBroadphase::PairWithOthers(btDbvtProxy& proxy) {
  PairMaker maker(*this);
  const btDbvtVolume& box = proxy.leaf->volume;
  if (!Gather(box.Mins(), box.Maxs(), kMaxCastCells)) {
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy.leaf, maker);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy.leaf, maker);
    return;
  }
  // The resting tree first, then the moving one, as Bullet walks them.
  for (bool resting : {true, false}) {
    met_.clear();
    for (btDbvtProxy* p : candidates_)
      if (p != &proxy && (p->stage == STAGECOUNT) == resting && Intersect(p->leaf->volume, box))
        met_.push_back({{}, p->leaf});
    if (met_.size() > 1) {
      // A node's box holds its leaves', so the walk reaches every leaf whose box meets this
      // one. The walk takes a node's second child before its first: its order is that of
      // the paths from the root, a second child before a first.
      for (auto& [path, leaf] : met_) {
        for (const btDbvtNode* n = leaf; n->parent; n = n->parent) path.push_back(n == n->parent->childs[0]);
        std::reverse(path.begin(), path.end());
      }
      std::sort(met_.begin(), met_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    for (const auto& [path, leaf] : met_) maker.Process(leaf, proxy.leaf);
  }
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
  btVector3 low = rayFrom, high = rayFrom;
  low.setMin(rayTo);
  high.setMax(rayTo);
  if (!Gather(low + aabbMin, high + aabbMax, kMaxCastCells)) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    return;
  }
  // The test btDbvt's ray walk makes at every node, here at the leaves alone: a node's box
  // holds its leaves', so a leaf that passes has every node above it passing.
  auto passes = [&](const btDbvtProxy& p) {
    btVector3 bounds[2] = {p.leaf->volume.Mins() - aabbMax, p.leaf->volume.Maxs() - aabbMin};
    btScalar tmin = 1;
    return btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, 0,
                      rayCallback.m_lambda_max);
  };
  // The moving set first, then the resting one, as btDbvtBroadphase walks them.
  for (bool resting : {false, true})
    for (btDbvtProxy* p : candidates_)
      if ((p->stage == STAGECOUNT) == resting && passes(*p)) rayCallback.process(p);
}

}  // namespace eng::physics_detail
