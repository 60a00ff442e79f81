# The start of a level as a player meets it, with the navigation the build baked and without.
add_executable(start_bench ${CMAKE_CURRENT_LIST_DIR}/start_bench.cpp)
target_link_libraries(start_bench PRIVATE sniper_game benchmark::benchmark)
target_compile_definitions(start_bench PRIVATE SNIPER_CONTENT_DIR="${SNIPER_CONTENT_DIR}"
                                               SNIPER_NAV_PACK_DIR="${SNIPER_NAV_PACK_DIR}")
add_dependencies(start_bench nav_packs)
