# Animation: animators and clip players stepping whole frames.
add_executable(anim_bench ${CMAKE_CURRENT_LIST_DIR}/anim_bench.cpp)
target_link_libraries(anim_bench PRIVATE sniper_anim benchmark::benchmark)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/counting_alloc.cpp)
  # Counts the heap allocations of the frames (sniper_bench_alloc comes from core.cmake).
  target_link_libraries(anim_bench PRIVATE sniper_bench_alloc)
  target_compile_definitions(anim_bench PRIVATE SNIPER_COUNT_ALLOCS=1)
endif()
