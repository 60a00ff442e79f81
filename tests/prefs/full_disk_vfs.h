#pragma once
// A stand-in for the disk under the preference store, for tests: an SQLite file system over the
// real one that can act as a full disk for the files in one folder, or kill the process at a
// chosen write. Installed as SQLite's default, so the store uses it without knowing.

#include <string>

namespace fulldisk {

// Installs the stand-in (once per process); until told otherwise it only passes calls on.
void install();

// While set, every write to a file under `folder` (and every growth of a shared-memory index
// beside one) fails as on a full disk; empty: the disk has room again.
void set_full(const std::string& folder);

// Kills the process with SIGKILL just before the `n`-th write from now to a file under
// `folder` (0: never).
void kill_at_write(const std::string& folder, int n);

}  // namespace fulldisk
