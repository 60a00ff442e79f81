#!/usr/bin/env python3
"""Writes the soldiers' content: their animator controllers and clips, every soldier template,
the enemy projectiles and the watch tower that carries a tower guard.

    python3 tools/gen_soldiers.py            # writes into content/
    python3 tools/gen_soldiers.py --check    # fails when content/ differs from what it would write

Every soldier is the same jointed rig under "Model" (see rig()), skinned by the soldier model
in its kind's palette picture (written here too);
every clip keys every joint of that rig, so a blend never leaves a limb in a stale pose. The
behaviours talk to the controllers only through the parameter, state and tag names of
NAV_* and PATROL_*; the transitions are laid out so that each state a behaviour waits for is
entered when its parameters say so and is left on its own.
"""

import sys

import content_files

CONTENT = content_files.CONTENT

# ---- scene-file field names of the soldier behaviours -------------------------------------
# Left: the name this script uses; right: the field as the component reflects it. Rename a
# field here and every template follows.
FIELDS = {
    "enemy_damage": {
        "blood": "blood", "air_strike_effect": "air_strike_effect",
        "barrel_explosion": "barrel_explosion", "health_dis_contrl": "health_dis_contrl",
    },
    "enemy_properties": {},
    "enemy_movement1": {},
    "enemy_burst_fire": {
        "bullet": "bullet", "bullet_fire_pos": "bullet_fire_pos", "muzzle": "muzzle",
    },
    "enemy_movement2": {"speed": "speed"},  # the movements find the animator in the children
    "enemy_movement_tower": {},
    "enemy_movement_tower_island": {},
    "enemy_attacking_1": {
        "speed": "speed", "anim_controller": "anim_controller", "bullet": "bullet",
        "bullet_fire_pos": "bullet_fire_pos", "muzzle": "muzzle",
    },
    "enemy_attacking_tower": {
        "anim_controller": "anim_controller", "bullet": "bullet",
        "bullet_fire_pos": "bullet_fire_pos", "muzzle": "muzzle",
    },
    "enemy_attacking_active_sol": {
        "speed": "speed", "anim_controller": "anim_controller", "bullet": "bullet",
        "bullet_fire_pos": "bullet_fire_pos", "muzzle": "muzzle",
        "my_spawn_id_is": "my_spawn_id_is",
    },
    "enemy_controller": {
        "animations": "animations", "is_paratrooper": "is_paratrooper",
        "parachute_obj": "parachute_obj", "bullet": "bullet", "bullet_fire_pos": "bullet_fire_pos",
        "blood": "blood", "blood_ins_pos": "blood_ins_pos",
        "air_strike_explosion": "air_strike_explosion", "arrow_ptr": "arrow_ptr",
        "health_dis_contrl": "health_dis_contrl",
    },
    "Parachute": {"parachute": "parachute"},
    "enemy_bullet_mover": {"damage": "damage", "is_rocket": "is_rocket", "on_boat": "on_boat"},
    "Damage": {
        "Effect": "Effect", "Damage": "Damage", "Explosive": "Explosive",
        "ExplosionRadius": "ExplosionRadius", "ExplosionForce": "ExplosionForce",
        "HitedActive": "HitedActive", "TimeActive": "TimeActive", "is_rocket": "is_rocket",
    },
}


def behaviour(type_name, enabled=True, **values):
    """A game component whose field names come from FIELDS."""
    names = FIELDS[type_name]
    comp = {"type": type_name}
    if not enabled:
        comp["enabled"] = False
    for key, value in values.items():
        if key not in names:
            raise KeyError(f"{type_name}.{key} is not in FIELDS")
        comp[names[key]] = value
    return comp


def ref(local_id):
    return {"ref": local_id}


# ---- the rig's joints and poses ------------------------------------------------------------

HIPS = "Hips"
SPINE = "Hips/Spine"
HEAD = "Hips/Spine/Head"
ARM_L = "Hips/Spine/Arm_L"
ARM_R = "Hips/Spine/Arm_R"
LEG_L = "Hips/Leg_L"
LEG_R = "Hips/Leg_R"
JOINTS = [HIPS, SPINE, HEAD, ARM_L, ARM_R, LEG_L, LEG_R]

# Where each joint sits in its parent (Hips in "Model"); the joints carry no scale, their
# box parts hang from them.
JOINT_OFFSET = {
    HIPS: [0, 0.95, 0], SPINE: [0, 0.08, 0], HEAD: [0, 0.68, 0],
    ARM_L: [-0.3, 0.55, 0], ARM_R: [0.3, 0.55, 0], LEG_L: [-0.12, -0.05, 0],
    LEG_R: [0.12, -0.05, 0],
}

# A pose: the Hips' position, and Euler degrees of each joint (x > 0 tips a part's top
# forward, so an arm hanging down swings forward for x < 0; y > 0 turns toward +X).
STAND = {
    "pos": (0, 0.95, 0),
    HIPS: (0, 0, 0), SPINE: (0, 0, 0), HEAD: (0, 0, 0),
    ARM_L: (-50, 30, 0), ARM_R: (-40, -5, 0), LEG_L: (0, 0, 0), LEG_R: (0, 0, 0),
}
POSE_KEYS = {"hips": HIPS, "spine": SPINE, "head": HEAD, "arm_l": ARM_L, "arm_r": ARM_R,
             "leg_l": LEG_L, "leg_r": LEG_R, "pos": "pos"}


def pose(base=STAND, **changes):
    """`base` with some joints changed (keys: pos, hips, spine, head, arm_l, arm_r, leg_l,
    leg_r)."""
    out = dict(base)
    for key, value in changes.items():
        out[POSE_KEYS[key]] = value
    return out


AIM = pose(arm_l=(-82, 28, 0), arm_r=(-88, -8, 0), head=(4, 0, 0))
RECOIL = pose(AIM, arm_r=(-97, -8, 0), spine=(-4, 0, 0), head=(0, 0, 0))
# Kneeling low enough that the helmet stays under a 1.4 m cover wall.
CROUCH = pose(pos=(0, 0.45, 0.05), spine=(25, 0, 0), head=(-14, 0, 0), arm_l=(-45, 30, 0),
              arm_r=(-35, -5, 0), leg_l=(-64, 0, 0), leg_r=(64, 0, 0))
