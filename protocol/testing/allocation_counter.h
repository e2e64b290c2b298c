// Counts the allocations a thread makes through operator new, for tests and
// benchmarks that hold code to "allocates nothing". Linking this library
// replaces the program's global operator new and delete (with malloc and free
// behind them); only threads inside an AllocationWatch are counted, so the
// rest of the program is unaffected.
#pragma once

#include <cstdint>

namespace KW::testing {

class AllocationWatch {
 public:
  AllocationWatch();
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  // Allocations made on the watching thread since the watch began.
  uint64_t count() const { return count_; }

 private:
  uint64_t count_ = 0;
  uint64_t* outer_ = nullptr;  // a watch this one is nested in
};

}  // namespace KW::testing
