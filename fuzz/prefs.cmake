# The preference store opening a file of any bytes (the player's store is outside input).
# Seed it with stores the game wrote, and give it a memory-backed temporary folder: every input
# opens, checks and writes a store several times, and fsync on a disk makes that slow.
#
#   mkdir -p corpus/prefs && build/sniper --headless --frames 10 --prefs corpus/prefs/fresh.db
#   build/sniper --headless --frames 200 --scene assult_scene --prefs corpus/prefs/level.db
#   TMPDIR=/dev/shm build-fuzz/fuzz/fuzz_prefs -max_total_time=300 corpus/prefs
sniper_fuzz_target(prefs ${CMAKE_CURRENT_LIST_DIR}/prefs_fuzz.cpp LIBS sniper_prefs)
