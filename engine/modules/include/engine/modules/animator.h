#pragma once
// A small animation state machine per object. Content defines the states (a name, a length,
// looping, and the state that follows at the end); code sets parameters and cross-fades.
//
// TIMING: an animator advances in its after-all-updates hook (engine.h step 9) by the scaled
// frame time, so parameters and cross-fades asked for in the frame's per-frame hooks or
// routines take effect in the same frame, and a paused game holds every animator still.
// A cross-fade runs over its fixed time; until it ends the current state is still the one
// it started from (GetNextAnimatorStateInfo shows the target). A state that does not loop
// and has a next state starts a cross-fade to it when its length has played.
//
// State names are identified by AnimatorHash (StringToHash): the same name gives the same
// hash everywhere. Only the base layer (0) exists.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/modules/name_hash.h"
#include "engine/object.h"

namespace eng {

// The hash of a state or parameter name (NameHash).
constexpr int AnimatorHash(std::string_view name) { return NameHash(name); }

struct AnimatorState {
  std::string name;
  float length = 1;      // seconds
  bool loop = false;
  std::string next;      // state that follows at the end (not looping only); empty: none
  float nextFade = 0;    // seconds of the cross-fade into `next`
};

struct AnimatorStateInfo {
  int shortNameHash = 0;   // hash of the state's name
  int fullPathHash = 0;    // hash of "Base Layer." + name
  float length = 0;
  float normalizedTime = 0;  // played time / length; above 1 once a state has played through
  bool loop = false;
  bool valid = false;  // false: no state (an empty machine, or no next state)
  // "Parachute" or "Base Layer.Parachute".
  bool IsName(std::string_view name) const;
};

class Animator : public Component {
 public:
  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // The first state added is the default, entered when the animator first advances.
  void AddState(AnimatorState state);
  bool HasState(int hash) const;
  bool HasState(std::string_view name) const { return HasState(AnimatorHash(name)); }

  // Parameters exist once written; reading an unknown one gives 0 or false.
  void SetInteger(std::string_view name, int value) { ints_[AnimatorHash(name)] = value; }
  void SetInteger(int id, int value) { ints_[id] = value; }
  int GetInteger(std::string_view name) const { return GetInteger(AnimatorHash(name)); }
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value) { bools_[AnimatorHash(name)] = value; }
  void SetBool(int id, bool value) { bools_[id] = value; }
  bool GetBool(std::string_view name) const { return GetBool(AnimatorHash(name)); }
  bool GetBool(int id) const;
  void SetFloat(std::string_view name, float value) { SetFloat(AnimatorHash(name), value); }
  void SetFloat(int id, float value);
  // Moves the value towards `value` as a critically damped spring with time constant
  // dampTime, over deltaTime; a dampTime of 0 sets it at once.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    SetFloat(AnimatorHash(name), value, dampTime, deltaTime);
  }
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const { return GetFloat(AnimatorHash(name)); }
  float GetFloat(int id) const;

  // Starts a cross-fade to the state over `seconds` at the next advance; an unknown state is
  // a warning (once per state) and no change.
  void CrossFadeInFixedTime(int stateHash, float seconds);
  void CrossFadeInFixedTime(std::string_view stateName, float seconds) {
    CrossFadeInFixedTime(AnimatorHash(stateName), seconds);
  }
  // Jumps to the state at once.
  void Play(int stateHash);
  void Play(std::string_view stateName) { Play(AnimatorHash(stateName)); }

  // Layer 0 only; other layers give an invalid info.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;

  // Advances the machine; the engine calls it once a frame, tests may call it directly.
  void Advance(float dt);
  void OnLateUpdate() override;

 private:
  struct Playing {
    int state = -1;  // index into states_, -1 none
    float time = 0;
  };
  int IndexOf(int hash) const;
  AnimatorStateInfo Info(const Playing& p) const;
  void StartFade(int index, float seconds);

  std::vector<AnimatorState> states_;
  std::vector<int> hashes_;
  std::map<int, int> ints_;
  std::map<int, bool> bools_;
  std::map<int, float> floats_, floatSpeeds_;
  Playing current_, next_;
  float fadeTime_ = 0, fadeLength_ = 0;
  bool fading_ = false;
  int requested_ = 0;  // pending cross-fade target hash
  float requestedSeconds_ = 0;
  bool hasRequest_ = false;
  std::vector<int> warned_;
};

}  // namespace eng
