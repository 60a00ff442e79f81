# Rendering cost: a full frame (shadow map, sky, 300 meshes, effects, 50 overlay quads) at
# 1280x800 on SDL's offscreen OpenGL context, and the draw queue alone.
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE sniper_render sniper_bench_alloc benchmark::benchmark)
target_compile_definitions(render_bench PRIVATE SNIPER_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
