#pragma once
// Checked handles between scene objects. A handle names its owner (the slot table of the
// engine that made the object), a slot and the slot's generation; the slot is released when
// its object or component is removed at the end of a frame, so a handle to something
// destroyed then tests false, and using it throws MissingObjectError. A handle resolves in
// its own engine's table whatever other engines exist, and tests false once that engine is
// gone.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

class MissingObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: never set
  uint32_t owner = 0;       // the serial of the slot table it lives in
  bool operator==(const HandleId&) const = default;
};

// Anything a handle can name: scene objects and components.
class Tracked {
 public:
  virtual ~Tracked();
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  HandleId Id() const { return id_; }

 private:
  friend class HandleRegistry;
  HandleId id_;
};

// Slot table of one engine. Tracked things register when created and release their slot
// when removed. Every table has a serial of its own, never reused in the process; handles
// find their table by it. Tables belong to the main thread.
class HandleRegistry {
 public:
  HandleRegistry();
  ~HandleRegistry();
  void Register(Tracked& t);
  void Release(Tracked& t);
  Tracked* Resolve(HandleId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }
  // The live table with that serial, or null.
  static HandleRegistry* Find(uint32_t serial) {
    return serial < Tables().size() ? Tables()[serial] : nullptr;
  }
  static Tracked* Lookup(HandleId id) {
    HandleRegistry* reg = Find(id.owner);
    return reg ? reg->Resolve(id) : nullptr;
  }
  uint32_t Serial() const { return serial_; }
  size_t LiveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Tracked* ptr = nullptr;
    uint32_t generation = 1;
  };
  // Indexed by serial; a table's entry turns null when it is destroyed.
  static std::vector<HandleRegistry*>& Tables();
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  uint32_t serial_ = 0;
};

[[noreturn]] void ThrowMissing(const char* what);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? p->Id() : HandleId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.Id()) {}

  // Null when unset or the target is gone.
  T* Get() const { return static_cast<T*>(HandleRegistry::Lookup(id_)); }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  T& Checked() const {
    T* p = Get();
    if (!p) ThrowMissing(id_.generation == 0 ? "reference not set" : "referenced object was destroyed");
    return *p;
  }
  HandleId Id() const { return id_; }
  bool IsSet() const { return id_.generation != 0; }
  void Reset() { id_ = {}; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  HandleId id_;
};

}  // namespace eng
