#!/bin/sh
# Makes the weapon sounds into content/sounds/ with sox (48 kHz mono 16-bit WAV):
#   gunshot        rifle shot: noise burst over a low thump with a short tail
#   rocket_launch  rocket launcher: a longer, lower whoosh
#   bolt           bolt cycle: two short metallic clicks
#   reload         magazine out and in: clack, pause, clack
#   golden_fire, golden_flight, golden_hit   the golden bullet's shot, flight and hit
#   hunter_shot, marksman_shot, viper_shot, titan_shot   the other rifles' shots: a brighter
#                  crack, a short dry semi-automatic pop, a suppressed thud, a deep .50 boom
#
#   sh tools/make_sounds.sh
set -eu
cd "$(dirname "$0")/../content/sounds"
fmt="-r 48000 -c 1 -b 16"

sox -n $fmt gunshot.wav synth 0.8 whitenoise synth 0.8 sine mix 60 lowpass 3500 bass +6 100 \
    fade l 0.001 0.8 0.79 reverb 25 50 40 gain -n -1
sox -n $fmt rocket_launch.wav synth 1.4 brownnoise synth 1.4 sine mix 45 lowpass 1800 \
    bass +8 80 fade l 0.02 1.4 1.2 reverb 40 50 60 gain -n -1
sox -n $fmt hunter_shot.wav synth 0.7 whitenoise synth 0.7 sine mix 50 lowpass 5000 bass +4 120 \
    fade l 0.001 0.7 0.68 reverb 20 50 30 gain -n -1
sox -n $fmt marksman_shot.wav synth 0.35 whitenoise synth 0.35 sine mix 70 lowpass 4200 \
    bass +3 150 fade l 0.001 0.35 0.33 reverb 10 50 20 gain -n -2
sox -n $fmt viper_shot.wav synth 0.3 pinknoise synth 0.3 sine mix 90 lowpass 1400 highpass 120 \
    fade l 0.001 0.3 0.28 gain -n -8
sox -n $fmt titan_shot.wav synth 1.3 brownnoise synth 1.3 sine mix 45 lowpass 2600 bass +10 70 \
    fade l 0.001 1.3 1.25 reverb 50 50 70 gain -n -1

# A click: a very short square-wave tick with a bright noise edge.
sox -n $fmt click_a.wav synth 0.03 square 2200 synth 0.03 whitenoise mix gain -6 fade l 0 0.03 0.028 \
    highpass 900 gain -n -3
sox -n $fmt click_b.wav synth 0.04 square 1500 synth 0.04 pinknoise mix gain -6 fade l 0 0.04 0.035 \
    highpass 600 gain -n -3
sox -n $fmt gap_short.wav trim 0 0.12
sox -n $fmt gap_long.wav trim 0 0.45
sox click_a.wav gap_short.wav click_b.wav bolt.wav gain -n -2
sox click_b.wav gap_long.wav click_a.wav gap_short.wav click_b.wav reload.wav gain -n -2

sox -n $fmt golden_fire.wav synth 1.2 whitenoise synth 1.2 sine mix 40 lowpass 2500 bass +8 90 \
    fade l 0.001 1.2 1.1 reverb 60 50 80 pitch -300 gain -n -1
sox -n $fmt golden_flight.wav synth 1.0 pinknoise band 900 400 tremolo 18 60 fade q 0.1 1.0 0.1 \
    gain -n -6
sox -n $fmt golden_hit.wav synth 0.5 brownnoise synth 0.5 sine mix 70 lowpass 900 \
    fade l 0.001 0.5 0.45 gain -n -1

rm -f click_a.wav click_b.wav gap_short.wav gap_long.wav
ls -l ./*.wav
