#pragma once

#include <cstdint>

#include "core/error.hpp"

namespace brivanta::platform {

// A process's memory (this one's for pid 0): resident pages (the working set) and the anonymous
// pages only it holds (its private bytes).
struct ProcessMemory {
    std::uint64_t working_set_bytes = 0;
    std::uint64_t private_bytes = 0;
};

core::Result<ProcessMemory> process_memory(int pid = 0);

// Hands heap pages that hold no live allocation back to the system. Worth calling after a burst of
// short-lived allocations on several threads (each keeps its own heap), before a phase that needs
// much memory.
void release_free_heap_memory();

// How many processors the calling thread may run on (its affinity mask, which it inherited from
// the process unless narrowed), or 0 when the mask cannot be read.
unsigned processors_in_affinity_mask();

// The processors work may spread over: the machine's count bounded by the affinity mask (a
// container's cpuset or a `taskset` narrows the mask, not the machine's count); 1 when either
// cannot be learnt.
unsigned available_parallelism();

}  // namespace brivanta::platform