HIGH_PORT = pose(arm_l=(-80, 35, 0), arm_r=(-70, -25, 0))
RUN_ARMS = {"arm_l": (-75, 35, 0), "arm_r": (-65, -20, 0)}


def r3(v):
    return [round(float(c), 3) for c in v]


def clip(name, length, wrap, keys):
    """A clip from (time, pose) keys: the Hips move and every joint turns."""
    times = [t for t, _ in keys]
    if times != sorted(set(times)) or times[0] != 0 or times[-1] > length:
        raise ValueError(f"clip {name}: key times {times} do not rise within {length} s")
    tracks = []
    for j in JOINTS:
        track = {"path": j}
        if j == HIPS:
            track["position"] = [[t] + r3(p["pos"]) for t, p in keys]
        track["rotation"] = [[t] + r3(p[j]) for t, p in keys]
        tracks.append(track)
    return {"name": name, "length": length, "wrap": wrap, "tracks": tracks}


def cycle(name, length, keys):
    return clip(name, length, "loop", keys + [(length, keys[0][1])])


def loop_of(c):
    return {**c, "wrap": "loop"}


# ---- clips -----------------------------------------------------------------------------------

def walk_clip(name="walk"):
    down, up = 0.88, 0.95  # the hips drop at the widest stride
    return cycle(name, 1.0, [
        (0, pose(pos=(0, down, 0), spine=(3, 0, 0), leg_l=(-25, 0, 0), leg_r=(25, 0, 0),
                 arm_l=(-46, 30, 0))),
        (0.25, pose(pos=(0, up, 0), spine=(3, 0, 0))),
        (0.5, pose(pos=(0, down, 0), spine=(3, 0, 0), leg_l=(25, 0, 0), leg_r=(-25, 0, 0),
                   arm_l=(-54, 30, 0))),
        (0.75, pose(pos=(0, up, 0), spine=(3, 0, 0))),
    ])


def run_clip(name="run"):
    lean = {"spine": (15, 0, 0), "head": (-10, 0, 0), **RUN_ARMS}
    return cycle(name, 0.5, [
        (0, pose(pos=(0, 0.82, 0), leg_l=(-40, 0, 0), leg_r=(38, 0, 0), **lean)),
        (0.125, pose(pos=(0, 0.93, 0), leg_l=(-5, 0, 0), leg_r=(5, 0, 0), **lean)),
        (0.25, pose(pos=(0, 0.82, 0), leg_l=(38, 0, 0), leg_r=(-40, 0, 0), **lean)),
        (0.375, pose(pos=(0, 0.93, 0), leg_l=(5, 0, 0), leg_r=(-5, 0, 0), **lean)),
    ])


def stand_clip(name="stand", base=STAND):
    x, y, z = base["pos"]
    breathe = {**base, "pos": (x, y - 0.005, z)}
    sx, sy, sz = base[SPINE]
    breathe[SPINE] = (sx + 2, sy, sz)
    return cycle(name, 2.0, [(0, base), (1.0, breathe)])


def hold_clip(name, length, p):
    return clip(name, length, "once", [(0, p), (length, p)])


def look_here_there_clip(name="look_here_there"):
    left = pose(spine=(0, -20, 0), head=(0, -55, 0))
    right = pose(spine=(0, 20, 0), head=(0, 55, 0))
    return clip(name, 3.0, "once", [(0, STAND), (0.6, left), (1.2, left), (1.8, right),
                                    (2.4, right), (3.0, STAND)])


def idle_look_clip(name="idle_look"):
    # Raises the rifle and sweeps the ground ahead through the sights.
    return clip(name, 3.0, "once", [
        (0, STAND), (0.5, pose(AIM, spine=(0, -30, 0))), (1.5, pose(AIM, spine=(0, 30, 0))),
        (2.3, AIM), (3.0, STAND)])


def bursts(name, start, rise, shots, spacing, length, end):
    """Rises from `start` to the aim in `rise` seconds, kicks `shots` times `spacing` apart
    (each kick just after its shot), and is back in `end` at `length`."""
    keys = [(0, start), (rise, AIM)]
    for i in range(shots):
        at = rise + i * spacing
        keys += [(round(at + 0.35 * spacing, 3), RECOIL), (round(at + spacing, 3), AIM)]
    if length - 0.3 > rise + shots * spacing:
        keys.append((round(length - 0.3, 3), AIM))
    keys.append((length, end))
    return clip(name, length, "once", keys)


def death_clip(name="death"):
    limp = pose(pos=(0, 0.9, -0.05), spine=(-20, 0, 0), head=(-15, 0, 0), arm_l=(-20, 20, 0),
                arm_r=(-15, -10, 0))
    falling = pose(pos=(0, 0.4, -0.4), hips=(-55, 0, 0), spine=(-10, 0, 0), head=(-20, 10, 0),
                   arm_l=(-120, 30, 0), arm_r=(-110, -20, 0), leg_l=(-10, 0, 0),
                   leg_r=(-25, 0, 0))
    down = pose(pos=(0, 0.14, -0.75), hips=(-88, 0, 0), head=(-10, 25, 0),
                arm_l=(-160, 25, 0), arm_r=(-150, -30, 0), leg_l=(-5, 0, 0), leg_r=(-15, 0, 0))
    return clip(name, 1.2, "clamp", [(0, STAND), (0.25, limp), (0.75, falling), (1.2, down)])


