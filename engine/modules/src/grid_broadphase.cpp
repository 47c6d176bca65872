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

uint64_t GridBroadphase::Key(int x, int z) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
}

void GridBroadphase::File(Filed& f) {
  const btDbvtVolume& box = f.proxy->leaf->volume;
  f.large = !CellsOf(box.Mins(), box.Maxs(), kMaxFiledCells, f.cells);
  if (f.large) {
    large_.push_back(&f);
    return;
  }
  for (int x = f.cells.x0; x <= f.cells.x1; ++x)
    for (int z = f.cells.z0; z <= f.cells.z1; ++z) cells_[Key(x, z)].push_back(&f);
}

void GridBroadphase::Unfile(Filed& f) {
  if (f.large) {
    std::erase(large_, &f);
    return;
  }
  for (int x = f.cells.x0; x <= f.cells.x1; ++x)
    for (int z = f.cells.z0; z <= f.cells.z1; ++z) {
      auto at = cells_.find(Key(x, z));
      if (at == cells_.end()) continue;
      std::erase(at->second, &f);
      if (at->second.empty()) cells_.erase(at);
    }
}

void GridBroadphase::Refile(btBroadphaseProxy* proxy) {
  auto at = filed_.find(proxy);
  if (at == filed_.end()) return;
  Filed& f = at->second;
  const btDbvtVolume& box = f.proxy->leaf->volume;
  Cells now;
  bool large = !CellsOf(box.Mins(), box.Maxs(), kMaxFiledCells, now);
  if (large == f.large && (large || now == f.cells)) return;
  Unfile(f);
  File(f);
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
  Refile(proxy);
  if (deferred || (proxy->leaf == leaf && !NotEqual(box, proxy->leaf->volume))) return;
  PairWithResting(*proxy);
  PairMaker maker(*this);
  m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, maker);
}

bool GridBroadphase::Gather(const btVector3& min, const btVector3& max, int limit) {
  Cells cells;
  if (!CellsOf(min, max, limit, cells)) return false;
  ++cast_;
  candidates_.clear();
  auto take = [&](Filed* f) {
    if (f->seen == cast_) return;
    f->seen = cast_;
    candidates_.push_back(f);
  };
  for (int x = cells.x0; x <= cells.x1; ++x)
    for (int z = cells.z0; z <= cells.z1; ++z)
      if (auto at = cells_.find(Key(x, z)); at != cells_.end())
        for (Filed* f : at->second) take(f);
  for (Filed* f : large_) take(f);
  return true;
}

void GridBroadphase::PairWithResting(btDbvtProxy& proxy) {
  PairMaker maker(*this);
  const btDbvtVolume& box = proxy.leaf->volume;
  if (!Gather(box.Mins(), box.Maxs(), kMaxCastCells)) {
    m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy.leaf, maker);
    return;
  }
  met_.clear();
  for (Filed* f : candidates_)
    if (f->proxy->stage == STAGECOUNT && Intersect(f->proxy->leaf->volume, box)) met_.push_back({{}, f->proxy->leaf});
  if (met_.size() > 1) {
    // A node's box holds its leaves', so the walk reaches every leaf whose box meets this
    // one. The walk takes a node's second child before its first: its order is that of the
    // paths from the root, a second child before a first.
    for (auto& [path, leaf] : met_) {
      for (const btDbvtNode* n = leaf; n->parent; n = n->parent) path.push_back(n == n->parent->childs[0]);
      std::reverse(path.begin(), path.end());
    }
    std::sort(met_.begin(), met_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  }
  for (const auto& [path, leaf] : met_) maker.Process(leaf, proxy.leaf);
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
    for (Filed* f : candidates_)
      if ((f->proxy->stage == STAGECOUNT) == resting && passes(*f->proxy)) rayCallback.process(f->proxy);
}

}  // namespace eng::physics_detail
