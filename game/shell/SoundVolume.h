#pragma once
// The player's sound volume: the stored setting "SoundVolume", 0 (silent) to 100, 80 when
// absent, set with the main menu's slider.
#include <string>

#include "engine/object.h"
#include "engine/settings.h"
#include "engine/ui.h"

inline constexpr const char* kSoundVolumeKey = "SoundVolume";
inline constexpr int kDefaultSoundVolume = 80;

// Reads the stored volume. A value out of range or not a number is a warning (once while it
// stays the same) and the default.
class SoundVolumeReader {
 public:
  int Read(const eng::Settings& settings);

 private:
  std::string warned_;
};

// On the main menu's volume slider (0..100): shows the stored volume and stores what the
// player sets.
class SoundVolumeSlider : public eng::Component {
 public:
  void OnCreate() override;

 private:
  SoundVolumeReader reader_;
};

// On a button or toggle: a click when the finger comes down on it while it is
// interactable, on the object's AudioSource (the press, so the sound is where the tap is,
// and before the click's action may close the screen).
class UIClickSound : public eng::Component {
 public:
  void OnPointerDown(eng::PointerEventData& e) override;
};
