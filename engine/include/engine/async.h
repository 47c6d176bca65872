#pragma once
// Something that finishes later, polled by the frame loop: a scene load, an HTTP request.
// A routine can wait for it with `co_await WaitFor(op)`.

namespace eng {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

}  // namespace eng
