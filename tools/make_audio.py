#!/usr/bin/env python3
"""Makes the level's radio lines, blast and impact effects, button click and two music
loops into content/sounds/ (22050 Hz mono), from the tables in tools/audio_layout.py:

  radio_*   each line spoken by espeak-ng, then given a field-radio colour with sox: band-pass
            300-3000 Hz, a little compression and distortion, and a squelch click before and
            after
  sfx_*     enemy rifle shot, barrel and building blasts, bullet on wood, the HUD's click
  music_*   the calm track and the alarm track, each a seamless loop (Ogg Vorbis)

    python3 tools/make_audio.py

Needs espeak-ng and sox (with Ogg Vorbis); the game only needs the files it writes.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import audio_layout

OUT = Path(__file__).resolve().parent.parent / "content" / "sounds"
RATE = "22050"
FMT = ["-r", RATE, "-c", "1", "-b", "16"]


def sox(*args):
    subprocess.run(["sox", *map(str, args)], check=True)


def radio_line(tmp, name, voice, words):
    raw = tmp / f"{name}_raw.wav"
    subprocess.run(["espeak-ng", "-v", voice, "-s", "155", "-p", "38", "-a", "180", "-w", str(raw),
                    words], check=True)
    voiced = tmp / f"{name}_radio.wav"
    sox(raw, *FMT, voiced, "gain", "-9", "highpass", "300", "lowpass", "3000",
        "compand", "0.01,0.2", "-60,-60,-30,-15,0,-6", "overdrive", "6", "gain", "-n", "-2")
    # A faint hiss under the voice, as an open channel has.
    seconds = float(subprocess.run(["soxi", "-D", str(voiced)], check=True, capture_output=True,
                                   text=True).stdout)
    hiss = tmp / f"{name}_hiss.wav"
    sox("-n", *FMT, hiss, "synth", f"{seconds:.3f}", "pinknoise", "band", "1800", "1200",
        "gain", "-34")
    mixed = tmp / f"{name}_mixed.wav"
    sox("-m", voiced, hiss, mixed)
    sox(tmp / "squelch_open.wav", mixed, tmp / "squelch_close.wav", OUT / f"{name}.wav",
        "gain", "-n", "-1")


def squelches(tmp):
    sox("-n", *FMT, tmp / "squelch_open.wav", "synth", "0.07", "whitenoise", "band", "2200", "900",
        "fade", "l", "0", "0.07", "0.05", "gain", "-n", "-8")
    sox("-n", *FMT, tmp / "squelch_close.wav", "synth", "0.12", "whitenoise", "synth", "0.12",
        "square", "mix", "1100", "band", "1500", "700", "fade", "l", "0", "0.12", "0.1", "gain", "-n", "-10")


def effects():
    sox("-n", *FMT, OUT / f"{audio_layout.FIRE}.wav", "synth", "0.5", "whitenoise", "synth", "0.5",
        "sine", "mix", "85", "gain", "-3", "lowpass", "4200", "highpass", "120", "fade", "l", "0.001", "0.5",
        "0.48", "reverb", "20", "50", "30", "gain", "-n", "-2")
    sox("-n", *FMT, OUT / f"{audio_layout.BARREL}.wav", "synth", "2.2", "brownnoise", "synth", "2.2",
        "sine", "mix", "50", "gain", "-6", "lowpass", "1400", "bass", "+10", "70", "overdrive", "12",
        "fade", "l", "0.002", "2.2", "2.0", "reverb", "60", "50", "90", "gain", "-n", "-1")
    sox("-n", *FMT, OUT / f"{audio_layout.BUILDING}.wav", "synth", "3.2", "brownnoise", "synth", "3.2",
        "sine", "mix", "35", "gain", "-6", "lowpass", "900", "bass", "+12", "60", "overdrive", "15",
        "tremolo", "7", "40", "fade", "l", "0.005", "3.2", "2.9", "reverb", "90", "50", "100",
        "gain", "-n", "-1")
    sox("-n", *FMT, OUT / f"{audio_layout.WOOD}.wav", "synth", "0.18", "pinknoise", "synth", "0.18",
        "sine", "mix", "320", "band", "700", "500", "fade", "l", "0", "0.18", "0.16",
        "gain", "-n", "-3")
    sox("-n", *FMT, OUT / f"{audio_layout.CLICK}.wav", "synth", "0.035", "square", "1800", "synth",
        "0.035", "whitenoise", "mix", "highpass", "800", "fade", "l", "0", "0.035", "0.03",
        "gain", "-n", "-6")


# Note frequencies (Hz) of the chords each track walks through, one chord per bar.
CALM_CHORDS = [(110.0, 164.8, 220.0, 261.6), (87.3, 130.8, 174.6, 220.0),
               (98.0, 146.8, 196.0, 246.9), (82.4, 123.5, 164.8, 207.7)]
ALARM_CHORDS = [(73.4, 110.0, 146.8, 174.6), (69.3, 103.8, 138.6, 164.8),
                (65.4, 98.0, 130.8, 155.6), (69.3, 103.8, 138.6, 164.8)]


def music_track(tmp, name, chords, bar, repeats, pad, pulse):
    """Each bar: a soft chord pad plus a pulsing bass; the bars joined end to end and played
    `repeats` times make a loop whose last bar leads back into its first."""
    bars = []
    for n, chord in enumerate(chords):
        pad_wav = tmp / f"{name}_pad{n}.wav"
        tones = [a for f in chord[1:] for a in ("sine", f"{f}")]
        sox("-n", *FMT, pad_wav, "synth", bar, *tones, "remix", "-", "tremolo", pad, "30",
            "fade", "t", "0.25", bar, "0.25", "gain", "-n", "-9")
        bass_wav = tmp / f"{name}_bass{n}.wav"
        sox("-n", *FMT, bass_wav, "synth", bar, pulse[0], f"{chord[0]}", "gain", "-8", "lowpass", "600",
            "tremolo", pulse[1], "90", "gain", "-n", "-12")
        bar_wav = tmp / f"{name}_bar{n}.wav"
        sox("-m", pad_wav, bass_wav, bar_wav)
        bars.append(bar_wav)
    loop = tmp / f"{name}_loop.wav"
    sox(*(bars * repeats), loop)
    if name == audio_layout.ALARM:
        # A drum on every beat of the alarm track.
        beat = tmp / "drum.wav"
        sox("-n", *FMT, beat, "synth", "0.12", "brownnoise", "synth", "0.12", "sine", "mix", "55",
            "lowpass", "500", "fade", "l", "0", "0.12", "0.11", "pad", "0", "0.38", "gain", "-n", "-6")
        seconds = bar * len(chords) * repeats
        drums = tmp / "drums.wav"
        sox(*([beat] * int(seconds / 0.5)), drums)
        mixed = tmp / "alarm_mixed.wav"
        sox("-m", loop, drums, mixed)
        loop = mixed
    sox(loop, "-r", RATE, "-c", "1", "-C", "2", OUT / f"{name}.ogg", "reverb", "30", "50", "50",
        "gain", "-n", "-2")


def main():
    for tool in ("espeak-ng", "sox", "soxi"):
        if shutil.which(tool) is None:
            sys.exit(f"make_audio: {tool} is missing (apt-get install espeak-ng sox libsox-fmt-all)")
    OUT.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        squelches(tmp)
        for name, (voice, words) in audio_layout.VOICE_LINES.items():
            radio_line(tmp, name, voice, words)
        effects()
        music_track(tmp, audio_layout.CALM, CALM_CHORDS, 3.0, 2, "0.25", ("sine", "1"))
        music_track(tmp, audio_layout.ALARM, ALARM_CHORDS, 2.0, 3, "4", ("square", "4"))
    total = 0
    for name in audio_layout.sound_names():
        path = next(p for p in (OUT / f"{name}.wav", OUT / f"{name}.ogg") if p.exists())
        total += path.stat().st_size
    print(f"make_audio: {len(audio_layout.sound_names())} files, {total / 1e6:.2f} MB in {OUT}")


if __name__ == "__main__":
    os.chdir(Path(__file__).resolve().parent)
    main()
