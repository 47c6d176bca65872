// The scene hash: FNV-1a over the state a frame leaves behind.
#include "scene_hash.h"

#include <cstdio>
#include <type_traits>
#include <variant>

#include "engine/published.h"

namespace app {
namespace {

// FNV-1a over the bytes of what the frame left behind.
class Hasher {
 public:
  void Bytes(const void* data, size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  template <class T>
  void Value(const T& v) {
    // The raw bytes are hashed, so a type such as std::string must be kept out: its bytes include
    // a pointer that differs from run to run. It also means that 0.0 and -0.0 hash differently.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& s) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" differs
    // from "a" then "bc".
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  uint64_t Result() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

// The hash depends on the order of the fields, so adding, removing or moving one changes the
// result and hashes recorded earlier no longer match.
uint64_t SceneHash(eng::Engine& engine) {
  Hasher h;
  h.Value(engine.FrameCount());
  h.Value(engine.Time());
  h.Value(engine.TimeScale());
  h.Value(engine.ActiveSceneIndex());
  eng::Random random = engine.GetRandom();  // a copy: the next draw tells the state, untouched
  h.Value(random.Next());
  engine.ForEachObject([&](eng::SceneObject& o) {
    h.Text(o.Name());
    h.Value(o.ActiveSelf());
    h.Value(o.ActiveInHierarchy());
    const eng::Transform& t = o.GetTransform();
    h.Value(t.LocalPosition());
    h.Value(t.LocalRotation());
    h.Value(t.LocalScale());
    if (auto* rt = dynamic_cast<const eng::RectTransform*>(&t)) {
      h.Value(rt->AnchoredPosition());
      h.Value(rt->sizeDelta);
    }
    // The count marks where one object's components end, as the length does for a text.
    h.Value(o.Components().size());
    for (const auto& c : o.Components()) {
      h.Value(c->Enabled());
      if (auto* text = dynamic_cast<const eng::Text*>(c.get())) h.Text(text->text);
      eng::PublishedValues published;
      c->Publish(published);
      for (const auto& v : published.Values()) {
        h.Text(v.name);
        h.Value(v.value);
      }
    }
  });
  for (const auto& [key, value] : engine.GetSettings().Values()) {
    h.Text(key);
    if (auto* i = std::get_if<int>(&value)) h.Value(*i);
    else h.Text(std::get<std::string>(value));
  }
  const eng::Input& in = engine.GetInput();
  for (const eng::Touch& touch : in.Touches()) {
    h.Value(touch.fingerId);
    h.Value(touch.phase);
    h.Value(touch.position);
  }
  h.Value(in.MousePosition());
  h.Value(in.Acceleration());
  return h.Result();
}

// The scene's hash, and the HTTP results handed over in the frame when there were any.
uint64_t FrameHash(uint64_t sceneHash, const HandedOver& handed) {
  // A frame without results keeps the scene's hash unchanged; otherwise that hash becomes the
  // first value of a new one.
  if (handed.empty()) return sceneHash;
  Hasher h;
  h.Value(sceneHash);
  for (const auto& [request, result] : handed) {
    h.Value(request);
    h.Value(result.networkError);
    h.Value(result.status);
    h.Text(result.error);
    h.Text(result.body);
  }
  return h.Result();
}

std::string HashText(uint64_t hash) {
  // Sixteen digits and the terminator. Zero padding keeps the width fixed: 255 becomes
  // 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace app
