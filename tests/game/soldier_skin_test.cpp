// The soldiers as the templates ship them: the skinned model hangs from the same joints as
// the hit areas, so whatever a clip does to a soldier, his "head" collider is where his drawn
// head is - a shot at the head a player sees lands on "head". Headless: the model is read
// only here, by the test; the game's headless runs move the joints and draw nothing.

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/render/image_io.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace gametest {
namespace {

using engine::Vec3;

class SoldierSkin : public ShippedScenesTest {
  protected:
    void SetUp() override {
        ShippedScenesTest::SetUp();
        engine::TextureLibrary::instance().set_content_dir(shipped_content_dir());
    }
    // The centre of the vertices that hang from joint `path` alone, where they are now.
    static Vec3 skin_centre(engine::SkinnedMeshRenderer& r, const std::string& path) {
        const engine::MeshData* m = r.mesh_data();
        const auto& paths = m->skin->joint_paths;
        const auto joint =
            static_cast<std::uint8_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
        Vec3 sum{};
        int n = 0;
        for (std::size_t v = 0; v < m->vertices.size(); ++v) {
            const engine::SkinVertex& s = m->skin->vertices[v];
            if (s.joints[0] == joint && s.weights[0] == 255) {
                sum += r.skinned_position(v);
                ++n;
            }
        }
        EXPECT_GT(n, 50) << path;
        return n ? sum / static_cast<float>(n) : sum;
    }
};

TEST_F(SoldierSkin, TheHeadHitAreaStaysOnTheDrawnHeadThroughEveryClip) {
    struct Case {
        const char* kind;
        const char* state;
        float seconds;
        float head_drop;  // at least this far down from standing at the end
    };
    for (const Case& c : {Case{"soldier_patrol", "death_state", 1.5f, 1.2f},
                          Case{"soldier_patrol", "crouch_state", 0.8f, 0.3f},
                          Case{"soldier_patrol", "run_state", 0.3f, 0.0f},
                          Case{"enemy_soldier", "cover_crouch_state", 0.8f, 0.3f},
                          Case{"soldier_tower", "hit_state", 0.15f, 0.0f}}) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.state);
        engine::GameObject* s =
            scenes().instantiate(c.kind, {3, 0, 20}, engine::Quat::euler(0, 150, 0));
        ASSERT_NE(s, nullptr);
        engine::GameObject* model = s->find_child("Model");
        ASSERT_NE(model, nullptr);
        auto* skin = model->get_component<engine::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->mesh_data(), nullptr) << "the soldier model loads";
        EXPECT_EQ(skin->joint_count(), 7u);
        engine::GameObject* face = model->find_child("Hips/Spine/Head/Face");
        engine::GameObject* torso = model->find_child("Hips/Spine/Torso");
        ASSERT_TRUE(face && torso);
        EXPECT_EQ(face->tag(), engine::NameId("head"));
        frames(2);
        const float standing = face->transform().position().y;
        EXPECT_NEAR(standing, 1.73f, 0.1f);

        model->get_component<engine::Animator>()->play(c.state);
        frames(static_cast<int>(c.seconds * 60));
        const Vec3 head = skin_centre(*skin, "Hips/Spine/Head");
        EXPECT_LT(engine::distance(face->transform().position(), head), 0.08f)
            << "the head collider is off the drawn head";
        EXPECT_LT(engine::distance(torso->transform().position(), skin_centre(*skin, "Hips/Spine")),
                  0.15f);
        EXPECT_LE(face->transform().position().y, standing - c.head_drop + 0.02f);
        world->destroy(*s);
        frames(1);
    }
}

}  // namespace
}  // namespace gametest
