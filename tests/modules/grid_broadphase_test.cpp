// The grid broadphase against Bullet's own: as proxies come, rest, move, jump and go, every
// cast hands the callback the same proxies, moving ones first, and the pairs are the same
// ones in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "grid_broadphase.h"

namespace {

using eng::physics_detail::GridBroadphase;

// The proxies a cast handed on, by the index each was made with, in the order handed.
struct Heard : btBroadphaseRayCallback {
  std::vector<long> indices;
  Heard(const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0;
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    indices.push_back(reinterpret_cast<long>(proxy->m_clientObject));
    return true;
  }
};

struct Box {
  btVector3 min, max;
};

class Pair {
 public:
  Pair() : dispatcher_(&config_) {}
  ~Pair() {
    for (auto& [g, r] : proxies_) {
      if (g) grid_.destroyProxy(g, &dispatcher_);
      if (r) plain_.destroyProxy(r, &dispatcher_);
    }
  }
  size_t Add(const Box& b) {
    auto* tag = reinterpret_cast<void*>(static_cast<long>(proxies_.size()));
    proxies_.push_back({grid_.createProxy(b.min, b.max, BOX_SHAPE_PROXYTYPE, tag, 1, -1, &dispatcher_),
                        plain_.createProxy(b.min, b.max, BOX_SHAPE_PROXYTYPE, tag, 1, -1, &dispatcher_)});
    return proxies_.size() - 1;
  }
  void Move(size_t i, const Box& b) {
    grid_.setAabb(proxies_[i].first, b.min, b.max, &dispatcher_);
    plain_.setAabb(proxies_[i].second, b.min, b.max, &dispatcher_);
  }
  void Remove(size_t i) {
    grid_.destroyProxy(proxies_[i].first, &dispatcher_);
    plain_.destroyProxy(proxies_[i].second, &dispatcher_);
    proxies_[i] = {nullptr, nullptr};
  }
  // Each broadphase's pairs in its pair cache's order, by the proxies' indices.
  void Pairs(std::vector<std::pair<long, long>>& byGrid, std::vector<std::pair<long, long>>& byPlain) {
    auto list = [](btDbvtBroadphase& b, std::vector<std::pair<long, long>>& out) {
      out.clear();
      btBroadphasePairArray& pairs = b.getOverlappingPairCache()->getOverlappingPairArray();
      for (int i = 0; i < pairs.size(); ++i)
        out.push_back({reinterpret_cast<long>(pairs[i].m_pProxy0->m_clientObject),
                       reinterpret_cast<long>(pairs[i].m_pProxy1->m_clientObject)});
    };
    list(grid_, byGrid);
    list(plain_, byPlain);
  }
  bool Alive(size_t i) const { return proxies_[i].first != nullptr; }
  size_t Count() const { return proxies_.size(); }
  // A step's pair update, which also moves proxies that stayed put to the resting tree.
  void Step() {
    grid_.calculateOverlappingPairs(&dispatcher_);
    plain_.calculateOverlappingPairs(&dispatcher_);
  }
  // Both casts' proxies, each cast's moving ones first (in any order), then its resting ones.
  void Cast(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
            std::vector<long>& byGrid, std::vector<long>& byPlain) {
    Heard g(from, to), p(from, to);
    grid_.rayTest(from, to, g, lo, hi);
    plain_.rayTest(from, to, p, lo, hi);
    byGrid = Ordered(g.indices, grid_);
    byPlain = Ordered(p.indices, plain_);
  }

