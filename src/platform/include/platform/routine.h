#pragma once
// Timed routines: C++20 coroutines that wait seconds of engine time between their steps.
//
//   Routine NextButtonActive(float waitTime) {
//     co_await WaitSeconds{waitTime};
//     NextButton->setActive(true);
//   }
//   engine().startRoutine(*this, NextButtonActive(1.0f));
//
// Creating a routine runs none of its body; the engine starts it (running it up to its first
// wait) when its owner hands it over, resumes it in the routine phase of the first frame whose
// engine time has reached the wait's end, and drops it unrun when its owner is destroyed or its
// scene is unloaded.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace tess {

struct WaitSeconds {
  float seconds;
};

class Routine {
 public:
  struct promise_type {
    float pendingWait = 0.0f;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    std::suspend_always await_transform(WaitSeconds wait) noexcept {
      pendingWait = wait.seconds;
      return {};
    }
    // Routines that re-arm each other (a title animation's loop) would allocate a frame each
    // time; frames are kept for reuse instead, so a steady frame allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  // Runs the body up to its next wait (or its end); returns the seconds it asked to wait.
  float resume() {
    handle_.promise().pendingWait = 0.0f;
    handle_.resume();
    return handle_.promise().pendingWait;
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

}  // namespace tess
