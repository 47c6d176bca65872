#include "engine/handle.h"

namespace eng {
namespace {
HandleRegistry* g_registry = nullptr;  // the live engine's slot table
// Generations are drawn from one process-wide sequence, so a handle kept from an earlier
// engine (a static Instance, say) never resolves to an object of a later one.
uint32_t g_generation = 0;
uint32_t NextGeneration() {
  if (++g_generation == 0) ++g_generation;
  return g_generation;
}
}

Tracked::~Tracked() {
  if (auto* reg = HandleRegistry::Current(); reg && id_.generation != 0) reg->Release(*this);
}

HandleRegistry::HandleRegistry() : previous_(g_registry) {
  slots_.reserve(1024);
  slots_.emplace_back();  // slot 0 is never used, so a zeroed id never resolves
  g_registry = this;
}

HandleRegistry::~HandleRegistry() {
  if (g_registry == this) g_registry = previous_;
}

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
  t.id_ = {index, slots_[index].generation};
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

HandleRegistry* HandleRegistry::Current() { return g_registry; }

void ThrowMissing(const char* what) { throw MissingObjectError(std::string("missing object: ") + what); }

}  // namespace eng
