/*
 * Answers which characters stand near a point by filing them into cells once a frame and reading
 * just the cells a search touches. Near calls Build when the frame has changed, then collects,
 * reorders and resolves the entries. Searches share the same buffers, so a returned list holds
 * only until the next call to Near.
 */
#include "KitCharacterGrid.h"

#include <algorithm>
#include <cmath>

namespace kit {

KitCharacterGrid& KitCharacterGrid::Of(eng::Engine& engine) {
  if (auto* grid = engine.GetModule<KitCharacterGrid>()) return *grid;
  return engine.AddModule<KitCharacterGrid>(engine);
}

int32_t KitCharacterGrid::CellX(float x) const {
  return std::clamp(static_cast<int32_t>(std::floor((x - originX_) / cellSize_)), 0, cellsX_ - 1);
}

int32_t KitCharacterGrid::CellZ(float z) const {
  return std::clamp(static_cast<int32_t>(std::floor((z - originZ_) / cellSize_)), 0, cellsZ_ - 1);
}

void KitCharacterGrid::Build() {
  builtFrame_ = engine_.FrameCount();
  scratch_.clear();
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  for (KitCharacter* c : engine_.FindObjectsOfType<KitCharacter>()) {
    eng::Vec3 p = c->GetTransform().Position();
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) p = eng::Vec3(0);  // still found, by the edge cells
    if (scratch_.empty()) minX = maxX = p.x, minZ = maxZ = p.z;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    scratch_.push_back({static_cast<uint32_t>(scratch_.size()), c, p.x, p.z});
  }
  originX_ = minX, originZ_ = minZ;
  // Cells grow once the extent passes 64 x 32 = 2048: an extent of 3200 gives cells of 50, and the
  // 65th column for the far edge is clamped into the last.
  cellSize_ = std::max({kCellSize, (maxX - minX) / kMaxCells, (maxZ - minZ) / kMaxCells});
  cellsX_ = std::clamp(static_cast<int32_t>((maxX - minX) / cellSize_) + 1, 1, kMaxCells);
  cellsZ_ = std::clamp(static_cast<int32_t>((maxZ - minZ) / cellSize_) + 1, 1, kMaxCells);
  // A counting sort by cell keeps each cell's characters in their order.
  cellStart_.assign(static_cast<size_t>(cellsX_) * cellsZ_ + 1, 0);
  auto cellOf = [&](const Entry& e) { return static_cast<size_t>(CellZ(e.z)) * cellsX_ + CellX(e.x); };
  // Counting one slot ahead makes the running sum give the starts: counts 2, 0, 1 become 0, 2, 2,
  // 3.
  for (const Entry& e : scratch_) ++cellStart_[cellOf(e) + 1];
  for (size_t i = 1; i < cellStart_.size(); ++i) cellStart_[i] += cellStart_[i - 1];
  entries_.resize(scratch_.size());
  std::vector<uint32_t>& next = cellNext_;
  next.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (Entry& e : scratch_) entries_[next[cellOf(e)]++] = std::move(e);
}

const std::vector<KitCharacter*>& KitCharacterGrid::Near(eng::Vec3 at, float radius) {
  if (builtFrame_ != engine_.FrameCount()) Build();
  near_.clear();
  if (entries_.empty()) return near_;
  found_.clear();
  const float reach = radius + kSlack;
  const int32_t x0 = CellX(at.x - reach), x1 = CellX(at.x + reach);
  const int32_t z0 = CellZ(at.z - reach), z1 = CellZ(at.z + reach);
  for (int32_t cz = z0; cz <= z1; ++cz) {
    const size_t row = static_cast<size_t>(cz) * cellsX_;
    // Cells x0 to x1 of a row lie side by side in entries_, so one run covers them. Whole cells
    // are taken, with no distance test.
    for (uint32_t i = cellStart_[row + x0]; i < cellStart_[row + x1 + 1]; ++i) found_.push_back(&entries_[i]);
  }
  // The entries were gathered cell by cell, so the order of the engine's index has to be restored.
  std::sort(found_.begin(), found_.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
  for (const Entry* e : found_)
    if (KitCharacter* c = e->character.Get()) near_.push_back(c);
  return near_;
}

}  // namespace kit
