# The scene and template reader, with every component type the game registers.
sniper_fuzz_target(scene scene_fuzz.cpp LIBS sniper_game)
target_compile_definitions(fuzz_scene PRIVATE SNIPER_CONTENT_DIR="${SNIPER_CONTENT_DIR}")
