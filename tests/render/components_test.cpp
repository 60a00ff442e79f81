// The renderer's components without a renderer: camera choice, scene-file fields, light and
// fog settings, material slots, billboard lifetimes.

#include <gtest/gtest.h>

#include "platform/render/billboard_effect.h"
#include "platform/render/camera.h"
#include "platform/render/image_io.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/scene/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

using namespace engine;

// The three cameras are created in the order a, b, tagged, and each step below knocks out the
// current winner so that the next rule decides. The tag outranks creation order, and creation
// order settles the rest.
TEST(CameraMain, PrefersTheTaggedCameraThenTheFirstEnabledOne) {
    World w;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = w.create("a").add_component<Camera>();
    auto* b = w.create("b").add_component<Camera>();
    GameObject& tagged = w.create("tagged");
    auto* c = tagged.add_component<Camera>();
    EXPECT_EQ(Camera::main(), a);  // nothing tagged yet
    tagged.set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), c);
    c->set_enabled(false);
    EXPECT_EQ(Camera::main(), a);  // a disabled tagged camera does not count
    a->set_enabled(false);
    EXPECT_EQ(Camera::main(), b);
    // Here b's own enabled flag stays on and its object is switched off instead, so the null
    // result shows that main() also looks at whether the object is active.
    b->game_object().set_active(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(CameraMain, CamerasDrawInDepthOrder) {
    World w;
    auto* gun = w.create("gun").add_component<Camera>();
    // Depths are given out of order on purpose: creation order reads 1, -1, 5, so a list that
    // merely kept creation order would fail the checks below.
    gun->depth = 1;
    auto* view = w.create("view").add_component<Camera>();
    view->depth = -1;
    auto* golden = w.create("golden").add_component<Camera>();
    golden->depth = 5;
    std::vector<Camera*> all;
    Camera::all_cameras(all);
    // Fatal on a wrong count, because the indexing that follows would run past the end of the
    // vector.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], view);
    EXPECT_EQ(all[1], gun);
    EXPECT_EQ(all[2], golden);
    // No mask has been set on this camera, so this pins the default: layer 9 is visible without
    // any setup.
    EXPECT_TRUE(view->renders_layer(9));
    // The mask holds one bit per layer. 1 << 9 is 512, which has the bit for layer 9 set and the
    // bit for layer 0 clear.
    gun->culling_mask = 1 << 9;
    EXPECT_TRUE(gun->renders_layer(9));
    EXPECT_FALSE(gun->renders_layer(0));
}

TEST(SceneFields, RenderComponentsReadFromSceneFiles) {
    // Scene files name components by string, so the types are registered before load_now() has to
    // turn "Camera" or "Light" into objects. The next test registers them again, so a repeat call
    // in the same process has to be harmless.
    register_render_types();
    World w;
    w.scenes().add_scene_source("look", R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "field_of_view": 35,
        "near_clip": 0.1, "far_clip": 1500, "depth": 2, "clear_flags": "depth",
        "background_color": "#102030", "culling_mask": 256}]},
      {"name": "Sun", "components": [{"type": "Light", "color": [1, 0.5, 0.25], "intensity": 1.5,
        "shadows": false}]},
      {"name": "Settings", "components": [{"type": "RenderSettings",
        "skybox": {"name": "dusk", "texture": "sky_day", "rotation": 30, "exposure": 0.8},
        "ambient_light": [0.1, 0.2, 0.3], "fog": true, "fog_color": "#808080",
        "fog_mode": "exponential_squared", "fog_density": 0.0025}]},
      {"name": "Hill", "components": [{"type": "MeshRenderer", "mesh": "terrain",
        "terrain_resolution": 8, "terrain_seed": 3, "receive_shadows": false,
        "material": {"color": [0.2, 0.6, 0.2], "texture": "grass", "tiling": [4, 4],
                     "transparent": true, "emission": [0.1, 0, 0]}}]},
      {"name": "Puff", "components": [{"type": "BillboardEffect", "kind": "explosion", "size": 2}]}
    ]})");
    // Fatal on failure, since everything below dereferences objects that exist only after a
    // successful load.
    ASSERT_TRUE(w.scenes().load_now("look"));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->field_of_view, 35);
    EXPECT_EQ(cam->clear_flags, CameraClearFlags::Depth);
    // 256 is 1 << 8, so this camera sees layer 8 alone.
    EXPECT_EQ(cam->culling_mask, 256);
    // The colour string is read as red, green, blue pairs of hex digits scaled to 0..1: the last
    // pair, 0x30, is 48, and 48 / 255 is about 0.188.
    EXPECT_NEAR(cam->background_color.b, 0x30 / 255.0f, 1e-4f);
    Light* sun = Light::main();
    ASSERT_NE(sun, nullptr);
    EXPECT_FALSE(sun->shadows);
    EXPECT_FLOAT_EQ(sun->intensity, 1.5f);
    RenderSettings* rs = RenderSettings::find();
    ASSERT_NE(rs, nullptr);
    ASSERT_NE(rs->skybox, nullptr);
    EXPECT_EQ(rs->skybox->name, "dusk");
    // The file's plain "rotation" key and the "_Rotation" property name must reach the same value.
    EXPECT_FLOAT_EQ(rs->skybox->get_float("_Rotation"), 30);
    EXPECT_EQ(rs->fog_mode, FogMode::ExponentialSquared);
    auto* hill = w.find("Hill")->get_component<MeshRenderer>();
    EXPECT_EQ(hill->mesh, PrimitiveType::Terrain);
    EXPECT_EQ(hill->material.texture, "grass");
    EXPECT_TRUE(hill->material.transparent);
    EXPECT_FALSE(hill->receive_shadows);
    ASSERT_NE(hill->mesh_data(), nullptr);
    // A terrain resolution of 8 means 8 cells along a side, which need 9 vertices, so the grid
    // holds 9 * 9 = 81.
    EXPECT_EQ(hill->mesh_data()->vertices.size(), 81u);
    auto* puff = w.find("Puff")->get_component<BillboardEffect>();
    EXPECT_EQ(puff->kind, BillboardKind::Explosion);
}

