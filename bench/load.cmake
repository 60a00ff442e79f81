# Loading objects and scene files: the cost per component stays flat as objects grow.
add_executable(load_bench ${CMAKE_CURRENT_LIST_DIR}/load_bench.cpp)
target_link_libraries(load_bench PRIVATE sniper_scene benchmark::benchmark)
