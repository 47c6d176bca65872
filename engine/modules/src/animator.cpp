/*
 * Plays one state at a time on a clock of its own, with a second state running beside it during a
 * fade until it takes over. CrossFadeInFixedTime only records a request, which the next Advance
 * turns into a fade, while Play switches at once and drops both request and fade. OnLateUpdate
 * feeds Advance the frame's delta time. States and their name hashes sit in parallel lists, so an
 * index from IndexOf serves both. Advance does not consult the stored parameters.
 */
#include "engine/modules/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace eng {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  if (!valid) return false;
  int h = AnimatorHash(name);
  return h == shortNameHash || h == fullPathHash;
}

void Animator::AddState(AnimatorState state) {
  int hash = AnimatorHash(state.name);
  if (IndexOf(hash) >= 0) {
    Log::Warning("Animator on '" + Name() + "': state " + state.name + " is defined twice; the first one stays");
    return;
  }
  // The negated comparison also catches NaN, for which >= is false, and isfinite rules out
  // infinity, so stored times are finite and at least 0.
  if (!(state.length >= 0) || !std::isfinite(state.length)) state.length = 0;
  if (!(state.nextFade >= 0) || !std::isfinite(state.nextFade)) state.nextFade = 0;
  states_.push_back(std::move(state));
  hashes_.push_back(hash);
}

int Animator::IndexOf(int hash) const {
  auto it = std::find(hashes_.begin(), hashes_.end(), hash);
  return it == hashes_.end() ? -1 : static_cast<int>(it - hashes_.begin());
}

bool Animator::HasState(int hash) const { return IndexOf(hash) >= 0; }

int Animator::GetInteger(int id) const {
  auto it = ints_.find(id);
  return it == ints_.end() ? 0 : it->second;
}

bool Animator::GetBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

float Animator::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetFloat(int id, float value) {
  if (!std::isfinite(value)) return;
  floats_[id] = value;
  // Drops any speed left from damping, so a later damped call starts from rest.
  floatSpeeds_[id] = 0;
}

void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
  if (!std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) return;
  if (dampTime <= 0) {
    SetFloat(id, value);
    return;
  }
  if (deltaTime <= 0) return;
  float& speed = floatSpeeds_[id];
  floats_[id] = math::SmoothDamp(GetFloat(id), value, speed, dampTime, deltaTime);
}

void Animator::CrossFadeInFixedTime(int stateHash, float seconds) {
  if (IndexOf(stateHash) < 0) {
    // An unknown hash is remembered, so a caller that asks for it every frame logs one warning.
    if (std::find(warned_.begin(), warned_.end(), stateHash) == warned_.end()) {
      warned_.push_back(stateHash);
      Log::Warning("Animator on '" + Name() + "': no state with hash " + std::to_string(stateHash));
    }
    return;
  }
  // There is one slot: a second call before the next Advance replaces the first.
  requested_ = stateHash;
  requestedSeconds_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  hasRequest_ = true;
}

void Animator::Play(int stateHash) {
  int index = IndexOf(stateHash);
  if (index < 0) {
    CrossFadeInFixedTime(stateHash, 0);  // warns
    return;
  }
  hasRequest_ = false;
  fading_ = false;
  current_ = {index, 0};
}

void Animator::StartFade(int index, float seconds) {
  if (fading_) current_ = next_;  // a fade that interrupts a fade starts from its target
  if (seconds <= 0) {
    current_ = {index, 0};
    fading_ = false;
    return;
  }
  next_ = {index, 0};
  fadeTime_ = 0;
  fadeLength_ = seconds;
  fading_ = true;
}

void Animator::Advance(float dt) {
  if (states_.empty()) return;
  if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
  if (current_.state < 0) current_ = {0, 0};
  if (hasRequest_) {
    hasRequest_ = false;
    StartFade(IndexOf(requested_), requestedSeconds_);
  }
  // A fade begun just above gets this dt too. A 0.25 s fade in steps of 0.1 ends in the third
  // call, and the new state carries on from about 0.3, not from 0.
  current_.time += dt;
  if (fading_) {
    next_.time += dt;
    fadeTime_ += dt;
    if (fadeTime_ >= fadeLength_) {
      current_ = next_;
      fading_ = false;
    }
    return;
  }
  const AnimatorState& s = states_[static_cast<size_t>(current_.state)];
  if (!s.loop && !s.next.empty() && current_.time >= s.length) {
    int next = IndexOf(AnimatorHash(s.next));
    if (next < 0) return;
    // The overshoot passes to the next state so that chained states keep time: a length of 1
    // reached at 1.05 starts the next at 0.05, with any fade also 0.05 in. One link is followed
    // per call.
    float over = current_.time - s.length;
    StartFade(next, s.nextFade);
    if (fading_) {
      next_.time = over;
      fadeTime_ = over;
    } else {
      current_.time = over;
    }
  }
}

void Animator::OnLateUpdate() { Advance(GetEngine().DeltaTime()); }

AnimatorStateInfo Animator::Info(const Playing& p) const {
  AnimatorStateInfo info;
  if (p.state < 0) return info;
  const AnimatorState& s = states_[static_cast<size_t>(p.state)];
  info.valid = true;
  info.shortNameHash = hashes_[static_cast<size_t>(p.state)];
  info.fullPathHash = AnimatorHash("Base Layer." + s.name);
  info.length = s.length;
  info.loop = s.loop;
  // Not wrapped: a loop of length 2 at time 5 reads 2.5.
  info.normalizedTime = s.length > 0 ? p.time / s.length : 0;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer != 0 || states_.empty()) return {};
  return Info(current_.state < 0 ? Playing{0, 0} : current_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer != 0 || !fading_) return {};
  return Info(next_);
}

bool Animator::IsInTransition(int layer) const { return layer == 0 && fading_; }

}  // namespace eng
