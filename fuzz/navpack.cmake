# The shipped navigation pack reader, the tile check and Detour's queries on what passes,
# taking any bytes (a pack is a file of the installed game, which anyone may replace; the
# target makes every checksum match, so the damage reaches the tile check). Seed it with the
# packs the build baked:
#
#   mkdir -p corpus/navpack && cp build/nav/*.navpack corpus/navpack/
#   build-fuzz/fuzz/fuzz_navpack -runs=1000000 -max_len=200000 corpus/navpack
sniper_fuzz_target(navpack ${CMAKE_CURRENT_LIST_DIR}/navpack_fuzz.cpp
                   LIBS sniper_nav RecastNavigation::Detour)