TEST(SceneFields, BadValuesAreRefusedNamingTheField) {
    register_render_types();
    // Each case pairs the JSON of one faulty component with text that the log must contain after
    // the load is refused.
    struct Case {
        const char* component;
        const char* expect;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "teapot"})", "mesh"},
        {R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}})",
         "unknown key \"colour\""},
        {R"({"type": "MeshRenderer", "material": {"texture": "../../etc/passwd"}})",
         "picture name"},
        {R"({"type": "Camera", "clear_flags": "sky"})", "clear_flags"},
        {R"({"type": "RenderSettings", "skybox": 3})", "skybox"},
        {R"({"type": "RenderSettings", "fog_mode": "thick"})", "fog_mode"},
        {R"({"type": "BillboardEffect", "kind": "sparks"})", "kind"},
    };
    for (const Case& c : cases) {
        // A new world and an emptied log for each case, so a message left by an earlier case
        // cannot satisfy this one's checks.
        World w;
        Log::clear();
        w.scenes().add_scene_source(
            "bad", std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component +
                       "]}]}");
        EXPECT_FALSE(w.scenes().load_now("bad")) << c.component;
        EXPECT_TRUE(Log::contains(c.expect)) << c.component;
        // The message has to name the object as well as the field, or the faulty entry would be
        // hard to find in a large scene.
        EXPECT_TRUE(Log::contains("Thing")) << c.component;
    }
}

TEST(Lighting, TheBrightestLightIsTheSunAndSettingsAreMadeWhenMissing) {
    World w;
    auto* dim = w.create("dim").add_component<Light>();
    dim->intensity = 0.3f;
    auto* bright = w.create("bright").add_component<Light>();
    bright->intensity = 1.2f;
    bright->transform().set_rotation(Quat::euler(90, 0, 0));
    EXPECT_EQ(Light::main(), bright);
    EXPECT_NEAR(bright->direction().y, -1, 1e-5f);  // pitched 90 degrees: shining down
    // find() must come before current() here: find() only looks, while current() creates the
    // settings object when there is none. The second current() call has to return that same
    // object, not another.
    EXPECT_EQ(RenderSettings::find(), nullptr);
    RenderSettings& made = RenderSettings::current();
    EXPECT_EQ(&RenderSettings::current(), &made);
    EXPECT_EQ(made.game_object().name(), "RenderSettings");
}

