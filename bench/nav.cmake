# Navigation: the bake of a typical level and 50 agents walking it.
add_executable(nav_bench ${CMAKE_CURRENT_LIST_DIR}/nav_bench.cpp)
target_link_libraries(nav_bench PRIVATE sniper_nav benchmark::benchmark)
if(TARGET sniper_bench_alloc)
  target_link_libraries(nav_bench PRIVATE sniper_bench_alloc)
  target_compile_definitions(nav_bench PRIVATE NAV_BENCH_COUNT_ALLOCS=1)
endif()
