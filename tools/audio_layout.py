#!/usr/bin/env python3
"""The level scene's sound: the cue player (tag "interactive_sound") with every clip slot,
the level music (tag "ingame_music") with its calm and alarm tracks, the audio settings on
their sources, the HUD's click on the main camera and the radio caption at the top of the
HUD overlay with its pause-screen switch. Ids 680-699: the level's guns already number
their parts 600-636 (gun id x 10 + part).

The words of every radio line live here once: tools/make_audio.py speaks them into
content/sounds/, and the caption shows them while the line plays.

tools/gen_levels.py and tools/hud_layout.py call:

    level_objects()       top-level objects of the level scene (cue player, music)
    camera_components()   the main camera's click player and its audio source
    gun_fields()          what each gun needs of the music (its first shot turns it to alarm)
    overlay_objects()     children of the HUD overlay (the radio caption)
    subtitles_toggle(button, y)   the pause panel's caption switch, made with its button()

Run on its own it prints the level objects as JSON.
"""

import json
import sys

# ---- ids (680-699) ----
CUE_PLAYER, MUSIC = 680, 681
SUBTITLES, CAPTION_BOX, CAPTION_TEXT, SUBTITLES_TOGGLE = 690, 691, 692, 693
IDS = {CUE_PLAYER, MUSIC, SUBTITLES, CAPTION_BOX, CAPTION_TEXT, SUBTITLES_TOGGLE}
# Looks of the pause panel's switches (tools/hud_layout.py owns them).
TOGGLE_ON, TOGGLE_OFF = 325, 326

# The radio lines: clip name -> (voice, words). The voices are espeak-ng voices; the
# commander talks on en-us, the enemy on en-gb-scotland.
COMMAND, ENEMY = "en-us", "en-gb-scotland"
VOICE_LINES = {
    "radio_men_left_0": (COMMAND, "Area is clear. No hostiles left."),
    "radio_men_left_1": (COMMAND, "One hostile left."),
    "radio_men_left_2": (COMMAND, "Two hostiles left."),
    "radio_men_left_3": (COMMAND, "Three hostiles left."),
    "radio_men_left_4": (COMMAND, "Four hostiles left."),
    "radio_men_left_5": (COMMAND, "Five hostiles left."),
    "radio_golden_1": (COMMAND, "One shot, one kill."),
    "radio_golden_2": (COMMAND, "Beautiful shot, sniper!"),
    "radio_golden_3": (COMMAND, "That was the last one. Clean kill."),
    "radio_head_shot": (COMMAND, "Head shot!"),
    "radio_kill_them_all_1": (COMMAND, "Enemies in the valley. Kill them all."),
    "radio_kill_them_all_2": (COMMAND, "Sniper, take them all out. No one gets through."),
    "radio_looser": (COMMAND, "You lost this one, soldier."),
    "radio_accomplished_1": (COMMAND, "Mission accomplished. Good work, sniper."),
    "radio_accomplished_2": (COMMAND, "Area secured. Mission accomplished."),
    "radio_open_fire": (COMMAND, "Open fire!"),
    "radio_military": (COMMAND, "Command, this is Eagle One. Holding position."),
    "radio_air_support": (COMMAND, "Air support inbound. Keep your head down."),
    "radio_shoot_for_head": (COMMAND, "Aim for the head."),
    "radio_try_again": (COMMAND, "Try again, soldier."),
    "radio_try_some_time": (COMMAND, "Pull back. Try some other time."),
    "radio_heavy_fire": (ENEMY, "We are under heavy fire!"),
    "radio_not_good": (COMMAND, "You are not good enough yet."),
    "radio_not_for_job": (COMMAND, "Maybe you are not fit for this job."),
    "radio_spotted_1": (ENEMY, "Man down! Find that sniper!"),
    "radio_spotted_2": (ENEMY, "Sniper in the hills! Take cover!"),
    "radio_fail_1": (COMMAND, "Mission failed. Fall back."),
    "radio_fail_2": (COMMAND, "We lost the valley. Mission failed."),
    "radio_enemy_spotted": (ENEMY, "There he is! I see him!"),
    "radio_wave_1": (COMMAND, "More hostiles coming in."),
    "radio_wave_2": (COMMAND, "New wave on the ridge. Stay sharp."),
    "radio_wave_3": (COMMAND, "Enemy reinforcements approaching."),
}

# The effects and the music (made with sox by tools/make_audio.py).
FIRE, BARREL, BUILDING, WOOD = "sfx_enemy_fire", "sfx_barrel_blast", "sfx_building_blast", "sfx_wood_hit"
CLICK = "sfx_click"
CALM, ALARM = "music_calm", "music_alarm"
EFFECTS = [FIRE, BARREL, BUILDING, WOOD, CLICK]
MUSIC_TRACKS = [CALM, ALARM]


