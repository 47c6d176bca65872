#pragma once
// Ordered lists of the components that have a hook (or a render role), one list per hook
// bit, each in hierarchy order: roots in creation order, each subtree depth first, on one
// object its components in the order they were added. Every entry carries the creation
// number of its root, and the lists are sorted by it, so the entries of one root lie
// together. A change below a root marks that root; the next refresh walks just the marked
// roots' subtrees and puts their entries in place of the old ones, so a change costs the
// size of the subtree that changed, not a walk of the whole hierarchy.
#include <cstdint>
#include <vector>

#include "engine/object.h"

namespace eng {

class HookLists {
 public:
  // What a component's bits are read from: its hooks, unless told otherwise.
  using BitsOf = uint32_t (*)(const Component&);
  explicit HookLists(std::vector<uint32_t> bits, BitsOf bitsOf = nullptr);
  // One more list, empty until the roots holding its components are marked and refreshed.
  int AddList(uint32_t bit);
  size_t ListCount() const { return lists_.size(); }

  const std::vector<Component*>& List(int index) const { return lists_[index].items; }
  // The root of that creation number is to be walked again at the next refresh (a root
  // that is gone by then loses its entries).
  void MarkRoot(uint64_t order) {
    if (dirty_.empty() || dirty_.back() != order) dirty_.push_back(order);
  }
  bool Stale() const { return !dirty_.empty(); }
  // `orders` and `roots` are the roots in creation order beside their creation numbers (a
  // null root: one that left); a marked root not among them is no longer a root.
  void Refresh(const std::vector<uint64_t>& orders, const std::vector<SceneObject*>& roots);
  void Clear();

 private:
  struct Entries {
    uint32_t bit = 0;
    std::vector<Component*> items;
    std::vector<uint64_t> orders;  // beside items: the creation number of each one's root
    std::vector<Component*> freshItems;
    std::vector<uint64_t> freshOrders;
  };
  void Collect(SceneObject& root, uint64_t order);
  void Replace(Entries& list) const;
  void Merge(Entries& list) const;

  std::vector<Entries> lists_;
  BitsOf bitsOf_;
  std::vector<uint64_t> dirty_;
  std::vector<const Transform*> stack_;  // scratch for the walk
};

}  // namespace eng
