# The shipped navigation pack reader taking any bytes (a pack is a file of the installed game,
# which anyone may replace). Seed it with the packs the build baked:
#
#   mkdir -p corpus/navpack && cp build/nav/*.navpack corpus/navpack/
#   build-fuzz/fuzz/fuzz_navpack -max_total_time=120 -max_len=200000 corpus/navpack
sniper_fuzz_target(navpack ${CMAKE_CURRENT_LIST_DIR}/navpack_fuzz.cpp LIBS sniper_nav)
