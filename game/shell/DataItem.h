#pragma once
// The state of one match: participants left, start and end flags, the landing sequence's
// one-shot permissions and the game speed, applied to the global time scale every frame and
// set back to 1 when the match scene goes, however it is left.
#include <cstdint>

#include "engine/object.h"

class DataItem : public eng::Component {
 public:
  // How the match came to its end, which decides the result screen's outcome.
  enum class MatchEnd { None, LastOneStanding, PlayerDied };

  static eng::Ref<DataItem> Instance;

  // Everyone in the match, the player included: the count each match starts from.
  int32_t participants = 15;
  int32_t ai_count = 15;
  bool isGameOver = false;
  bool isGameStart = false;
  eng::ObjectRef dete_obj1;
  eng::ObjectRef dete_obj2;
  bool checkCanFreefall = false;
  bool checkCanParachute = false;
  eng::Ref<eng::Transform> player;
  float gameSpeed = 1;
  // The player counts as alive until a death is reported.
  bool playerDead = false;
  MatchEnd matchEnd = MatchEnd::None;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  const eng::OperationTable* Operations() const override;
  void Publish(eng::PublishedValues& out) const override;

  int32_t GetAICount() const { return ai_count; }
  void AICountSet(int count);
  void ShowDete();
  void PauseGame();
  void ResumeGame();
  void SpeedUpGame(float speed);
  // The death notice: marks the player dead and opens the result screen (a loss).
  void PlayerDied();

 private:
  // Opens the result screen the first time only: a later death or count change, also while
  // the player is already on the way back to the main menu, leaves it where it is.
  void ShowResult();
  bool resultShown_ = false;
};
