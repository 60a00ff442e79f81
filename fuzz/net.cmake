# Downloaded pictures through the decoder that keeps them at their place (read from the header
# first, scaled down after). Seed it with pictures of every kind the game has:
#
#   mkdir -p corpus/picture && cp content/pictures/*.png corpus/picture/
#   build-fuzz/fuzz/fuzz_picture -runs=1000000 corpus/picture
sniper_fuzz_target(picture ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz.cpp LIBS sniper_net)