def blown_away_clip(name):
    flung = pose(pos=(0, 1.6, -1.2), hips=(-60, 0, 0), spine=(-20, 0, 0), head=(-30, 0, 0),
                 arm_l=(-170, 20, -20), arm_r=(-170, -20, 20), leg_l=(-30, 0, 0),
                 leg_r=(-10, 0, 0))
    tumbling = pose(pos=(0, 0.7, -2.6), hips=(-120, 0, 0), spine=(-10, 0, 0),
                    arm_l=(-150, 30, 0), arm_r=(-140, -30, 0), leg_l=(-40, 0, 0),
                    leg_r=(-20, 0, 0))
    down = pose(pos=(0, 0.14, -3.2), hips=(-90, 0, 0), head=(-5, -30, 0), arm_l=(-100, 60, 0),
                arm_r=(-160, -20, 0), leg_l=(-20, 0, 0), leg_r=(-5, 0, 0))
    return clip(name, 1.4, "clamp", [(0, STAND), (0.3, flung), (0.8, tumbling), (1.4, down)])


def idle_clip(name, length=2.5):
    shift = pose(pos=(0.02, 0.945, 0), hips=(0, 0, -2), head=(0, 25, 0))
    glance = pose(pos=(-0.01, 0.95, 0), spine=(0, -8, 0), head=(0, -20, 0))
    return clip(name, length, "once", [(0, STAND), (round(length * 0.32, 3), shift),
                                       (round(length * 0.64, 3), glance), (length, STAND)])


def idle_scan_clip(name, length=1.5):
    # Shades the eyes with the left hand and looks from side to side.
    shade = {"arm_l": (-125, 45, 0)}
    return clip(name, length, "once", [
        (0, STAND), (0.3, pose(head=(-5, -30, 0), **shade)),
        (0.9, pose(head=(-5, 30, 0), **shade)), (length, STAND)])


def rifle_check_clip(name, length=1.5):
    check = pose(arm_r=(-70, -40, 0), arm_l=(-70, 10, 0), head=(25, -20, 0), spine=(6, 0, 0))
    return clip(name, length, "once", [(0, STAND), (0.35, check), (round(length - 0.4, 3), check),
                                       (length, STAND)])


# ---- controller building blocks --------------------------------------------------------------

WALKING = 0.15  # "mover_speed" above this: walking (or running), below: standing


def is_(param, value=True):
    return {"param": param, "is": value}


def above(param, value):
    return {"param": param, "greater": value}


def below(param, value):
    return {"param": param, "less": value}


def go(frm, to, conditions=(), duration=0.2, exit_time=None):
    t = {"from": frm, "to": to}
    if conditions:
        t["conditions"] = list(conditions)
    if exit_time is not None:
        t["exit_time"] = exit_time
    t["duration"] = duration
    return t


def parameters(bools, floats):
    return ([{"name": b, "type": "bool", "default": False} for b in bools] +
            [{"name": f, "type": "float", "default": v} for f, v in floats.items()])


def controller(bools, floats, states, transitions, clips):
    return {
        "parameters": parameters(bools, floats),
        "states": states,
        "default_state": states[0]["name"],
        "transitions": transitions,
        # Death from wherever the soldier is; the state has no way out.
        "any_state_transitions": [{"to": "death_state", "conditions": [is_("dead")],
                                   "duration": 0.2}],
        "clips": clips,
    }


# ---- the navigating soldier ------------------------------------------------------------------

# How soon and how often the soldiers fire. Every soldier that rises or steps out to fire
# first stands aiming in plain view for AIM_BEFORE_FIRING seconds, long enough for a player
# to zoom and aim; a soldier behind a low wall stays down COVER_CROUCH seconds between bursts;
# a patrol or tower guard aims that long before each shooting cycle and crouches
# PATROL_CROUCH seconds between attacks; a clip soldier's shot and aim take CLIP_SOLDIER_FIRE.
AIM_BEFORE_FIRING = 3.0
COVER_CROUCH = 2.5
PATROL_CROUCH = 2.5
# A clip-animated soldier fires once each time its firing clip starts over.
CLIP_SOLDIER_FIRE = 2.4


def rise_clip(name, start, length):
    """Comes up from `start` to the aim in its first 0.4 s and holds it to `length`."""
    return clip(name, length, "once", [(0, start), (0.4, AIM), (length, AIM)])


NAV_BOOLS = ["idle_look", "look_here_there", "after_fire_simple_run", "scared_run", "crouch",
             "one_frame", "idle_pillar", "after_pillar_run", "start_fire_for_pillar", "dead"]
NAV_FLOATS = {"mover_speed": 0.1}
RUN_FLAGS = ["scared_run", "after_fire_simple_run", "after_pillar_run"]
NOT_RUNNING = [is_(f, False) for f in RUN_FLAGS]
PILLAR_FIRE = [is_("start_fire_for_pillar"), is_("one_frame")]


def nav_to_run(frm):
    # Any of the three run flags starts the run.
    return [go(frm, "run_state", [is_(f)], 0.15) for f in RUN_FLAGS]


def nav_looks(frm):
    return [go(frm, "look_here_there_state", [is_("look_here_there")]),
            go(frm, "idle_look_state", [is_("idle_look")])]


