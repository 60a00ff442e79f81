# Engine core benchmarks, and the counting allocator other benchmarks may link
# (target_link_libraries(x PRIVATE sniper_bench_alloc) replaces operator new/delete there).
add_library(sniper_bench_alloc STATIC ${CMAKE_CURRENT_LIST_DIR}/counting_alloc.cpp)
target_include_directories(sniper_bench_alloc PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(core_bench ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp)
target_link_libraries(core_bench PRIVATE sniper_scene sniper_bench_alloc benchmark::benchmark)
