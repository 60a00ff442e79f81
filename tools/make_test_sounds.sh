#!/usr/bin/env bash
# Makes the small sound files the audio tests read (WAVs are made by the tests themselves;
# Ogg Vorbis needs an encoder, so these come from sox). Run from anywhere; needs sox.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/audio/data"
mkdir -p "$out"
# 0.25 s of a 440 Hz tone, mono, 22050 Hz.
sox -n -r 22050 -c 1 "$out/tone_mono.ogg" synth 0.25 sine 440 gain -6
# 0.1 s stereo: 440 Hz left, 660 Hz right, 44100 Hz.
sox -n -r 44100 -c 2 "$out/tone_stereo.ogg" synth 0.1 sine 440 sine 660 gain -6
# 6 s stereo at 11025 Hz, long enough to be streamed: 440 Hz left, 660 Hz right.
sox -n -r 11025 -c 2 -C 0 "$out/tone_long.ogg" synth 6 sine 440 sine 660 gain -6
echo "wrote $out/tone_mono.ogg $out/tone_stereo.ogg $out/tone_long.ogg"
# damaged_setup.ogg and damaged_framing.ogg are not made here: they are inputs a fuzzer found
# that crashed the game's earlier Ogg decoder (see docs/audio.md), kept as they were found.
