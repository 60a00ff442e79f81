# The weapon selection screen's price labels (scene content) read as coin amounts.
#
#   build-fuzz/fuzz/fuzz_price -max_total_time=60
sniper_fuzz_target(price ${CMAKE_CURRENT_LIST_DIR}/price_fuzz.cpp)
target_include_directories(fuzz_price PRIVATE ${CMAKE_SOURCE_DIR})