def ref(i):
    return {"ref": i}


def _lines(prefix):
    return sorted(name for name in VOICE_LINES if name.startswith(prefix))


def cue_player():
    return {
        "type": "interactive_sound_player",
        "mans_left": _lines("radio_men_left_"),
        "golden_bullet": _lines("radio_golden_"),
        "head_shot": "radio_head_shot",
        "kill_them_all": _lines("radio_kill_them_all_"),
        "looser": "radio_looser",
        "mission_accom": _lines("radio_accomplished_"),
        "open_fire": "radio_open_fire",
        "random_military_sound": "radio_military",
        "request_air_support": "radio_air_support",
        "shoot_for_head": "radio_shoot_for_head",
        "try_again": "radio_try_again",
        "try_some_time": "radio_try_some_time",
        "under_heavy_fire": "radio_heavy_fire",
        "you_are_notgood": "radio_not_good",
        "you_not_forjob": "radio_not_for_job",
        "you_are_spotted": _lines("radio_spotted_"),
        "generic_mission_fail": _lines("radio_fail_"),
        "spotted_sound": "radio_enemy_spotted",
        "wave_sounds": _lines("radio_wave_"),
        "fire_sound": FIRE,
        "barrel_blast": BARREL,
        "building_blast": BUILDING,
        "wood_hit": WOOD,
        "generic_vol": 0.3,
        "subtitles": ref(SUBTITLES),
    }


def level_objects():
    """The cue player and the music, each on its own audio source that follows the stored
    sound or music volume."""
    cues = {"id": CUE_PLAYER, "name": "InteractiveSound", "tag": "interactive_sound",
            "components": [{"type": "AudioSource", "play_on_awake": False},
                           {"type": "AudioPause", "isMusic": False},
                           {"type": "GameManager1"},
                           cue_player()]}
    music = {"id": MUSIC, "name": "IngameMusic", "tag": "ingame_music",
             "components": [{"type": "AudioSource", "clip": CALM, "loop": True,
                             "play_on_awake": False},
                            {"type": "AudioPause", "isMusic": True},
                            {"type": "ingame_music", "clip1": CALM, "clip2": ALARM}]}
    return [cues, music]


def camera_components():
    return [{"type": "AudioSource", "play_on_awake": False},
            {"type": "AudioPause", "isMusic": False},
            {"type": "play_fx", "click_sound": CLICK}]


def gun_fields():
    return {"ingame_music": ref(MUSIC)}


def overlay_objects():
    """The radio caption: a dark strip near the top, below the kill counter and the first
    level's tips; it takes no touches."""
    caption = {"id": CAPTION_BOX, "name": "Caption", "active": False, "components": [
        {"type": "RectTransform", "anchor_min": [0.5, 1], "anchor_max": [0.5, 1],
         "pivot": [0.5, 0.5], "anchored_position": [0, -178], "size": [1000, 48]},
        {"type": "Image", "color": "#000000b8", "raycast_target": False}],
        "children": [{"id": CAPTION_TEXT, "name": "Words", "components": [
            {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1],
             "size": [-20, 0]},
            {"type": "Text", "text": "", "font_size": 28, "align": "center",
             "vertical_align": "middle", "color": "#e8f4ff"}]}]}
    return [{"id": SUBTITLES, "name": "RadioSubtitles",
             "components": [{"type": "radio_subtitles",
                             "lines": [f"{name}|{words}" for name, (_, words) in VOICE_LINES.items()],
                             "caption_box": ref(CAPTION_BOX), "caption_text": ref(CAPTION_TEXT),
                             "toggle_button": ref(SUBTITLES_TOGGLE)}],
             "children": [caption]}]


def subtitles_toggle(button, y):
    """The pause panel's caption switch, in the look of its sound and music switches."""
    on_click = {"target": ref(SUBTITLES), "component": "radio_subtitles",
                "method": "subtitles_clicked", "arg": ref(SUBTITLES_TOGGLE)}
    return button(SUBTITLES_TOGGLE, "SubtitlesToggle", (0.5, 0.5), (0, y), (300, 70), "SUBTITLES",
                  on_click, color="#2f7d3ae0",
                  extra=[{"type": "sprite_swap", "look_a": ref(TOGGLE_ON), "look_b": ref(TOGGLE_OFF)}])


def sound_names():
    """Every sound file the level's audio names (without .wav / .ogg)."""
    return list(VOICE_LINES) + EFFECTS + MUSIC_TRACKS


if __name__ == "__main__":
    json.dump(level_objects(), sys.stdout, indent=1)
    sys.stdout.write("\n")
