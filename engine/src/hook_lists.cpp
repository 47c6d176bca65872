#include "hook_lists.h"

#include <algorithm>

namespace eng {

namespace {
// Up to this many changed roots a refresh replaces each one's range in place; beyond it one
// merge of the whole list costs less.
constexpr size_t kInPlaceRoots = 16;
// With at least one root in this many marked, the marked ones are found by one walk along
// the roots rather than a search each.
constexpr size_t kDenseMarks = 8;
}  // namespace

namespace {
uint32_t HooksOf(const Component& c) { return c.Hooks(); }
}  // namespace

HookLists::HookLists(std::vector<uint32_t> bits, BitsOf bitsOf) : bitsOf_(bitsOf ? bitsOf : &HooksOf) {
  for (uint32_t bit : bits) AddList(bit);
}

int HookLists::AddList(uint32_t bit) {
  Entries& e = lists_.emplace_back();
  e.bit = bit;
  return static_cast<int>(lists_.size()) - 1;
}

void HookLists::Refresh(const std::vector<uint64_t>& orders, const std::vector<SceneObject*>& roots) {
  if (dirty_.empty()) return;
  // Marks mostly come in creation order already (many roots made or destroyed in a row).
  if (!std::is_sorted(dirty_.begin(), dirty_.end())) std::sort(dirty_.begin(), dirty_.end());
  dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
  for (Entries& l : lists_) {
    l.freshItems.clear();
    l.freshOrders.clear();
  }
  // Both sorted: each marked root is looked for from where the last one was found, by steps
  // when many are marked, else by halving. A root being destroyed has nothing to collect.
  const bool dense = dirty_.size() * kDenseMarks >= orders.size();
  auto from = orders.begin();
  for (uint64_t order : dirty_) {
    if (dense) {
      while (from != orders.end() && *from < order) ++from;
    } else {
      from = std::lower_bound(from, orders.end(), order);
    }
    if (from == orders.end()) break;
    if (*from != order) continue;
    SceneObject* root = roots[static_cast<size_t>(from - orders.begin())];
    if (root && !root->IsDestroying()) Collect(*root, order);
  }
  for (Entries& l : lists_) {
    if (dirty_.size() <= kInPlaceRoots) Replace(l);
    else Merge(l);
  }
  dirty_.clear();
}

void HookLists::Clear() {
  for (Entries& l : lists_) {
    l.items.clear();
    l.orders.clear();
  }
  dirty_.clear();
}

// Depth first, components before children, skipping what is being destroyed.
void HookLists::Collect(SceneObject& root, uint64_t order) {
  stack_.clear();
  stack_.push_back(&root.GetTransform());
  while (!stack_.empty()) {
    const Transform* t = stack_.back();
    stack_.pop_back();
    SceneObject& o = t->Object();
    if (o.IsDestroying()) continue;
    for (const auto& c : o.Components()) {
      uint32_t hooks = bitsOf_(*c);
      if (!hooks || c->IsDestroying()) continue;
      for (Entries& l : lists_)
        if (hooks & l.bit) {
          l.freshItems.push_back(c.get());
          l.freshOrders.push_back(order);
        }
    }
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack_.push_back(*it);
  }
}

// Each changed root's old range gives way to its fresh entries.
void HookLists::Replace(Entries& l) const {
  for (uint64_t order : dirty_) {
    auto [flo, fhi] = std::equal_range(l.freshOrders.begin(), l.freshOrders.end(), order);
    auto [lo, hi] = std::equal_range(l.orders.begin(), l.orders.end(), order);
    size_t at = static_cast<size_t>(lo - l.orders.begin());
    size_t oldCount = static_cast<size_t>(hi - lo);
    size_t from = static_cast<size_t>(flo - l.freshOrders.begin());
    size_t newCount = static_cast<size_t>(fhi - flo);
    if (oldCount == 0 && newCount == 0) continue;
    size_t common = std::min(oldCount, newCount);
    std::copy_n(l.freshItems.begin() + from, common, l.items.begin() + at);
    if (newCount > oldCount) {
      l.items.insert(l.items.begin() + at + common, l.freshItems.begin() + from + common,
                     l.freshItems.begin() + from + newCount);
      l.orders.insert(l.orders.begin() + at + common, newCount - common, order);
    } else if (oldCount > newCount) {
      l.items.erase(l.items.begin() + at + common, l.items.begin() + at + oldCount);
      l.orders.erase(l.orders.begin() + at + common, l.orders.begin() + at + oldCount);
    }
  }
}

// One pass over the old list, the changed roots' entries taken from the fresh ones.
void HookLists::Merge(Entries& l) const {
  std::vector<Component*> items;
  std::vector<uint64_t> orders;
  items.reserve(l.items.size() + l.freshItems.size());
  orders.reserve(items.capacity());
  size_t i = 0, f = 0, d = 0;
  while (i < l.items.size() || f < l.freshItems.size()) {
    uint64_t oldOrder = i < l.items.size() ? l.orders[i] : UINT64_MAX;
    uint64_t freshOrder = f < l.freshItems.size() ? l.freshOrders[f] : UINT64_MAX;
    if (freshOrder <= oldOrder) {
      items.push_back(l.freshItems[f]);
      orders.push_back(freshOrder);
      ++f;
      continue;
    }
    while (d < dirty_.size() && dirty_[d] < oldOrder) ++d;
    if (d == dirty_.size() || dirty_[d] != oldOrder) {
      items.push_back(l.items[i]);
      orders.push_back(oldOrder);
    }
    ++i;
  }
  l.items.swap(items);
  l.orders.swap(orders);
}

}  // namespace eng