def nav_controller():
    states = [
        {"name": "stand_state", "clip": "stand"},
        {"name": "walk_state", "clip": "walk"},
        {"name": "look_here_there_state", "tag": "look_here_there_tag", "clip": "look_here_there"},
        {"name": "idle_look_state", "tag": "idle_look_tag", "clip": "idle_look"},
        {"name": "run_state", "clip": "run"},
        {"name": "cover_crouch_state", "clip": "cover_crouch"},
        {"name": "cover_aim_state", "clip": "cover_aim"},
        {"name": "cover_fire_state", "tag": "firing_stand_tag", "clip": "cover_fire"},
        {"name": "pillar_idle_state", "tag": "idle_for_pillar", "clip": "pillar_idle"},
        {"name": "pillar_rise_state", "clip": "pillar_rise"},
        {"name": "pillar_fire_state", "tag": "firing_stand_tag", "clip": "pillar_fire"},
        {"name": "pillar_aim_state", "clip": "pillar_aim"},
        {"name": "death_state", "clip": "death"},
    ]
    transitions = (
        # Strolling: standing or walking by the agent's speed, looking around on arrival.
        nav_looks("stand_state") + nav_to_run("stand_state") + [
            go("stand_state", "cover_crouch_state", [is_("crouch")], 0.25),
            go("stand_state", "pillar_rise_state", PILLAR_FIRE, 0.15),
            go("stand_state", "pillar_idle_state", [is_("idle_pillar")]),
            go("stand_state", "walk_state", [above("mover_speed", WALKING)]),
        ]
        + nav_looks("walk_state") + nav_to_run("walk_state") + [
            go("walk_state", "cover_crouch_state", [is_("crouch")], 0.25),
            go("walk_state", "pillar_idle_state", [is_("idle_pillar")]),
            go("walk_state", "stand_state", [below("mover_speed", WALKING)]),
        ]
        # A look-around plays once through; the alarm cuts it short.
        + nav_to_run("look_here_there_state")
        + [go("look_here_there_state", "stand_state", exit_time=1, duration=0.25)]
        + nav_to_run("idle_look_state")
        + [go("idle_look_state", "stand_state", exit_time=1, duration=0.25)]
        # Arriving at a firing position: a low wall, a pillar's side point, a pillar, or open
        # ground.
        + [
            go("run_state", "cover_crouch_state", [is_("crouch")] + NOT_RUNNING, 0.25),
            go("run_state", "pillar_rise_state", PILLAR_FIRE + NOT_RUNNING, 0.15),
            go("run_state", "pillar_idle_state", [is_("idle_pillar")] + NOT_RUNNING),
            go("run_state", "walk_state", NOT_RUNNING + [above("mover_speed", WALKING)], 0.25),
            go("run_state", "stand_state", NOT_RUNNING, 0.25),
        ]
        # Behind a low wall: stays down for at least one pass of the crouch (so "crouch" may
        # drop for a few frames between bursts), rises and aims in plain view, fires a burst,
        # and runs when sent on.
        + nav_to_run("cover_crouch_state") + [
            go("cover_crouch_state", "cover_aim_state", [is_("crouch"), is_("one_frame")],
               0.1, exit_time=1),
        ]
        + nav_to_run("cover_aim_state") + [
            go("cover_aim_state", "cover_fire_state", exit_time=1, duration=0.1),
            go("cover_fire_state", "cover_crouch_state", exit_time=1, duration=0.1),
        ]
        # At a pillar: waits, steps out to the side point (a run), aims in plain view, fires,
        # then aims until it is sent on.
        + nav_to_run("pillar_idle_state") + [
            go("pillar_idle_state", "pillar_rise_state", PILLAR_FIRE, 0.15),
            go("pillar_idle_state", "cover_crouch_state", [is_("crouch")], 0.25),
            go("pillar_idle_state", "stand_state", [is_("idle_pillar", False)], 0.25),
            go("pillar_fire_state", "pillar_aim_state", exit_time=1, duration=0.1),
        ]
        + nav_to_run("pillar_rise_state") + [
            go("pillar_rise_state", "pillar_fire_state", exit_time=1, duration=0.1),
            go("pillar_rise_state", "stand_state", [is_("start_fire_for_pillar", False)], 0.25),
        ]
        + nav_to_run("pillar_aim_state") + [
            go("pillar_aim_state", "pillar_fire_state", PILLAR_FIRE, 0.1, exit_time=1),
            go("pillar_aim_state", "stand_state", [is_("start_fire_for_pillar", False)], 0.25),
        ]
    )
    clips = [
        stand_clip(), walk_clip(), look_here_there_clip(), idle_look_clip(), run_clip(),
        hold_clip("cover_crouch", COVER_CROUCH, CROUCH),
        rise_clip("cover_aim", CROUCH, AIM_BEFORE_FIRING),
        # enemy_burst_fire shoots 3 rounds 0.15 s apart from the start of a burst state.
        bursts("cover_fire", AIM, 0.02, 3, 0.15, 1.2, CROUCH),
        stand_clip("pillar_idle", HIGH_PORT),
        rise_clip("pillar_rise", HIGH_PORT, AIM_BEFORE_FIRING),
        bursts("pillar_fire", HIGH_PORT, 0.1, 3, 0.15, 1.2, AIM),
        hold_clip("pillar_aim", 1.0, AIM),
        death_clip(),
    ]
    return controller(NAV_BOOLS, NAV_FLOATS, states, transitions, clips)


# ---- the patrolling, tower and active soldiers -------------------------------------------------

PATROL_BOOLS = ["running", "being_hit", "being_react", "hide", "attack", "shoot", "dead",
                "scared_run"]
PATROL_FLOATS = {"mover_speed": 0.1, "rand_idle": 0, "rand_reaction": 0, "rand_running": 0}
IDLING = below("mover_speed", WALKING)


def patrol_to_run(frm, extra=()):
    return [go(frm, "run_state", [is_(flag)] + list(extra), 0.15)
            for flag in ("running", "scared_run")]


def patrol_alert(frm):
    # What ends a calm state: the first reaction, a hit while idling, the attack, the run.
    return ([go(frm, "first_reaction_state", [is_("being_react")], 0.1),
             go(frm, "hit_state_2", [is_("being_hit"), IDLING], 0.1),
             go(frm, "aim_state", [is_("shoot")], 0.15)] + patrol_to_run(frm))


