#include "zarn/host/heap_policy.hpp"

#include <malloc.h>

namespace zarn::host {

namespace {

// Blocks up to this size come from the heap, not from mappings of their own
// that are unmapped again when freed (glibc's own ceiling for the size it
// would otherwise settle on itself).
constexpr int kMapThreshold = 32 << 20;
// The heap gives memory back only when this much lies free at its top.
constexpr int kTrimThreshold = 64 << 20;

}  // namespace

void keep_freed_heap_memory() {
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

void give_back_freed_heap_memory() {
  malloc_trim(0);
}

}  // namespace zarn::host
