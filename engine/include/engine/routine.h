#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's frame loop.
//
//   eng::Routine Blink() {
//     co_await eng::WaitSeconds(0.5f);        // scaled game time
//     co_await eng::NextFrame();              // the next frame's routine step
//     co_await eng::EndOfFrame();             // after the after-all-updates hooks and rendering
//     co_await eng::WaitRealSeconds(1.5f);    // unscaled time
//     co_await eng::WaitUntil([&] { return ready_; });  // checked at once, then once a frame
//     co_await OtherRoutine();                // runs it (same owner) and waits for its end
//     co_await eng::WaitFor(loadOperation);   // an AsyncOperation
//   }
//
// A wait never resumes in the frame in which it began. Write routines as member functions
// (or free functions taking what they need by value); a lambda's captures do not live in the
// coroutine frame.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/async.h"

namespace eng {

enum class WaitKind { None, Frame, EndOfFrame, Seconds, RealSeconds, Until, While, Child, Async };

class Routine;

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;
  std::unique_ptr<Routine> child;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await on a routine runs it as a routine of the same owner and waits for its end.
  struct ChildAwaiter {
    std::unique_ptr<Routine> child;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) {
      h.promise().wait = WaitRequest{};
      h.promise().wait.kind = WaitKind::Child;
      h.promise().wait.child = std::move(child);
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return {std::make_unique<Routine>(std::move(*this))}; }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

namespace detail {
struct SimpleAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitRequest{};
    h.promise().wait.kind = kind;
    h.promise().wait.seconds = seconds;
  }
  void await_resume() const noexcept {}
};
struct PredicateAwaiter {
  WaitKind kind;
  std::function<bool()> predicate;
  bool Satisfied() const { return kind == WaitKind::Until ? predicate() : !predicate(); }
  bool await_ready() const { return Satisfied(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitRequest{};
    h.promise().wait.kind = kind;
    h.promise().wait.predicate = predicate;
  }
  void await_resume() const noexcept {}
};
struct AsyncAwaiter {
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const { return !operation || operation->IsDone(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitRequest{};
    h.promise().wait.kind = WaitKind::Async;
    h.promise().wait.operation = operation;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::SimpleAwaiter NextFrame() { return {WaitKind::Frame}; }
inline detail::SimpleAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }
inline detail::SimpleAwaiter WaitSeconds(double s) { return {WaitKind::Seconds, s}; }
inline detail::SimpleAwaiter WaitRealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
inline detail::PredicateAwaiter WaitUntil(std::function<bool()> p) { return {WaitKind::Until, std::move(p)}; }
inline detail::PredicateAwaiter WaitWhile(std::function<bool()> p) { return {WaitKind::While, std::move(p)}; }
// A null operation counts as done.
inline detail::AsyncAwaiter WaitFor(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }

}  // namespace eng
