# The promotion servers' lists and pages, the geo services' replies, the promotion settings
# file and the links and addresses they hold, read from any bytes. Seed it with the sample
# server's files:
#
#   python3 tools/promo_server.py --write-only && mkdir -p corpus/promotion
#   find build/promo-tree -name '*.html' -exec cp {} corpus/promotion/ \;
#   cp content/promotion.json corpus/promotion/
#   build-fuzz/fuzz/fuzz_promotion -max_total_time=300 corpus/promotion
sniper_fuzz_target(promotion ${CMAKE_CURRENT_LIST_DIR}/promotion_fuzz.cpp
                   ${CMAKE_SOURCE_DIR}/game/promotion/promo_text.cpp
                   ${CMAKE_SOURCE_DIR}/game/promotion/promo_config.cpp LIBS sniper_scene)
target_include_directories(fuzz_promotion PRIVATE ${CMAKE_SOURCE_DIR})
