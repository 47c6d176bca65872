#pragma once
// The active characters of one engine by square cells of the ground, so a search round a point
// costs what stands near it instead of every character in the match (the AI's target search
// runs for every character a few times a second). The grid is made at the first search of a
// frame from the engine's index of characters, and serves that frame; the searches it answers
// reach kSlack further, so what moved a little since still counts, and the caller checks the
// true distance. A character destroyed since reads as gone.
#include <cstdint>
#include <vector>

#include "KitCharacter.h"
#include "engine/engine.h"
#include "engine/handle.h"

namespace kit {

class KitCharacterGrid : public eng::EngineModule {
 public:
  // The engine's grid, made the first time it is asked for (not while modules run).
  static KitCharacterGrid& Of(eng::Engine& engine);

  explicit KitCharacterGrid(eng::Engine& engine) : engine_(engine) {}

  // The characters standing (on the ground plane) within `radius` + kSlack of `at`, in the
  // order FindObjectsOfType<KitCharacter>() gives them.
  const std::vector<KitCharacter*>& Near(eng::Vec3 at, float radius);

  static constexpr float kCellSize = 32;  // about the AI's sight: a search reads 2 x 2 to 3 x 3 cells
  static constexpr float kSlack = 8;      // more than anyone moves within one frame's updates

 private:
  struct Entry {
    uint32_t order;  // in FindObjectsOfType's order
    eng::Ref<KitCharacter> character;
    float x, z;
  };
  int32_t CellX(float x) const;
  int32_t CellZ(float z) const;
  void Build();

  eng::Engine& engine_;
  uint64_t builtFrame_ = UINT64_MAX;
  // Cells cover the characters' extent when built, at most kMaxCells a side (larger cells
  // over a wider extent); positions beyond it count in the edge cells.
  static constexpr int32_t kMaxCells = 64;
  float originX_ = 0, originZ_ = 0, cellSize_ = kCellSize;
  int32_t cellsX_ = 0, cellsZ_ = 0;
  std::vector<uint32_t> cellStart_;  // entries of cell i: [cellStart_[i], cellStart_[i + 1])
  std::vector<Entry> entries_;       // by cell, and in order within a cell
  std::vector<Entry> scratch_;
  std::vector<uint32_t> cellNext_;
  std::vector<const Entry*> found_;
  std::vector<KitCharacter*> near_;
};

}  // namespace kit
