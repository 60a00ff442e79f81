"""Builds the soldier model in Blender: a helmeted rifleman of about two thousand triangles,
rigged on the soldiers' seven joints and animated with their clips, exported as
content/models/soldier.glb.

    blender -b --python-exit-code 1 -P tools/blender_soldier.py

Run it again after changing this script or content/animations/soldier_patrol.json (a test
says when the model is older than either: the model records a hash of both).

The mesh is one skinned primitive. Its colours come from a 4 x 4 palette picture: every part
has one texel's centre as its texture coordinates, so each soldier kind dresses the same mesh
in its own picture (tools/gen_soldiers.py writes them, one a kind) and the kinds draw
instanced apart. PALETTE below names the texels.

The joints are those of the soldiers' templates (Hips, Spine, Head, Arm_L, Arm_R, Leg_L,
Leg_R at the same places), bones that all point up with no roll, so a bone's frame is the
model's and the game's clips drive the skin directly. Geometry is laid out in the game's
frame (x right, y up, z forward, left-handed); the glTF file is right-handed, so the game
reads it with x mirrored. The soldier faces +z in the game and in glTF.
"""

import json
import math
import os
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ["tools/blender_soldier.py", "content/animations/soldier_patrol.json"]
OUT = ROOT / "content" / "models" / "soldier.glb"
FPS = 30

# Texels of the palette picture, row by row.
PALETTE = ["skin", "uniform", "trousers", "helmet", "vest", "boots", "gloves", "webbing",
           "metal", "furniture", "glass", "band", "pack", "face_dark", "spare1", "spare2"]

# Joints: name, parent, place at rest in the game's frame (as in the templates).
JOINTS = [
    ("Hips", None, (0, 0.95, 0)),
    ("Spine", "Hips", (0, 1.03, 0)),
    ("Head", "Spine", (0, 1.71, 0)),
    ("Arm_L", "Spine", (-0.3, 1.58, 0)),
    ("Arm_R", "Spine", (0.3, 1.58, 0)),
    ("Leg_L", "Hips", (-0.12, 0.90, 0)),
    ("Leg_R", "Hips", (0.12, 0.90, 0)),
]
JOINT_AT = {name: at for name, _, at in JOINTS}
PATHS = {}
for _name, _parent, _ in JOINTS:
    PATHS[_name] = _name if _parent is None else PATHS[_parent] + "/" + _name

# The clips the model carries, from the patrol soldier's controller: name here <- there.
CLIPS = {"idle": "idle", "walk": "walk", "run": "run", "crouch": "crouch", "aim": "aim",
         "fire": "shooting", "hit": "hit", "death": "death"}


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def source_hashes():
    """FNV-1a 64 of each source file, as the model records them."""
    return {s: fnv1a64((ROOT / s).read_bytes()) for s in SOURCES}


# ---- geometry in the game's frame -----------------------------------------------------------

class Builder:
    """Vertices (position, palette slot, weights) and faces, each face flat or smooth."""

    def __init__(self):
        self.verts = []    # (x, y, z)
        self.slots = []    # palette slot per face
        self.faces = []    # vertex index tuples, wound outward (game frame: clockwise seen
                           # from outside, i.e. cross(b - a, c - a) points out)
        self.smooth = []
        self.weights = []  # per vertex: {joint: weight}

    def add_vertex(self, p, weights):
        self.verts.append(tuple(float(c) for c in p))
        self.weights.append(weights)
        return len(self.verts) - 1

    def add_face(self, idx, slot, smooth):
        self.faces.append(tuple(idx))
        self.slots.append(PALETTE.index(slot))
        self.smooth.append(smooth)


def rigid(joint):
    return lambda p: {joint: 1.0}


def blend_below(joint, parent, y_joint, reach):
    """Fully `joint` past `reach` from the joint along -y, shared half and half at it."""
    def w(p):
        d = (y_joint - p[1]) / reach
        t = max(0.0, min(1.0, 0.5 + 0.5 * d))
        return {joint: t, parent: 1.0 - t} if t < 1.0 else {joint: 1.0}
    return w