def patrol_controller():
    states = [
        {"name": "stand_state", "clip": "stand"},
        {"name": "walk_state", "clip": "walk"},
        {"name": "idle_state", "clip": "idle"},
        {"name": "idle_scan_state", "clip": "idle_scan"},
        {"name": "idle_rifle_check_state", "clip": "idle_rifle_check"},
        {"name": "hit_state", "tag": "hit_tag", "clip": "hit"},
        {"name": "hit_state_2", "tag": "hit_tag", "clip": "hit_idle"},
        {"name": "first_reaction_state", "clip": "first_reaction"},
        {"name": "run_state", "clip": "run"},
        {"name": "aim_state", "clip": "aim"},
        {"name": "shooting_state", "clip": "shooting"},
        {"name": "crouch_state", "clip": "crouch"},
        {"name": "death_state", "clip": "death"},
    ]
    transitions = (
        patrol_alert("stand_state") + [
            go("stand_state", "crouch_state",
               [is_("hide"), is_("attack", False), is_("shoot", False)]),
            go("stand_state", "walk_state", [above("mover_speed", WALKING)]),
        ]
        # Walking a route. Stopping at a point starts one of three idles by "rand_idle"; the
        # other two lead into the plain one, which is the state the patrol waits for.
        + [go("walk_state", "first_reaction_state", [is_("being_react")], 0.1),
           go("walk_state", "hit_state", [is_("being_hit")], 0.05),
           go("walk_state", "aim_state", [is_("shoot")], 0.15)]
        + patrol_to_run("walk_state") + [
            go("walk_state", "idle_scan_state",
               [IDLING, above("rand_idle", 0.5), below("rand_idle", 1.5)], 0.25),
            go("walk_state", "idle_rifle_check_state", [IDLING, above("rand_idle", 1.5)], 0.25),
            go("walk_state", "idle_state", [IDLING], 0.25),
        ]
        + patrol_alert("idle_scan_state")
        + [go("idle_scan_state", "idle_state", exit_time=1, duration=0.2)]
        + patrol_alert("idle_rifle_check_state")
        + [go("idle_rifle_check_state", "idle_state", exit_time=1, duration=0.2)]
        # The idle ends on its own whatever "mover_speed" says: the patrol sets the walking
        # speed only once it has seen the idle end.
        + patrol_alert("idle_state") + [
            go("idle_state", "walk_state", [above("mover_speed", WALKING)], 0.2, exit_time=1),
            go("idle_state", "stand_state", exit_time=1, duration=0.2),
        ]
        # Hits and the reaction play once and end alert, rifle up.
        + [go("run_state", "hit_state", [is_("being_hit")], 0.05),
           go("run_state", "aim_state", [is_("shoot")], 0.15),
           go("run_state", "stand_state", [is_("running", False), is_("scared_run", False)]),
           go("hit_state", "aim_state", exit_time=1, duration=0.15),
           go("hit_state_2", "aim_state", exit_time=1, duration=0.15),
           go("first_reaction_state", "aim_state", exit_time=1, duration=0.15)]
        # The attack: a short aim, a shooting cycle, the aim again while "shoot" holds; a
        # crouch between attacks; from the aim also the reaction and the run to the spot.
        + [go("aim_state", "first_reaction_state", [is_("being_react")], 0.1),
           go("aim_state", "shooting_state", [is_("shoot")], 0.1, exit_time=1),
           go("aim_state", "crouch_state",
              [is_("hide"), is_("attack", False), is_("shoot", False)])]
        + patrol_to_run("aim_state", [is_("shoot", False), is_("hide", False)])
        + [go("shooting_state", "aim_state", exit_time=1, duration=0.1),
           go("crouch_state", "aim_state", exit_time=1, duration=0.2)]
    )
    hit = clip("hit", 0.6, "once", [
        (0, STAND), (0.12, pose(pos=(0, 0.93, -0.06), spine=(-22, 10, 0), head=(-15, 0, 0),
                                arm_r=(-25, -5, 0), arm_l=(-30, 30, 0))),
        (0.6, STAND)])
    hit_idle = clip("hit_idle", 0.8, "once", [
        (0, STAND), (0.15, pose(pos=(0, 0.92, -0.04), hips=(0, -10, 0), spine=(-15, -25, 0),
                                head=(-10, -20, 0), leg_l=(12, 0, 0))),
        (0.45, pose(spine=(10, -10, 0), head=(5, 0, 0), leg_l=(4, 0, 0))),
        (0.8, STAND)])
    reaction = clip("first_reaction", 1.5, "once", [
        (0, STAND), (0.2, pose(pos=(0, 0.86, 0), spine=(15, 0, 0), head=(-5, 40, 0))),
        (0.6, pose(pos=(0, 0.88, 0), spine=(12, 0, 0), head=(-5, -40, 0))),
        (1.0, pose(HIGH_PORT, spine=(5, 0, 0))), (1.5, AIM)])
    clips = [
        stand_clip(), walk_clip(), idle_clip("idle"), idle_scan_clip("idle_scan"),
        rifle_check_clip("idle_rifle_check"), hit, hit_idle, reaction, run_clip(),
        hold_clip("aim", AIM_BEFORE_FIRING, AIM),
        # The attack fires frame by frame during the first few frames of a cycle.
        bursts("shooting", AIM, 0.02, 3, 0.08, 0.6, AIM),
        clip("crouch", PATROL_CROUCH, "once", [(0, AIM), (0.3, CROUCH),
                                               (PATROL_CROUCH - 0.4, CROUCH),
                                               (PATROL_CROUCH, AIM)]),
        death_clip(),
    ]
    return controller(PATROL_BOOLS, PATROL_FLOATS, states, transitions, clips)


# ---- the clip-animated soldier -----------------------------------------------------------------

# Entry n of `animations`: 4 death, 5 firing, 6 blown away, 7 start-up; 0-3 spare idles.
CLIP_SOLDIER_CLIPS = ["IdleStand", "IdleLookAround", "IdleCrouch", "IdleRifleCheck", "Death",
                      "Fire", "BlownAway", "StartIdle"]
# The paratrooper hangs from its canopy where the others stand at start-up.
PARATROOPER_CLIPS = CLIP_SOLDIER_CLIPS[:7] + ["ParachuteHang"]


