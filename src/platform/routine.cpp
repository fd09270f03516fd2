#include "platform/routine.h"

#include <array>
#include <new>

namespace tess {

namespace {

// Free frames by size, in steps of 64 bytes up to 2 KiB; larger frames go to the heap each time.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  std::array<FreeFrame*, kClasses> free{};
  ~FramePool() {
    for (FreeFrame* f : free)
      while (f) ::operator delete(std::exchange(f, f->next));
  }
};

thread_local FramePool pool;

std::size_t sizeClass(std::size_t size) {
  return (size + kStep - 1) / kStep;  // 1 .. : class c holds frames of c * kStep bytes
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = sizeClass(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeFrame* f = pool.free[c]) {
    pool.free[c] = f->next;
    return f;
  }
  const std::size_t bytes = c * kStep;  // the whole class, so any frame of it can reuse this one
  return ::operator new(bytes);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = sizeClass(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  pool.free[c] = new (frame) FreeFrame{pool.free[c]};
}

}  // namespace tess