def blend_above(joint, parent, y_joint, reach):
    def w(p):
        d = (p[1] - y_joint) / reach
        t = max(0.0, min(1.0, 0.5 + 0.5 * d))
        return {joint: t, parent: 1.0 - t} if t < 1.0 else {joint: 1.0}
    return w


def transform(p, frame):
    """`p` in a part's frame (origin, x axis, y axis, z axis) to the model's."""
    o, ax, ay, az = frame
    return tuple(o[i] + p[0] * ax[i] + p[1] * ay[i] + p[2] * az[i] for i in range(3))


AXES = ((0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1))


def at(origin):
    return (origin, AXES[1], AXES[2], AXES[3])


def box(b, center, size, slot, weights, taper=(1.0, 1.0)):
    """A box; `taper` scales the top face's x and z (a torso wider at the shoulders)."""
    hx, hy, hz = (s / 2 for s in size)
    frame = at(center)
    corners = []
    for y, (tx, tz) in ((-hy, (1, 1)), (hy, taper)):
        for x, z in ((-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)):
            corners.append((x * tx, y, z * tz))
    # Faces as corner indices, each wound so its normal points out.
    quads = [(0, 1, 2, 3), (4, 7, 6, 5), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)]
    for q in quads:
        # Own vertices per face: flat shading.
        pts = [transform(corners[i], frame) for i in q]
        idx = [b.add_vertex(p, weights(p)) for p in pts]
        b.add_face(orient(b, idx, center), slot, False)


