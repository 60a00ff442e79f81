# The replay script reader (--script FILE) taking any bytes. Seed it with a few scripts:
#
#   mkdir -p corpus/script && echo '[{"frame": 3, "tap": [640, 400]}]' > corpus/script/tap.json
#   build-fuzz/fuzz/fuzz_script -max_total_time=120 corpus/script
sniper_fuzz_target(script ${CMAKE_CURRENT_LIST_DIR}/script_fuzz.cpp LIBS sniper_input)