TEST(Lighting, FogLeavesLessOfTheSurfaceFartherAway) {
    World w;
    RenderSettings& s = RenderSettings::current();
    s.fog = false;
    EXPECT_EQ(s.fog_factor(500), 1);
    s.fog = true;
    // At distance 100 the product of density and distance is 1, and 1 squared is still 1, so both
    // exponential modes give exp(-1). The check at 200 tells them apart: the product is 2, so the
    // squared mode gives exp(-4) where the plain one would give exp(-2).
    s.fog_density = 0.01f;
    s.fog_mode = FogMode::Exponential;
    EXPECT_NEAR(s.fog_factor(100), std::exp(-1.0f), 1e-5f);
    s.fog_mode = FogMode::ExponentialSquared;
    EXPECT_NEAR(s.fog_factor(100), std::exp(-1.0f), 1e-5f);
    EXPECT_NEAR(s.fog_factor(200), std::exp(-4.0f), 1e-5f);
    s.fog_mode = FogMode::Linear;
    // Linear fog falls from 1 at the start distance to 0 at the end distance: at 60 it is (110 -
    // 60) / (110 - 10) = 0.5. Distances 5 and 200 lie outside the range, where the raw formula
    // gives 1.05 and -0.9, so they check the clamping.
    s.fog_start_distance = 10;
    s.fog_end_distance = 110;
    EXPECT_EQ(s.fog_factor(5), 1);
    EXPECT_NEAR(s.fog_factor(60), 0.5f, 1e-5f);
    EXPECT_EQ(s.fog_factor(200), 0);
}

TEST(Materials, TheMainTextureSlotWinsOverTheNamedPicture) {
    World w;
    TextureLibrary& lib = TextureLibrary::instance();
    Texture* named = lib.add("test_named", 1, 1, {1, 2, 3, 255});
    ASSERT_NE(named, nullptr);
    auto* r = w.create("r").add_component<MeshRenderer>();
    EXPECT_EQ(r->resolved_texture(), nullptr);
    r->material.texture = "test_named";
    EXPECT_EQ(r->resolved_texture(), named);
    // The material keeps this texture's address, not a copy, so the local must outlive its use in
    // the slot. The slot is set back to null further down, before the local goes away.
    Texture soldier;
    EXPECT_TRUE(r->material.set_texture("_MainTex", &soldier));
    EXPECT_FALSE(r->material.set_texture("_BumpMap", &soldier));
    EXPECT_EQ(r->resolved_texture(), &soldier);
    r->material.main_texture = nullptr;
    EXPECT_EQ(r->resolved_texture(), named);

    // A missing picture is logged once and draws as plain colour.
    Log::clear();
    r->material.texture = "no_such_picture";
    EXPECT_EQ(r->resolved_texture(), nullptr);
    // Asked twice so that the count of 1 below proves the failed lookup is remembered and not
    // logged on every draw.
    EXPECT_EQ(r->resolved_texture(), nullptr);
    EXPECT_EQ(Log::count("no_such_picture"), 1u);
    // A 2 by 2 picture needs 2 * 2 * 4 = 16 bytes and gets 4, so add() refuses it with null.
    EXPECT_EQ(lib.add("bad_size", 2, 2, {0, 0, 0, 0}), nullptr);

    SkyMaterial sky;
    sky.set_float("_Rotation", 123);
    sky.set_float("_Blend", 0.25f);
    EXPECT_FLOAT_EQ(sky.rotation, 123);
    EXPECT_FLOAT_EQ(sky.get_float("_Blend"), 0.25f);
    EXPECT_FLOAT_EQ(sky.get_float("_Unset"), 0);
}

