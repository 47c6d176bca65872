#pragma once
// The contact pairs of a physics world between its steps, and their delivery: which pairs of
// colliders touch, in the order in which they first touched, and the enter, stay and exit
// callbacks on the objects of each side. The 3D and the 2D world share it; what differs
// between them (the collider and collision types, velocities, the callbacks' names) comes
// from a traits type:
//
//   using Entry, Collider, Collision, Point, Extra, Vector;
//   static constexpr bool kReportsStay;
//   static constexpr const char* kTriggerNames[3], kCollisionNames[3];  // enter, stay, exit
//   static Vector Velocity(const decltype(*Entry::body)&);
//   static Point Flipped(const Point&);               // as the other side sees it
//   static void Complete(Collision&, const Pair&, const Entry& self, bool sideA);
//   template <ContactPhase> static void Trigger(Component&, Collider& other);
//   template <ContactPhase> static void Collide(Component&, const Collision&);
//
// An Entry has `collider`, `serial` (registration order) and `body` (null when static, else
// with `rb`, the body component).
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"

namespace eng::contact_detail {

enum class ContactPhase { Enter, Stay, Exit };

template <class Traits>
class ContactTracker {
 public:
  using Entry = typename Traits::Entry;
  using Collision = typename Traits::Collision;

  struct Pair {
    Entry* a = nullptr;  // the first-registered side
    Entry* b = nullptr;
    uint64_t key = 0;
    bool trigger = false;
    bool touching = false, wasTouching = false;
    bool removed = false;  // a side left the world: dropped without an exit
    bool ended = false;    // its exit is reported this step
    std::vector<typename Traits::Point> contacts;  // as side a sees them
    typename Traits::Extra extra{};                // what else the world gathers, for side a
  };

  explicit ContactTracker(Engine& engine) : engine_(engine) {}

  // Ends the pairs of a collider that leaves the world, without an exit.
  void Drop(const Entry& c) {
    for (auto& p : pairs_)
      if (p.a == &c || p.b == &c) p.removed = true;
  }

  // Starts gathering a step's contacts: pairs that ended go, the others touch no more
  // until Touch says so.
  void BeginGather() {
    size_t before = pairs_.size();
    std::erase_if(pairs_, [](const Pair& p) { return p.removed || p.ended; });
    if (pairs_.size() != before) {
      index_.clear();
      for (size_t i = 0; i < pairs_.size(); ++i) index_[pairs_[i].key] = static_cast<uint32_t>(i);
    }
    for (auto& p : pairs_) {
      p.wasTouching = p.touching;
      p.touching = false;
      p.contacts.clear();
      p.extra = {};
    }
  }

  // Marks the pair of x and y as touching in this step and returns it; `swapped` tells
  // whether y is the pair's side a. Null when the pair was dropped in this step or is not a
  // pair of two colliders.
  Pair* Touch(Entry* x, Entry* y, bool& swapped) {
    if (!x || !y || x == y) return nullptr;
    swapped = x->serial > y->serial;
    Pair& p = swapped ? FindOrAdd(y, x) : FindOrAdd(x, y);
    if (p.removed) return nullptr;
    p.touching = true;
    return &p;
  }

  // Reports what began, went on and ended since the last step, pair by pair in first-touch
  // order, side a first.
  void Deliver() {
    events_.clear();
    for (uint32_t i = 0; i < pairs_.size(); ++i) {
      Pair& p = pairs_[i];
      if (p.removed) continue;
      if (p.touching) {
        if (!p.wasTouching) events_.push_back({i, ContactPhase::Enter});
        else if (Traits::kReportsStay) events_.push_back({i, ContactPhase::Stay});
      } else {
        // Ended; a pair met only through filtered points has nothing to report.
        p.ended = true;
        if (p.wasTouching) events_.push_back({i, ContactPhase::Exit});
      }
    }
    for (const Event& e : events_) {
      if (pairs_[e.pair].removed) continue;
      DeliverSide(pairs_[e.pair], true, e.phase);
      if (pairs_[e.pair].removed) continue;
      DeliverSide(pairs_[e.pair], false, e.phase);
    }
  }

 private:
  struct Event {
    uint32_t pair;
    ContactPhase phase;
  };

