# A whole level played by the bot, headless: how many times faster than real time it runs.
add_executable(bot_bench ${CMAKE_CURRENT_LIST_DIR}/bot_bench.cpp)
target_link_libraries(bot_bench PRIVATE sniper_game benchmark::benchmark)
target_compile_definitions(bot_bench PRIVATE SNIPER_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
