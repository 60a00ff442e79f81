# The ad settings asset and the downloaded ad order file, read from any bytes. Seed it with
# the shipped asset:
#
#   mkdir -p corpus/ads && cp content/settings/AdSettingsData.json corpus/ads/
#   build-fuzz/fuzz/fuzz_ad_settings -max_total_time=300 corpus/ads
sniper_fuzz_target(ad_settings ${CMAKE_CURRENT_LIST_DIR}/ad_settings_fuzz.cpp
                   ${CMAKE_SOURCE_DIR}/game/ads/ad_settings.cpp LIBS sniper_files)
target_include_directories(fuzz_ad_settings PRIVATE ${CMAKE_SOURCE_DIR})
