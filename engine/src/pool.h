#pragma once
// A pool of one kind of thing: blocks of slots that never move, a freed slot reused by the
// next one made. Making and freeing cost no allocation once the pool has grown to its peak,
// and pointers to live items stay valid until they are freed.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng {

template <class T>
class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() { Clear(); }

  // A new item made from the arguments, and its slot.
  template <class... A>
  std::pair<T*, uint32_t> Make(A&&... args) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = count_++;
      if (slot / kBlock == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<Block>());
      live_.push_back(false);
    }
    T* item = std::construct_at(Address(slot), std::forward<A>(args)...);
    live_[slot] = true;
    return {item, slot};
  }
  void Free(uint32_t slot) {
    if (slot >= count_ || !live_[slot]) return;
    live_[slot] = false;
    std::destroy_at(Address(slot));
    free_.push_back(slot);
  }
  // The live item at that slot, or null.
  T* Find(uint32_t slot) const { return slot < count_ && live_[slot] ? Address(slot) : nullptr; }
  T& At(uint32_t slot) const { return *Address(slot); }
  size_t LiveCount() const { return count_ - free_.size(); }
  // Frees every item; the blocks stay for reuse.
  void Clear() {
    for (uint32_t s = 0; s < count_; ++s)
      if (live_[s]) Free(s);
  }

 private:
  static constexpr uint32_t kBlock = 256;
  struct Block {
    alignas(T) unsigned char bytes[kBlock * sizeof(T)];
  };
  T* Address(uint32_t slot) const {
    return std::launder(reinterpret_cast<T*>(blocks_[slot / kBlock]->bytes) + slot % kBlock);
  }
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<bool> live_;
  std::vector<uint32_t> free_;
  uint32_t count_ = 0;
};

}  // namespace eng
