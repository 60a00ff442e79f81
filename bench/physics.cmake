# Ray casts and steps of a level-sized physics world.
add_executable(physics_bench ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
target_link_libraries(physics_bench PRIVATE sniper_physics benchmark::benchmark)
