# Pictures arriving while frames run: the slowest poll of the HTTP client (the frame's share of
# a download) against what decoding the same pictures on the frame would cost.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(OpenSSL REQUIRED)
add_executable(picture_bench ${CMAKE_CURRENT_LIST_DIR}/picture_bench.cpp)
target_include_directories(picture_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(picture_bench PRIVATE sniper_net benchmark::benchmark PkgConfig::HTTPLIB
                      PkgConfig::STB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
