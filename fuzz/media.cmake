# The picture and sound decoders content files go through.
sniper_fuzz_target(image image_fuzz.cpp LIBS sniper_render)
sniper_fuzz_target(sound sound_fuzz.cpp LIBS sniper_audio)
sniper_fuzz_target(model model_fuzz.cpp LIBS sniper_render)