def soldier_clips():
    hang = pose(arm_l=(-175, 0, -12), arm_r=(-175, 0, 12), head=(-8, 0, 0))
    return {"clips": [
        stand_clip("IdleStand"),
        loop_of(look_here_there_clip("IdleLookAround")),
        stand_clip("IdleCrouch", CROUCH),
        loop_of(rifle_check_clip("IdleRifleCheck", 2.0)),
        death_clip("Death"),
        clip("Fire", CLIP_SOLDIER_FIRE, "once", [(0, AIM), (0.05, RECOIL), (0.2, AIM),
                                                 (CLIP_SOLDIER_FIRE, AIM)]),
        blown_away_clip("BlownAway"),
        idle_clip("StartIdle", 2.0),
        clip("ParachuteHang", 2.0, "once", [
            (0, pose(hang, leg_l=(8, 0, 0), leg_r=(-4, 0, 0))),
            (1.0, pose(hang, leg_l=(-4, 0, 0), leg_r=(8, 0, 0))),
            (2.0, pose(hang, leg_l=(8, 0, 0), leg_r=(-4, 0, 0)))]),
    ]}


# ---- templates ---------------------------------------------------------------------------------

# Local ids inside each soldier template.
MODEL, BAR, BAR_FILL, ARROW, FIRE_POS, MUZZLE, BLOOD_POS, PARACHUTE = 10, 2, 3, 4, 5, 6, 7, 8

SKIN, RIFLE = "#c99a74", "#2b2b2b"

# Name, uniform, trousers, helmet and vest of each kind, so the player tells them apart: the
# kinds differ in hue, and every kind's uniform and vest stand off every level's ground by
# more than the colour distance GROUND_MARGIN (checked below), so a soldier shows on sand,
# rock, grass, concrete and asphalt alike.
KINDS = {
    "enemy_soldier": ("EnemySoldier", "#4b5320", "#3d4228", "#3f4a2a", "#7a5c3a"),
    "soldier_patrol": ("PatrolSoldier", "#7a5232", "#4e4030", "#4e4430", "#4a3a28"),
    "soldier_tower": ("TowerSoldier", "#34496e", "#2c3440", "#2e353c", "#2a3346"),
    "soldier_tower_island": ("IslandTowerSoldier", "#3a5f6b", "#2d4a54", "#22383f", "#24414a"),
    "soldier_active": ("ActiveSoldier", "#6b3b30", "#4f2e26", "#3a221c", "#4a2a22"),
    "soldier_clip": ("ClipSoldier", "#2e2e30", "#3a3a3c", "#3f4330", "#1f2022"),
    "soldier_paratrooper": ("Paratrooper", "#5e6a78", "#48525c", "#2f363e", "#283040"),
    "soldier_paradrop": ("ParadropSoldier", "#2f4a32", "#3a4030", "#2a3038", "#233524"),
}
# The grounds of the level looks (tools/level_layouts.py): desert, port, mountain, forest, city.
GROUNDS = ["#b9a77a", "#8e8d86", "#8b8168", "#5f7440", "#4a4a4e"]
GROUND_MARGIN = 45  # summed channel difference, as the screen-reading bot measures contrast

# The soldier model (tools/blender_soldier.py writes content/models/soldier.glb) is coloured
# by a 4 x 4 palette picture a kind; its texels in order (the model's PALETTE).
PALETTE = ["skin", "uniform", "trousers", "helmet", "vest", "boots", "gloves", "webbing",
           "metal", "furniture", "glass", "band", "pack", "face_dark", "spare1", "spare2"]


def rgb(hex_colour):
    return [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]


def shade(hex_colour, k):
    return "#" + "".join(f"{min(255, round(c * k)):02x}" for c in rgb(hex_colour))


def colour_distance(a, b):
    return sum(abs(x - y) for x, y in zip(rgb(a), rgb(b)))


def check_kind_colours():
    for kind, (_, uniform, _, _, vest) in KINDS.items():
        for ground in GROUNDS:
            for part, colour in (("uniform", uniform), ("vest", vest)):
                if colour_distance(colour, ground) <= GROUND_MARGIN:
                    raise ValueError(f"{kind}: its {part} {colour} is too near the ground {ground}")


def palette_picture(kind):
    _, uniform, trousers, helmet, vest = KINDS[kind]
    colours = {
        "skin": SKIN, "uniform": uniform, "trousers": trousers, "helmet": helmet, "vest": vest,
        "boots": "#2a2420", "gloves": "#3a3330", "webbing": shade(vest, 0.75), "metal": RIFLE,
        "furniture": "#3a3226", "glass": "#101418", "band": "#1e1e1e", "pack": shade(trousers, 0.9),
        "face_dark": "#5a3e2c", "spare1": "#ff00ff", "spare2": "#ff00ff",
    }
    pixels = []
    for name in PALETTE:
        pixels += rgb(colours[name]) + [255]
    return content_files.png(4, 4, pixels)


def box(name, pos, scale, color, tag=None, mesh="box", collider="BoxCollider", rotation=None,
        glow=False):
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = pos
    if rotation:
        obj["rotation"] = rotation
    obj["scale"] = scale
    renderer = {"type": "MeshRenderer", "mesh": mesh, "material": {"color": color}}
    if glow:
        renderer = {"type": "MeshRenderer", "mesh": mesh, "cast_shadows": False,
                    "material": {"color": color, "emission": color}}
    obj["components"] = [renderer]
    if collider:
        obj["components"].append({"type": collider})
    return obj


def hitbox(name, pos, scale, tag, collider="BoxCollider"):
    """A hit area of the rig: a collider only, the model draws the soldier."""
    return {"name": name, "tag": tag, "position": pos, "scale": scale,
            "components": [{"type": collider}]}


def joint(path, children):
    return {"name": path.split("/")[-1], "position": JOINT_OFFSET[path],
            "rotation": list(STAND[path]), "children": children}


def rifle():
    # Held in the right hand, pointing where the arm points.
    return {
        "name": "Rifle", "position": [0, -0.52, 0.04], "rotation": [90, 0, 0],
        "children": [
            {"id": FIRE_POS, "name": "BulletFirePos", "position": [0, 0.01, 0.6]},
            {"id": MUZZLE, "name": "MuzzleFlash", "active": False, "position": [0, 0.01, 0.62],
             "components": [{"type": "BillboardEffect", "kind": "muzzle_flash", "size": 0.35,
                             "loop": True, "destroy_when_done": False}]},
        ],
    }