  Pair& FindOrAdd(Entry* a, Entry* b) {
    uint64_t key = (static_cast<uint64_t>(a->serial) << 32) | b->serial;
    auto [it, added] = index_.try_emplace(key, static_cast<uint32_t>(pairs_.size()));
    if (added) {
      Pair& p = pairs_.emplace_back();
      p.a = a;
      p.b = b;
      p.key = key;
      p.trigger = a->collider->IsTrigger() || b->collider->IsTrigger();
    }
    return pairs_[it->second];
  }

  // Only components with a contact callback of this world receive.
  static constexpr uint32_t kHook =
      std::is_same_v<Collision, eng::Collision2D> ? kHookContact2D : kHookContact;

  // Receivers are the collider's object and, when it differs, its body's object: every
  // component with a contact callback, in component order, each inside the engine's catch.
  // A callback may switch a side off, which ends the delivery of the pair at once.
  void DeliverSide(Pair& p, bool sideA, ContactPhase phase) {
    Entry& self = sideA ? *p.a : *p.b;
    Entry& other = sideA ? *p.b : *p.a;
    if (self.collider->IsDestroying() || other.collider->IsDestroying()) return;
    SceneObject* targets[2] = {&self.collider->Object(), nullptr};
    if (self.body && &self.body->rb->Object() != targets[0]) targets[1] = &self.body->rb->Object();

    int kind = static_cast<int>(phase);
    const char* what = p.trigger ? Traits::kTriggerNames[kind] : Traits::kCollisionNames[kind];
    bool built = false;

    for (SceneObject* target : targets) {
      if (!target || target->IsDestroying()) continue;
      receivers_.clear();
      for (auto& comp : target->Components())
        if (comp->Hooks() & kHook) receivers_.emplace_back(comp.get());
      if (receivers_.empty()) continue;
      if (!p.trigger && !built) {
        BuildCollision(p, self, other, sideA, phase);
        built = true;
      }
      for (auto& ref : receivers_) {
        if (p.removed) return;
        Component* comp = ref.Get();
        if (!comp || comp->IsDestroying()) continue;
        switch (phase) {
          case ContactPhase::Enter: Call<ContactPhase::Enter>(p, target, what, comp, other); break;
          case ContactPhase::Stay:
            if constexpr (Traits::kReportsStay) Call<ContactPhase::Stay>(p, target, what, comp, other);
            break;
          case ContactPhase::Exit: Call<ContactPhase::Exit>(p, target, what, comp, other); break;
        }
      }
    }
  }

  void BuildCollision(const Pair& p, const Entry& self, const Entry& other, bool sideA, ContactPhase phase) {
    Collision& col = scratch_;
    col.collider = other.collider;
    col.rigidbody = other.body ? other.body->rb : nullptr;
    col.object = other.body ? &other.body->rb->Object() : &other.collider->Object();
    using Vector = typename Traits::Vector;
    Vector vSelf = self.body ? Traits::Velocity(*self.body) : Vector(0);
    Vector vOther = other.body ? Traits::Velocity(*other.body) : Vector(0);
    col.relativeVelocity = vOther - vSelf;
    col.contacts.clear();
    if (phase != ContactPhase::Exit)
      for (const auto& c : p.contacts) col.contacts.push_back(sideA ? c : Traits::Flipped(c));
    Traits::Complete(col, p, self, sideA);
  }

  // The lambdas hold two pointers, small enough for std::function to keep without allocating.
  template <ContactPhase kPhase>
  void Call(const Pair& p, SceneObject* target, const char* what, Component* comp, Entry& other) {
    if (p.trigger) {
      auto* o = other.collider;
      engine_.Guard(target, what, [comp, o] { Traits::template Trigger<kPhase>(*comp, *o); });
    } else {
      // A copy per receiver would cost; the scratch stays as built for every receiver.
      const Collision* c = &scratch_;
      engine_.Guard(target, what, [comp, c] { Traits::template Collide<kPhase>(*comp, *c); });
    }
  }

  Engine& engine_;
  std::vector<Pair> pairs_;
  std::unordered_map<uint64_t, uint32_t> index_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;  // scratch for delivery
  Collision scratch_;
};

}  // namespace eng::contact_detail
