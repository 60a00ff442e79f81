# The JSON reader every settings file, level file and server reply goes through, on any
# bytes: it answers (a value, or a line naming the place) and never throws or crashes.
#
#   mkdir -p corpus/json && cp content/promotion.json content/settings/*.json \
#       content/templates/level_1_env.json corpus/json/
#   build-fuzz/fuzz/fuzz_json_text -max_total_time=300 corpus/json
sniper_fuzz_target(json_text ${CMAKE_CURRENT_LIST_DIR}/json_text_fuzz.cpp LIBS sniper_files)
