# Fifty soldiers of every kind fighting in level 1, headless: the cost of a frame.
add_executable(soldiers_bench ${CMAKE_CURRENT_LIST_DIR}/soldiers_bench.cpp)
target_link_libraries(soldiers_bench PRIVATE sniper_game benchmark::benchmark)
target_compile_definitions(soldiers_bench PRIVATE SNIPER_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
# Counts the heap allocations of the frames (sniper_bench_alloc comes from core.cmake).
target_link_libraries(soldiers_bench PRIVATE sniper_bench_alloc)