def rig(kind, model_components):
    """The jointed soldier under "Model", skinned by the soldier model in the kind's palette.
    The joints carry the "body" and "head" colliders, so the hit areas follow the pose as
    the skin does: a soldier crouched behind a wall is hidden."""
    def arm(side):
        return joint(side, [hitbox("UpperArm", [0, -0.28, 0], [0.13, 0.58, 0.13], "body")]
                     + ([rifle()] if side == ARM_R else []))

    def leg(side):
        return joint(side, [hitbox("Thigh", [0, -0.45, 0], [0.17, 0.9, 0.19], "body")])

    head = joint(HEAD, [
        hitbox("Face", [0, 0.01, 0], [0.26, 0.28, 0.26], "head", "SphereCollider"),
        hitbox("Helmet", [0, 0.14, 0], [0.3, 0.1, 0.3], "head"),
    ])
    spine = joint(SPINE, [hitbox("Torso", [0, 0.3, 0], [0.46, 0.56, 0.26], "body"),
                          head, arm(ARM_L), arm(ARM_R)])
    # The torso comes first among the "body" parts, for whoever looks for one to aim at.
    hips = joint(HIPS, [spine, hitbox("Pelvis", [0, 0, 0], [0.34, 0.18, 0.22], "body"),
                        leg(LEG_L), leg(LEG_R)])
    skin = {"type": "SkinnedMeshRenderer", "model": "soldier",
            "material": {"texture": f"{kind}_palette"}}
    return {"id": MODEL, "name": "Model", "components": model_components + [skin],
            "children": [hips]}


def health_bar():
    return {
        "id": BAR, "name": "HealthBar", "position": [0, 2.2, 0], "scale": [0.2667, 1, 1],
        # The bar and the arrow are hidden while cover stands between the camera and him.
        "components": [{"type": "health_bar_controller", "fg_object": ref(BAR_FILL)},
                       {"type": "marker_cover_hider", "markers": [ref(BAR), ref(ARROW)]}],
        "children": [
            {"name": "HealthBarBack", "scale": [3, 0.1, 0.02],
             "components": [{"type": "MeshRenderer", "mesh": "box", "cast_shadows": False,
                             "material": {"color": "#202020"}}]},
            # Thicker than the back, so it shows from both sides of the bar.
            {"id": BAR_FILL, "name": "HealthBarFill", "children": [
                {"name": "HealthBarFillMesh", "scale": [2.95, 0.08, 0.04],
                 "components": [{"type": "MeshRenderer", "mesh": "box", "cast_shadows": False,
                                 "material": {"color": "#d02020", "emission": "#601010"}}]}]},
        ],
    }


def arrow_marker(active=True):
    obj = {"id": ARROW, "name": "ArrowMarker"}
    if not active:
        obj["active"] = False  # the clip soldier shows it itself on the early levels
    obj.update({
        "position": [0, 2.6, 0], "rotation": [180, 0, 0], "scale": [0.3, 0.3, 0.3],
        "components": [
            {"type": "Arrow_disable"},
            {"type": "MeshRenderer", "mesh": "cone", "cast_shadows": False,
             "material": {"color": "#ffd000", "emission": "#806800"}},
        ],
    })
    return obj


