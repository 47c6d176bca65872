/*
 * Follows a match to its end and settles the outcome. AICountSet raises isGameOver when the count
 * lands on one, and OnUpdate acts on it in its next pass; PlayerDied settles the outcome at once.
 * Both write matchEnd only while it is None, so the first outcome stands, and both finish in
 * ShowResult.
 */
#include "shell/DataItem.h"

#include "engine/engine.h"
#include "engine/published.h"
#include "engine/saturate.h"
#include "shell/EndUI.h"
#include "shell/Pause_UI.h"
#include "shell/UIManager.h"

eng::Ref<DataItem> DataItem::Instance;
static const eng::StaticReset kResetMatchData("DataItem", [] { DataItem::Instance.Reset(); });

void DataItem::OnCreate() { Instance = this; }

void DataItem::OnStart() {
  isGameStart = false;
  ai_count = participants;
  dete_obj1->SetActive(false);
  dete_obj2->SetActive(false);
}

void DataItem::OnUpdate() {
  GetEngine().SetTimeScale(gameSpeed);
  if (ai_count <= 1 && isGameOver) {
    // Cleared so that the end is handled once and not on every later frame.
    isGameOver = false;
    ai_count = 1;
    if (matchEnd == MatchEnd::None) matchEnd = playerDead ? MatchEnd::PlayerDied : MatchEnd::LastOneStanding;
    ShowResult();
  }
}

// The menu, the armory or a later match must not run at this match's speed.
void DataItem::OnDestroy() { GetEngine().SetTimeScale(1); }

void DataItem::ShowResult() {
  if (resultShown_) return;
  resultShown_ = true;
  UIManager::Instance->ShowUI<EndUI>("EndUI", -1, 0, nullptr);
}

const eng::OperationTable* DataItem::Operations() const {
  static const eng::OperationTable table{
      eng::Op("PauseGame", &DataItem::PauseGame),     eng::Op("ResumeGame", &DataItem::ResumeGame),
      eng::Op("SpeedUpGame", &DataItem::SpeedUpGame), eng::Op("AICountSet", &DataItem::AICountSet),
      eng::Op("ShowDete", &DataItem::ShowDete),       eng::Op("PlayerDied", &DataItem::PlayerDied),
  };
  return &table;
}

// The argument is a change, not a total: with two left, -1 leaves one and raises isGameOver.
void DataItem::AICountSet(int count) {
  ai_count = eng::SaturatingAdd(ai_count, count, "AI count");
  if (ai_count == 1) isGameOver = true;
}

void DataItem::ShowDete() {
  dete_obj1->SetActive(true);
  dete_obj2->SetActive(true);
}

void DataItem::PauseGame() {
  UIManager::Instance->ShowUI<Pause_UI>("Pause_UI", -1, 0, nullptr);
  // Takes effect when OnUpdate next writes it to the engine's time scale.
  gameSpeed = 0;
}

// Returns to normal speed, not to the speed before the pause: a match running at 3 resumes at 1.
void DataItem::ResumeGame() { gameSpeed = 1; }

void DataItem::SpeedUpGame(float speed) { gameSpeed = speed; }

void DataItem::PlayerDied() {
  playerDead = true;
  if (matchEnd == MatchEnd::None) matchEnd = MatchEnd::PlayerDied;
  ShowResult();
}

void DataItem::Publish(eng::PublishedValues& out) const {
  out.Number("ai_count", ai_count);
  out.Flag("isGameStart", isGameStart);
  out.Flag("isGameOver", isGameOver);
}
