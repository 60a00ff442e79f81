#pragma once
// The process's resident memory, for runs that watch it grow over many levels.

namespace engine {

// Resident set size in KiB from /proc/self/statm (Linux and Android); 0 where it cannot be
// read. Reads a file: call it at a level start, not every frame.
long long resident_memory_kib();

}  // namespace engine
