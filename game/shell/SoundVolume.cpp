/*
 * Turns the stored volume into a usable number, ties it to the menu's slider and plays press
 * sounds. The slider reads the setting once, on creation, and writes each later change back as a
 * whole number.
 */
#include "SoundVolume.h"

#include <charconv>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/modules/audio.h"

int SoundVolumeReader::Read(const eng::Settings& settings) {
  auto value = settings.Get(kSoundVolumeKey);
  if (!value) {
    // Forgetting the last warning here means that a bad value is reported again if it returns
    // after a good or absent one.
    warned_.clear();
    return kDefaultSoundVolume;
  }
  std::string shown;
  if (const int* v = std::get_if<int>(&*value)) {
    if (*v >= 0 && *v <= 100) {
      warned_.clear();
      return *v;
    }
    shown = std::to_string(*v);
  } else {
    // A number stored as text counts too.
    const std::string& text = std::get<std::string>(*value);
    int n = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "55" gives 55, while "55%" and "101" fall through to the
    // warning.
    if (error == std::errc() && end == text.data() + text.size() && n >= 0 && n <= 100) {
      warned_.clear();
      return n;
    }
    shown = "\"" + text + "\"";
  }
  if (warned_ != shown) {
    warned_ = shown;
    eng::Log::Warning("stored SoundVolume " + shown + " is not a number from 0 to 100; " +
                      std::to_string(kDefaultSoundVolume));
  }
  return kDefaultSoundVolume;
}

void SoundVolumeSlider::OnCreate() {
  auto* slider = GetComponent<eng::Slider>();
  if (!slider) return;
  slider->minValue = 0;
  slider->maxValue = 100;
  slider->wholeNumbers = true;
  // Set without notifying, so showing the stored volume does not count as a change by the player.
  slider->SetValueWithoutNotify(static_cast<float>(reader_.Read(GetEngine().GetSettings())));
  slider->onValueChanged.AddListener([self = eng::Ref<SoundVolumeSlider>(this)](float v) {
    if (auto* s = self.Get()) s->GetEngine().GetSettings().SetInt(kSoundVolumeKey, static_cast<int>(std::lround(v)));
  });
}

void UIClickSound::OnPointerDown(eng::PointerEventData&) {
  auto* selectable = GetComponent<eng::Selectable>();
  // An object without a Selectable still plays its sound; one that is not interactable stays
  // silent.
  if (selectable && !selectable->IsInteractable()) return;
  if (auto* source = GetComponent<eng::AudioSource>()) eng::PlayOneShotOn(*this, source->clip);
}