 private:
  std::vector<long> Ordered(std::vector<long> heard, const btDbvtBroadphase& b) const {
    auto resting = [&](long i) {
      const auto& [g, r] = proxies_[static_cast<size_t>(i)];
      return static_cast<const btDbvtProxy*>(&b == &grid_ ? g : r)->stage == btDbvtBroadphase::STAGECOUNT;
    };
    // Moving ones come before resting ones in the order heard; within each, sorted.
    EXPECT_TRUE(std::is_partitioned(heard.begin(), heard.end(), [&](long i) { return !resting(i); }));
    auto split = std::partition_point(heard.begin(), heard.end(), [&](long i) { return !resting(i); });
    std::sort(heard.begin(), split);
    std::sort(split, heard.end());
    return heard;
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  GridBroadphase grid_;
  btDbvtBroadphase plain_;
  std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> proxies_;
};

TEST(GridBroadphaseTest, CastsHandOnWhatBulletsTreesWould) {
  std::mt19937 random(7);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
  auto boxAt = [&](btVector3 at, btVector3 half) { return Box{at - half, at + half}; };
  auto somewhere = [&] { return btVector3(uniform(-300, 300), uniform(-5, 40), uniform(-300, 300)); };
  Pair world;
  // Ground wider than the grid files, a few big buildings, many trunks and rocks, and
  // boxes on cell edges and corners.
  world.Add({btVector3(-320, -10, -320), btVector3(320, 12, 320)});
  for (int i = 0; i < 6; ++i) world.Add(boxAt(somewhere(), btVector3(uniform(10, 40), 8, uniform(10, 40))));
  for (int i = 0; i < 600; ++i) world.Add(boxAt(somewhere(), btVector3(uniform(0.2f, 3), uniform(0.5f, 6), uniform(0.2f, 3))));
  for (int i = 0; i < 20; ++i) {
    float x = GridBroadphase::kCellSize * static_cast<float>(i - 10);
    world.Add({btVector3(x, 0, x - 1), btVector3(x, 4, x)});  // zero width, on a cell edge
    world.Add(boxAt(btVector3(x, 2, -x), btVector3(0.5f, 2, 0.5f)));
  }
  // A crowded square, where walkers land among several boxes at once.
  const btVector3 square(100, 0, 100);
  for (int i = 0; i < 60; ++i)
    world.Add(boxAt(square + btVector3(uniform(-12, 12), uniform(0, 3), uniform(-12, 12)), btVector3(uniform(1, 3), 2, uniform(1, 3))));
  // Far out, beyond the cells the grid holds round the rest.
  const btVector3 far(6000, 0, -6000);
  for (int i = 0; i < 5; ++i) world.Add(boxAt(far + btVector3(uniform(-8, 8), 1, uniform(-8, 8)), btVector3(1, 2, 1)));
  std::vector<size_t> walkers;
  std::vector<btVector3> where;
  for (int i = 0; i < 40; ++i) {
    where.push_back(somewhere());
    walkers.push_back(world.Add(boxAt(where.back(), btVector3(0.35f, 0.9f, 0.35f))));
  }

  int compared = 0, nonEmpty = 0;
  size_t pairs = 0;
  std::vector<long> byGrid, byPlain;
  auto compare = [&](btVector3 from, btVector3 to, btVector3 lo = btVector3(0, 0, 0), btVector3 hi = btVector3(0, 0, 0)) {
    world.Cast(from, to, lo, hi, byGrid, byPlain);
    ++compared;
    nonEmpty += !byPlain.empty();
    EXPECT_EQ(byGrid, byPlain) << "cast from " << from.x() << " " << from.y() << " " << from.z() << " to " << to.x()
                               << " " << to.y() << " " << to.z();
  };
  for (int step = 0; step < 60; ++step) {
    // Walkers move a little each step, now and then one jumps far; a resting box now and
    // then moves, one goes and a new one comes.
    for (size_t w = 0; w < walkers.size(); ++w) {
      // Into the square's middle, where they land among boxes and one another.
      if (step % 7 == 3 && w % 5 == 0) where[w] = square + btVector3(uniform(-2, 2), uniform(0, 1), uniform(-2, 2));
      else if (step % 7 == 5 && w % 5 == 0) where[w] = w % 10 == 0 ? far + btVector3(uniform(-8, 8), 1, uniform(-8, 8)) : somewhere();
      else where[w] += btVector3(uniform(-0.1f, 0.1f), uniform(-0.02f, 0.02f), uniform(-0.1f, 0.1f));
      world.Move(walkers[w], boxAt(where[w], btVector3(0.35f, 0.9f, 0.35f)));
    }
    if (step % 4 == 1) {
      size_t i = 7 + random() % 600;
      if (world.Alive(i)) world.Move(i, boxAt(somewhere(), btVector3(uniform(0.2f, 30), 2, uniform(0.2f, 3))));
    }
    if (step % 5 == 2) {
      size_t i = 7 + random() % 600;
      if (world.Alive(i)) world.Remove(i);
      world.Add(boxAt(somewhere(), btVector3(uniform(0.2f, 3), 2, uniform(0.2f, 3))));
    }
    world.Step();
    std::vector<std::pair<long, long>> pairsByGrid, pairsByPlain;
    world.Pairs(pairsByGrid, pairsByPlain);
    EXPECT_EQ(pairsByGrid, pairsByPlain) << "after step " << step;
    pairs += pairsByPlain.size();
    for (size_t w = 0; w < walkers.size(); ++w) {
      btVector3 feet = where[w];
      compare(feet + btVector3(0, 3, 0), feet - btVector3(0, 57, 0));  // the ground below
      btVector3 ahead(uniform(-1, 1), 0, uniform(-1, 1));
      compare(feet + btVector3(0, 1.2f, 0), feet + btVector3(0, 1.2f, 0) + ahead.normalized() * 3);
      compare(feet, feet + btVector3(uniform(-20, 20), uniform(-2, 2), uniform(-20, 20)));  // a short shot
    }
    compare(far + btVector3(uniform(-8, 8), 10, uniform(-8, 8)), far + btVector3(0, -20, 0));
    for (int i = 0; i < 10; ++i) {
      btVector3 from = somewhere();
      compare(from, from + btVector3(uniform(-200, 200), uniform(-20, 20), uniform(-200, 200)));  // long: the trees
      btVector3 edge(GridBroadphase::kCellSize * static_cast<float>(i - 5), 10, 0);
      compare(edge, edge - btVector3(0, 40, 0));  // straight down a cell edge
      btVector3 r(uniform(0.2f, 2), uniform(0.2f, 2), uniform(0.2f, 2));
      compare(from, from + btVector3(uniform(-6, 6), uniform(-6, 6), uniform(-6, 6)), -r, r);  // a swept box
    }
  }
  EXPECT_GT(nonEmpty, compared / 3);  // the casts mostly meet something
  EXPECT_GT(pairs, 60u * 40);          // and the walkers meet the boxes about them
}

}  // namespace
