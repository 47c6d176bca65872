#include "engine/handle.h"

namespace eng {
namespace {
// Generations are drawn from one process-wide sequence, so a handle kept from an earlier
// engine (a static Instance, say) never resolves to an object of a later one.
uint32_t g_generation = 0;
uint32_t NextGeneration() {
  if (++g_generation == 0) ++g_generation;
  return g_generation;
}
}

Tracked::~Tracked() {
  if (auto* reg = HandleRegistry::Find(id_.owner); reg && id_.generation != 0) reg->Release(*this);
}

std::vector<HandleRegistry*>& HandleRegistry::Tables() {
  static std::vector<HandleRegistry*> tables(1, nullptr);  // serial 0 names no table
  return tables;
}

HandleRegistry::HandleRegistry() {
  slots_.reserve(1024);
  slots_.emplace_back();  // slot 0 is never used, so a zeroed id never resolves
  serial_ = static_cast<uint32_t>(Tables().size());
  Tables().push_back(this);
}

HandleRegistry::~HandleRegistry() { Tables()[serial_] = nullptr; }

void HandleRegistry::Register(Tracked& t) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    slots_[index].generation = NextGeneration();
  }
  slots_[index].ptr = &t;
  t.id_ = {index, slots_[index].generation, serial_};
}

void HandleRegistry::Release(Tracked& t) {
  HandleId id = t.id_;
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  s.ptr = nullptr;
  s.generation = NextGeneration();
  free_.push_back(id.index);
  t.id_ = {};
}

void ThrowMissing(const char* what) { throw MissingObjectError(std::string("missing object: ") + what); }

}  // namespace eng