def orient(b, idx, inside):
    """The face's indices wound so that cross(b - a, c - a) points away from `inside`."""
    a, c1, c2 = (b.verts[i] for i in idx[:3])
    u = [c1[i] - a[i] for i in range(3)]
    v = [c2[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    out = [sum(b.verts[i][k] for i in idx) / len(idx) - inside[k] for k in range(3)]
    if sum(n[k] * out[k] for k in range(3)) < 0:
        return list(reversed(idx))
    return list(idx)


def ellipsoid(b, center, radii, slot, weights, rings=8, segments=12, y_from=-1.0, frame=None):
    """An ellipsoid (or its top from `y_from` in -1..1 up, a dome), smooth."""
    frame = frame or at(center)
    rx, ry, rz = radii
    start = math.acos(max(-1.0, min(1.0, y_from)))  # polar angle where it starts
    grid = []
    for i in range(rings + 1):
        theta = start * (1 - i / rings)  # from the start up to the pole
        row = []
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            p = (rx * math.sin(theta) * math.cos(phi), ry * math.cos(theta),
                 rz * math.sin(theta) * math.sin(phi))
            q = transform(p, frame)
            row.append(b.add_vertex(q, weights(q)))
        grid.append(row)
    centre = frame[0]
    for i in range(rings):
        for j in range(segments):
            k = (j + 1) % segments
            a, c, d, e = grid[i][j], grid[i][k], grid[i + 1][k], grid[i + 1][j]
            if i == rings - 1:
                b.add_face(orient(b, [a, c, e], centre), slot, True)
            else:
                b.add_face(orient(b, [a, c, d, e], centre), slot, True)
    if y_from > -1.0:
        # Close the open rim flat.
        y = ry * math.cos(start)
        ring = []
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            p = (rx * math.sin(start) * math.cos(phi), y, rz * math.sin(start) * math.sin(phi))
            q = transform(p, frame)
            ring.append(b.add_vertex(q, weights(q)))
        b.add_face(orient(b, ring, transform((0, y + 1.0, 0), frame)), slot, False)


def tube(b, bottom, top, r_bottom, r_top, slot, weights, segments=12, caps=True,
         squash=1.0):
    """A tapered cylinder from `bottom` to `top` (points), smooth sides, flat caps; `squash`
    scales its depth (z before it turns)."""
    axis = [top[i] - bottom[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in axis))
    ay = [c / length for c in axis]
    helper = (1, 0, 0) if abs(ay[0]) < 0.9 else (0, 0, 1)
    ax = cross(helper, ay)
    ax = normalize(ax)
    az = cross(ax, ay)
    frame = (bottom, tuple(ax), tuple(ay), tuple(az))
    rings = []
    for y, r in ((0.0, r_bottom), (length, r_top)):
        row = []
        for j in range(segments):
            phi = 2 * math.pi * j / segments
            p = transform((r * math.cos(phi), y, r * squash * math.sin(phi)), frame)
            row.append(b.add_vertex(p, weights(p)))
        rings.append(row)
    mid = transform((0, length / 2, 0), frame)
    for j in range(segments):
        k = (j + 1) % segments
        b.add_face(orient(b, [rings[0][j], rings[0][k], rings[1][k], rings[1][j]], mid), slot,
                   True)
    if caps:
        for y, r, end in ((0.0, r_bottom, -1), (length, r_top, 1)):
            row = []
            for j in range(segments):
                phi = 2 * math.pi * j / segments
                p = transform((r * math.cos(phi), y, r * squash * math.sin(phi)), frame)
                row.append(b.add_vertex(p, weights(p)))
            inside = transform((0, y - end, 0), frame)
            b.add_face(orient(b, row, inside), slot, False)


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def build_soldier():
    b = Builder()
    hips, spine, head = JOINT_AT["Hips"], JOINT_AT["Spine"], JOINT_AT["Head"]

    # Trunk: pelvis, jacket, vest with pouches, belt, a small pack on the back.
    box(b, (0, 0.93, 0), (0.34, 0.2, 0.22), "trousers", rigid("Hips"))
    box(b, (0, 1.31, 0), (0.40, 0.56, 0.23), "uniform",
        blend_above("Spine", "Hips", spine[1], 0.1), taper=(1.15, 1.05))
    box(b, (0, 1.34, 0), (0.44, 0.40, 0.28), "vest", rigid("Spine"), taper=(1.06, 1.0))
    for x in (-0.13, 0.0, 0.13):
        box(b, (x, 1.22, 0.155), (0.1, 0.12, 0.05), "webbing", rigid("Spine"))
    box(b, (0.1, 1.44, 0.15), (0.09, 0.08, 0.04), "webbing", rigid("Spine"))
    box(b, (0, 1.03, 0), (0.37, 0.06, 0.25), "webbing", blend_above("Spine", "Hips", spine[1], 0.1))
    box(b, (0, 1.36, -0.19), (0.3, 0.3, 0.12), "pack", rigid("Spine"))
    box(b, (0, 1.55, 0), (0.3, 0.06, 0.26), "vest", rigid("Spine"))  # collar

    # Neck, head, face details, helmet with its rim and band.
    tube(b, (0, 1.57, 0), (0, 1.67, 0), 0.06, 0.055, "skin",
         blend_above("Head", "Spine", head[1] - 0.06, 0.06), segments=10, caps=False)
    ellipsoid(b, (0, 1.735, 0.01), (0.105, 0.125, 0.115), "skin", rigid("Head"),
              rings=8, segments=14)
    box(b, (0, 1.745, 0.112), (0.15, 0.035, 0.03), "face_dark", rigid("Head"))  # eyes' shade
    ellipsoid(b, (0, 1.775, 0.0), (0.15, 0.125, 0.16), "helmet", rigid("Head"),
              rings=6, segments=16, y_from=0.0)
    tube(b, (0, 1.765, 0), (0, 1.785, 0), 0.168, 0.168, "helmet", rigid("Head"), segments=16,
         squash=1.07)
    tube(b, (0, 1.80, 0), (0, 1.83, 0), 0.146, 0.142, "band", rigid("Head"), segments=16,
         caps=False, squash=1.07)

    # Arms: shoulder, sleeve, elbow, forearm, glove, hanging straight down at rest.
    for side in ("Arm_L", "Arm_R"):
        x = JOINT_AT[side][0]
        w = rigid(side)
        ellipsoid(b, (x, 1.565, 0), (0.085, 0.085, 0.085), "uniform", w, rings=6, segments=10)
        tube(b, (x, 1.30, 0), (x, 1.57, 0), 0.058, 0.07, "uniform", w, segments=10, caps=False)
        ellipsoid(b, (x, 1.30, 0), (0.058, 0.058, 0.058), "uniform", w, rings=4, segments=10)
        tube(b, (x, 1.09, 0), (x, 1.30, 0), 0.048, 0.056, "uniform", w, segments=10)
        box(b, (x, 1.04, 0.005), (0.075, 0.11, 0.085), "gloves", w)

    # Legs: thigh, knee pad, shin, boot.
    for side in ("Leg_L", "Leg_R"):
        x = JOINT_AT[side][0]
        w = blend_below(side, "Hips", hips[1] - 0.02, 0.08)
        tube(b, (x, 0.50, 0), (x, 0.90, 0), 0.072, 0.092, "trousers", w, segments=12,
             caps=False)
        ellipsoid(b, (x, 0.50, 0), (0.073, 0.073, 0.073), "trousers", rigid(side), rings=4,
                  segments=12)
        box(b, (x, 0.51, 0.06), (0.11, 0.11, 0.05), "vest", rigid(side))
        tube(b, (x, 0.15, 0), (x, 0.50, 0), 0.058, 0.07, "trousers", rigid(side), segments=12,
             caps=False)
        box(b, (x, 0.08, 0.035), (0.12, 0.16, 0.27), "boots", rigid(side), taper=(1.0, 0.8))

    # The rifle in the right hand, along the arm at rest (the arm's -y is its muzzle's way;
    # +z of the arm is the rifle's top), where the templates put BulletFirePos.
    arm = JOINT_AT["Arm_R"]
    ax, ay = arm[0], arm[1]
    w = rigid("Arm_R")

    def along(y0, y1, r0, r1, slot, z=0.04, seg=10):
        tube(b, (ax, ay - y1, z), (ax, ay - y0, z), r1, r0, slot, w, segments=seg)

    box(b, (ax, ay - 0.36, 0.03), (0.045, 0.18, 0.1), "furniture", w, taper=(1.0, 0.75))  # stock
    box(b, (ax, ay - 0.6, 0.045), (0.05, 0.3, 0.085), "metal", w)            # receiver
    box(b, (ax, ay - 0.53, -0.025), (0.035, 0.05, 0.09), "furniture", w)     # grip
    box(b, (ax, ay - 0.7, -0.035), (0.035, 0.06, 0.12), "metal", w)          # magazine
    box(b, (ax, ay - 0.85, 0.045), (0.055, 0.2, 0.07), "furniture", w)       # handguard
    along(0.95, 1.13, 0.012, 0.012, "metal", z=0.05, seg=8)                  # barrel
    along(0.55, 0.7, 0.022, 0.022, "glass", z=0.12, seg=10)                  # scope
    box(b, (ax, ay - 0.625, 0.1), (0.02, 0.03, 0.03), "metal", w)            # scope mount
    return b


# ---- Blender ------------------------------------------------------------------------------

def to_blender(p):
    """Game frame to Blender's (z up, the soldier facing -y): glTF = (x, z, -y) of Blender,
    and the game is glTF with x mirrored."""
    gx, gy, gz = -p[0], p[1], p[2]
    return (gx, -gz, gy)


def quat_to_blender(q):
    """A game rotation (x, y, z, w) as the glTF one (x mirrored), which with bones pointing
    up and no roll is also the pose bone's rotation."""
    import mathutils
    x, y, z, w = q
    return mathutils.Quaternion((w, x, -y, -z))


def euler_to_quat(e):
    """The game's Euler degrees (z, then x, then y) as (x, y, z, w)."""
    def axis(deg, a):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return (a[0] * s, a[1] * s, a[2] * s, math.cos(h))

    def mul(p, q):
        px, py, pz, pw = p
        qx, qy, qz, qw = q
        return (pw * qx + px * qw + py * qz - pz * qy, pw * qy - px * qz + py * qw + pz * qx,
                pw * qz + px * qy - py * qx + pz * qw, pw * qw - px * qx - py * qy - pz * qz)

    return mul(mul(axis(e[1], (0, 1, 0)), axis(e[0], (1, 0, 0))), axis(e[2], (0, 0, 1)))


def make_armature(bpy):
    arm_data = bpy.data.armatures.new("SoldierRig")
    rig = bpy.data.objects.new("Model", arm_data)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for name, parent, place in JOINTS:
        bone = arm_data.edit_bones.new(name)
        head = to_blender(place)
        bone.head = head
        bone.tail = (head[0], head[1], head[2] + 0.1)
        bone.roll = 0
        if parent:
            bone.parent = arm_data.edit_bones[parent]
            bone.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


def make_mesh(bpy, rig, b):
    mesh = bpy.data.meshes.new("SoldierMesh")
    # The change of frame is a mirror, so a face wound outward in the game's frame winds
    # inward in Blender's: each face goes in backwards.
    mesh.from_pydata([to_blender(v) for v in b.verts], [], [list(reversed(f)) for f in b.faces])
    mesh.validate()
    uv = mesh.uv_layers.new(name="palette")
    for poly in mesh.polygons:
        slot = b.slots[poly.index]
        u = (slot % 4 + 0.5) / 4
        v = (slot // 4 + 0.5) / 4
        poly.use_smooth = b.smooth[poly.index]
        for li in poly.loop_indices:
            # glTF's v runs down the picture; Blender's up.
            uv.data[li].uv = (u, 1.0 - v)
    mat = bpy.data.materials.new("SoldierPalette")
    mat.use_nodes = True
    mesh.materials.append(mat)
    obj = bpy.data.objects.new("Soldier", mesh)
    bpy.context.scene.collection.objects.link(obj)
    obj.parent = rig
    groups = {name: obj.vertex_groups.new(name=name) for name, _, _ in JOINTS}
    for i, weights in enumerate(b.weights):
        for joint, wt in weights.items():
            if wt > 0:
                groups[joint].add([i], wt, "REPLACE")
    mod = obj.modifiers.new("Rig", "ARMATURE")
    mod.object = rig
    return obj


def key_clips(bpy, rig):
    clips = json.loads((ROOT / "content/animations/soldier_patrol.json").read_text())["clips"]
    by_name = {c["name"]: c for c in clips}
    rig.animation_data_create()
    for pb in rig.pose.bones:
        pb.rotation_mode = "QUATERNION"
    for out_name, src in CLIPS.items():
        c = by_name[src]
        action = bpy.data.actions.new(out_name)
        rig.animation_data.action = action
        for track in c["tracks"]:
            joint = track["path"].split("/")[-1]
            pb = rig.pose.bones[joint]
            rest = JOINT_AT[joint]
            parent = dict((n, p) for n, p, _ in JOINTS)[joint]
            for t, *pos in track.get("position", []):
                # The game's key is the joint's place in its parent; the pose bone's location
                # is the move from its rest place, in the bone's (the model's) axes.
                base = JOINT_AT[parent] if parent else (0, 0, 0)
                local_rest = tuple(rest[i] - base[i] for i in range(3))
                d = (pos[0] - local_rest[0], pos[1] - local_rest[1], pos[2] - local_rest[2])
                pb.location = (-d[0], d[1], d[2])
                pb.keyframe_insert("location", frame=t * FPS)
            for t, *eul in track.get("rotation", []):
                pb.rotation_quaternion = quat_to_blender(euler_to_quat(eul))
                pb.keyframe_insert("rotation_quaternion", frame=t * FPS)
        for fc in action.fcurves:
            for k in fc.keyframe_points:
                k.interpolation = "LINEAR"
        track = rig.animation_data.nla_tracks.new()
        track.name = out_name
        strip = track.strips.new(out_name, int(action.frame_range[0]), action)
        strip.name = out_name
        track.mute = True
    rig.animation_data.action = None


def main():
    import bpy
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0  # the exporter's time 0 is frame 0
    b = build_soldier()
    rig = make_armature(bpy)
    make_mesh(bpy, rig, b)
    key_clips(bpy, rig)
    scene["sniper_generator"] = SOURCES[0]
    scene["sniper_sources"] = json.dumps(source_hashes(), sort_keys=True)
    OUT.parent.mkdir(parents=True, exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=str(OUT), export_format="GLB", export_extras=True, export_yup=True,
        export_apply=False, export_animations=True, export_nla_strips=True,
        export_force_sampling=True, export_frame_step=1, export_skins=True,
        export_all_influences=False, export_def_bones=False, export_colors=False,
        export_materials="PLACEHOLDER", export_cameras=False, export_lights=False)
    print(f"wrote {OUT.relative_to(ROOT)}: {len(b.faces)} faces, "
          f"{sum(len(f) - 2 for f in b.faces)} triangles")


if __name__ == "__main__":
    main()