def parachute():
    canopy, cord = "#c05a28", "#d8d2c0"
    # From the shoulders up to the canopy's rim (a cylinder is 2 long).
    cords = [box(f"Cord_{i}", [x * 0.58, 0.78, z * 0.53], [0.015, 1.31, 0.015], cord,
                 mesh="cylinder", collider=None, rotation=[z * 20, 0, x * -17])
             for i, (x, z) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    return {"id": PARACHUTE, "name": "Parachute", "position": [0, 2.0, 0], "children": [
        box("Canopy", [0, 2.1, 0], [3.0, 0.7, 3.0], canopy, mesh="sphere", collider=None),
        box("CanopyBand", [0, 2.05, 0], [3.05, 0.12, 3.05], cord, mesh="cylinder",
            collider=None)] + cords}


def shared_damage():
    return behaviour("enemy_damage", blood="blood_effect", air_strike_effect="rocket_explosion",
                     barrel_explosion="rocket_explosion", health_dis_contrl=ref(BAR))


def fire_fields():
    return {"bullet": "enemy_bullet", "bullet_fire_pos": ref(FIRE_POS), "muzzle": ref(MUZZLE)}


def clip_soldier_parts(para):
    names = PARATROOPER_CLIPS if para else CLIP_SOLDIER_CLIPS
    refs = [f"soldier_clips:{c}" for c in names]
    model = [{"type": "Animation", "clips": refs, "clip": names[7], "play_automatically": False}]
    fields = {"animations": refs, "is_paratrooper": para, "bullet": "enemy_bullet",
              "bullet_fire_pos": ref(FIRE_POS), "blood": "blood_effect",
              "blood_ins_pos": ref(BLOOD_POS), "air_strike_explosion": "rocket_explosion",
              "arrow_ptr": ref(ARROW), "health_dis_contrl": ref(BAR)}
    if para:
        fields["parachute_obj"] = ref(PARACHUTE)
    # Kinematic until a blast, or a death in the air, makes the body dynamic.
    comps = [behaviour("enemy_controller", **fields),
             {"type": "Rigidbody", "mass": 80, "is_kinematic": True, "use_gravity": False,
              "freeze_rotation": True}]
    extra = [{"id": BLOOD_POS, "name": "BloodPos", "position": [0, 1.3, 0.1]}]
    if para:
        extra.append(parachute())
    return model, comps, extra


def soldier_template(kind):
    name = KINDS[kind][0]
    model = [{"type": "Animator", "controller": "soldier_patrol"}]
    extra = []
    anim = ref(MODEL)
    if kind == "enemy_soldier":
        model = [{"type": "Animator", "controller": "soldier_nav"}]
        comps = [shared_damage(), behaviour("enemy_properties"), behaviour("enemy_movement1"),
                 behaviour("enemy_burst_fire", **fire_fields()),
                 {"type": "NavMeshAgent", "radius": 0.4, "speed": 1.5}]
    elif kind == "soldier_patrol":
        comps = [shared_damage(), behaviour("enemy_movement2", speed=1.6),
                 behaviour("enemy_attacking_1", enabled=False, speed=5, anim_controller=anim,
                           **fire_fields())]
    elif kind in ("soldier_tower", "soldier_tower_island"):
        mover = "enemy_movement_tower" if kind == "soldier_tower" else "enemy_movement_tower_island"
        comps = [shared_damage(), behaviour(mover),
                 behaviour("enemy_attacking_tower", enabled=False, anim_controller=anim,
                           **fire_fields())]
    elif kind == "soldier_paradrop":
        # Dropped from high up: its Parachute turns the body dynamic so it falls onto the
        # ground, and 4 s later drops the canopy and starts the tower attack where it landed.
        comps = [shared_damage(), behaviour("Parachute", parachute=ref(PARACHUTE)),
                 behaviour("enemy_attacking_tower", enabled=False, anim_controller=anim,
                           **fire_fields()),
                 {"type": "Rigidbody", "mass": 80, "is_kinematic": True, "use_gravity": False,
                  "freeze_rotation": True}]
        extra = [parachute()]
    elif kind == "soldier_active":
        # A level that places one gives it its attack spot's id over this default.
        comps = [shared_damage(),
                 behaviour("enemy_attacking_active_sol", speed=5, anim_controller=anim,
                           my_spawn_id_is=0, **fire_fields())]
    else:
        model, comps, extra = clip_soldier_parts(kind == "soldier_paratrooper")
    clip_animated = kind in ("soldier_clip", "soldier_paratrooper")
    return {
        "name": name, "tag": "enemy_soldier", "components": comps,
        "children": [rig(kind, model), health_bar(),
                     arrow_marker(not clip_animated)] + extra,
    }


def enemy_bullet():
    return {
        "name": "EnemyBullet",
        "components": [behaviour("enemy_bullet_mover", damage=2, is_rocket=False, on_boat=False),
                       {"type": "SphereCollider", "is_trigger": True, "radius": 0.15}],
        "children": [box("Tracer", [0, 0, -0.6], [0.02, 0.6, 0.02], "#ff9040", mesh="cylinder",
                         collider=None, rotation=[90, 0, 0], glow=True)],
    }


def enemy_rocket():
    return {
        "name": "EnemyRocket",
        "components": [
            behaviour("enemy_bullet_mover", damage=10, is_rocket=True, on_boat=False),
            behaviour("Damage", Effect="rocket_explosion", Damage=20, Explosive=True,
                      ExplosionRadius=6, ExplosionForce=600, HitedActive=True, TimeActive=5,
                      is_rocket=True),
            {"type": "SphereCollider", "is_trigger": True, "radius": 0.3},
        ],
        "children": [
            box("Body", [0, 0, 0], [0.12, 0.35, 0.12], "#5a5f3a", mesh="cylinder", collider=None,
                rotation=[90, 0, 0]),
            box("Nose", [0, 0, 0.42], [0.12, 0.14, 0.12], "#3a3a2a", mesh="cone", collider=None,
                rotation=[90, 0, 0]),
            box("Fins", [0, 0, -0.3], [0.3, 0.02, 0.12], "#3a3a2a", collider=None),
            {"name": "Exhaust", "position": [0, 0, -0.42],
             "components": [{"type": "BillboardEffect", "kind": "muzzle_flash", "size": 0.3,
                             "loop": True, "destroy_when_done": False}]},
        ],
    }


def watch_tower():
    wood = "#7a5a3a"

    def part(name, tag, pos, scale):
        return box(name, pos, scale, wood, tag)

    return {
        "name": "WatchTower",
        # Soldiers walk round the tower, never between its legs.
        "components": [{"type": "NavMeshSource", "shape": "box", "center": [0, 3, 0],
                        "size": [3.2, 6, 3.2], "walkable": False}],
        "children": [
            part("LegFrontLeft", "wood", [-1.4, 3, 1.4], [0.3, 6, 0.3]),
            part("LegFrontRight", "wood", [1.4, 3, 1.4], [0.3, 6, 0.3]),
            part("LegBackLeft", "wood", [-1.4, 3, -1.4], [0.3, 6, 0.3]),
            part("LegBackRight", "wood", [1.4, 3, -1.4], [0.3, 6, 0.3]),
            part("Platform", "wood", [0, 6.1, 0], [3.6, 0.2, 3.6]),
            part("Railing", "blocker", [0, 6.7, -1.7], [3.6, 1.0, 0.15]),
            part("Roof", "wood", [0, 8.8, 0], [4.0, 0.2, 4.0]),
            # On the platform behind the railing, facing the player's side; the guard leaves
            # the tower's hierarchy when it is created and keeps its place.
            {"name": "Guard", "template": "soldier_tower", "position": [0, 6.2, -0.6],
             "rotation": [0, 180, 0]},
        ],
    }


# ---- output --------------------------------------------------------------------------------------

def outputs():
    anims = CONTENT / "animations"
    templates = CONTENT / "templates"
    files = {
        anims / "soldier_nav.json": nav_controller(),
        anims / "soldier_patrol.json": patrol_controller(),
        anims / "soldier_clips.json": soldier_clips(),
        templates / "enemy_bullet.json": enemy_bullet(),
        templates / "enemy_rocket.json": enemy_rocket(),
        templates / "watch_tower.json": watch_tower(),
    }
    check_kind_colours()
    for kind in KINDS:
        files[templates / f"{kind}.json"] = soldier_template(kind)
        files[CONTENT / "pictures" / f"{kind}_palette.png"] = palette_picture(kind)
    return files


if __name__ == "__main__":
    sys.exit(content_files.main(__doc__, outputs()))
