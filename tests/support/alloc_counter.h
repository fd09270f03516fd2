#pragma once
// Counts every global operator new of the program that links alloc_counter.cpp, so tests and
// benchmarks can show that a steady frame allocates nothing.
#include <cstdint>

namespace tess::testing {

// Allocations made so far by this thread.
std::uint64_t allocationCount();

}  // namespace tess::testing
