#pragma once
// Counts heap allocations. Linking sniper_bench_alloc replaces the global operator new and
// delete of the whole executable (every form), so a benchmark can show how many
// allocations a frame makes: take a count before and after.
//
//   const auto before = benchalloc::allocations();
//   ... work ...
//   state.counters["allocs"] = double(benchalloc::allocations() - before);

#include <cstdint>

namespace benchalloc {

// Calls to operator new (any form) since the program began.
std::uint64_t allocations();
// Calls to operator delete with a non-null pointer since the program began.
std::uint64_t deallocations();

// Allocations made since it was constructed (or last reset).
class Counter {
  public:
    Counter() : start_(allocations()) {}
    void reset() { start_ = allocations(); }
    std::uint64_t count() const { return allocations() - start_; }

  private:
    std::uint64_t start_;
};

}  // namespace benchalloc