TEST(Materials, APictureOnDiskLoadsByName) {
    // content/pictures/crate.png ships with the game (tools/make_pictures.py).
    TextureLibrary& lib = TextureLibrary::instance();
    // An unset or empty variable falls back to the relative path "content", which then depends on
    // the directory the test is run from.
    const char* env = std::getenv("SNIPER_CONTENT");
    lib.set_content_dir(env && *env ? env : "content");
    const Texture* crate = lib.get("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->width, 64);
    EXPECT_EQ(crate->rgba.size(), 64u * 64u * 4u);
}

TEST(Materials, APictureHeaderAskingForGigabytesIsRefusedBeforeDecoding) {
    // 23 damaged bytes (found by fuzz_image) whose header claims a picture of gigabytes.
    const std::uint8_t bytes[] = {0x0d, 0x00, 0x0a, 0x0a, 0x4e, 0x1a, 0x47, 0x00,
                                  0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x3d,
                                  0x08, 0x06, 0x00, 0x00, 0x00, 0x12, 0x01};
    Texture t;
    std::string error;
    EXPECT_FALSE(decode_image(bytes, sizeof bytes, t, error));
    // The text is checked because these bytes are damaged in other ways too: the refusal must come
    // from the size limit, not from a later decoding error.
    EXPECT_NE(error.find("more than 4096 a side"), std::string::npos) << error;
    EXPECT_TRUE(t.rgba.empty());
}

TEST(Billboards, GrowFadeAndRemoveThemselvesOnGameTime) {
    World w;
    BillboardEffect& e = BillboardEffect::spawn(w, BillboardKind::Custom, {1, 2, 3});
    e.start_size = 1;
    e.end_size = 3;
    e.lifetime = 1;
    e.fade_in = 0.2f;
    e.velocity = {0, 2, 0};
    // The effect destroys its own object, which leaves e dangling, so a separate reference is
    // taken now to ask about the object afterwards.
    ObjectRef obj = e.game_object().ref();
    w.step(0.1f);
    EXPECT_NEAR(e.age(), 0.1f, 1e-5f);
    EXPECT_NEAR(e.current_color().a, 0.5f, 1e-4f);  // halfway through its fade-in
    w.step(0.1f);
    // Age is now 0.2, the end of the fade-in, so later alpha can be compared against this value to
    // show the fade-out.
    const float a1 = e.current_color().a;
    const float s1 = e.current_size();
    w.step(0.2f);
    w.step(0.2f);
    EXPECT_LT(e.current_color().a, a1);
    EXPECT_GT(e.current_size(), s1);
    // The start height is 2, and 0.6 seconds at 2 units a second add 1.2, giving 3.2.
    EXPECT_NEAR(e.current_position().y, 2 + 2 * 0.6f, 1e-4f);
    // Slow motion slows the effect.
    w.time().time_scale = 0.5f;
    w.step(0.2f);
    // At half speed the 0.2 step adds 0.1, taking the age from 0.6 to 0.7. The next full step
    // makes 0.9, still under the lifetime of 1, and the last one makes 1.1.
    EXPECT_NEAR(e.age(), 0.7f, 1e-4f);
    w.time().time_scale = 1;
    w.step(0.2f);
    EXPECT_TRUE(obj.alive());
    w.step(0.2f);  // past its lifetime: gone at the end of this frame
    EXPECT_FALSE(obj.alive());
}

TEST(Billboards, PresetsScaleAndLoopingEffectsStartAgain) {
    World w;
    BillboardEffect& smoke = BillboardEffect::spawn(w, BillboardKind::Smoke, {}, 2);
    const BillboardLook base = BillboardEffect::preset(BillboardKind::Smoke);
    // The scale passed to spawn() changes this effect's own look; the preset keeps its unscaled
    // size.
    EXPECT_FLOAT_EQ(smoke.look().end_size, base.end_size * 2);
    EXPECT_FALSE(smoke.look().additive);
    EXPECT_TRUE(BillboardEffect::preset(BillboardKind::MuzzleFlash).additive);
    EXPECT_LT(BillboardEffect::preset(BillboardKind::MuzzleFlash).lifetime, 0.2f);
    smoke.loop = true;
    for (int i = 0; i < 200; ++i)
        w.step(1.0f / 60);  // longer than its lifetime
    EXPECT_TRUE(smoke.enabled());
    // 200 steps are about 3.3 seconds, so an age below the lifetime means the clock was restarted.
    EXPECT_LT(smoke.age(), base.lifetime);

    BillboardEffect& kept = BillboardEffect::spawn(w, BillboardKind::Blood, {});
    // With this off, an effect that runs out disables its component and leaves the object alive,
    // so it can be played again.
    kept.destroy_when_done = false;
    for (int i = 0; i < 60; ++i)
        w.step(1.0f / 60);
    EXPECT_FALSE(kept.enabled());
    EXPECT_TRUE(kept.game_object().ref().alive());
    // The message reaches the component although it is disabled, then enables it and sets its age
    // back to zero.
    kept.game_object().send_message("play");
    EXPECT_TRUE(kept.enabled());
    EXPECT_EQ(kept.age(), 0);
}

TEST(NullRenderer, JoinsTheFrameLastAndDrawsNothing) {
    World w;
    // Declared outside the inner scope so that it outlives the system using it and its frame count
    // can still be read afterwards.
    NullRenderer r;
    {
        RenderSystem sys(w, r);
        w.step(1.0f / 60);
        w.step(1.0f / 60);
        EXPECT_EQ(r.frames(), 2u);
        EXPECT_FALSE(r.draws());
    }
    w.step(1.0f / 60);  // the system left with its destructor
    EXPECT_EQ(r.frames(), 2u);
}

}  // namespace
