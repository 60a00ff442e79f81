// Messages: handler tables, upward sends, required receivers, argument conversion.

#include <gtest/gtest.h>

#include "platform/scene/log.h"
#include "test_components.h"

namespace coretest {
namespace {

// The log is shared by all tests, so it is emptied first, and its echo is switched off because
// many of these tests provoke errors on purpose. TearDown() puts the echo back for the tests that
// follow.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        register_test_types();
        Log::clear();
        Log::set_echo(false);
    }
    void TearDown() override { Log::set_echo(true); }
    World world;
};

TEST_F(Messages, NumbersConvertAndFloatsTruncateTowardZero) {
    struct Case {
        const char* message;
        Value arg;
        int ints;
        float floats;
    };
    const Case cases[] = {
        {"take_int", Value(7), 7, 0},      {"take_int", Value(2.9f), 2, 0},
        {"take_int", Value(-2.9f), -2, 0}, {"take_float", Value(3), 0, 3.0f},
        {"take_float", Value(1.5f), 0, 1.5f},
    };
    // Each case gets a new object, so both fields start at zero and the zero expected in the other
    // field shows that only the named handler ran. -2.9 must give -2; rounding down would give -3.
    for (const Case& c : cases) {
        GameObject& o = world.create("o");
        auto* r = o.add_component<receiver>();
        EXPECT_TRUE(o.send_message(c.message, c.arg));
        EXPECT_EQ(r->ints, c.ints) << c.message << " " << c.arg.describe();
        EXPECT_FLOAT_EQ(r->floats, c.floats) << c.message << " " << c.arg.describe();
    }
}

TEST_F(Messages, WrongArgumentKindIsLoggedAndNotCalled) {
    GameObject& o = world.create("o");
    auto* r = o.add_component<receiver>();
    // Text is not turned into a number: the handler is skipped, and the log line names the
    // message.
    o.send_message("take_int", Value("five"));
    EXPECT_EQ(r->ints, 0);
    EXPECT_TRUE(Log::contains("take_int"));
}

TEST_F(Messages, EveryComponentWithAHandlerReceivesItEvenWhenDisabled) {
    GameObject& o = world.create("o");
    auto* a = o.add_component<receiver>();
    auto* b = o.add_component<receiver>();
    o.add_component<recorder>();  // no handler for it
    // A disabled component still gets messages; only an inactive object, tested next, shuts them
    // out.
    b->set_enabled(false);
    o.send_message("ping");
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 1);
}

TEST_F(Messages, InactiveObjectGetsNothing) {
    GameObject& o = world.create("o");
    auto* r = o.add_component<receiver>();
    o.set_active(false);
    EXPECT_FALSE(o.send_message("ping"));
    EXPECT_EQ(r->calls, 0);
}

TEST_F(Messages, RequiredReceiverMissingIsLoggedNotThrown) {
    GameObject& o = world.create("lonely");
    o.add_component<recorder>();
    EXPECT_FALSE(o.send_message("ping", {}, SendOptions::DontRequireReceiver));
    // The log keeps its lines, so the quiet send has to be checked before the demanding one adds
    // its complaint.
    EXPECT_FALSE(Log::contains("has no receiver"));
    EXPECT_FALSE(o.send_message("ping", {}, SendOptions::RequireReceiver));
    EXPECT_TRUE(Log::contains("SendMessage ping has no receiver!"));
}

TEST_F(Messages, UpwardsReachesTheObjectAndEveryParentButNotChildren) {
    GameObject& top = world.create("top");
    GameObject& mid = world.create("mid", &top);
    GameObject& leaf = world.create("leaf", &mid);
    GameObject& below = world.create("below", &leaf);
    auto* rt = top.add_component<receiver>();
    auto* rm = mid.add_component<receiver>();
    auto* rl = leaf.add_component<receiver>();
    auto* rb = below.add_component<receiver>();
    // The value travels from leaf through mid to top, and each receiver on the way gets the same
    // 2. The object below leaf is never visited.
    EXPECT_TRUE(leaf.send_message_upwards("take_int", Value(2)));
    EXPECT_EQ(rl->ints, 2);
    EXPECT_EQ(rm->ints, 2);
    EXPECT_EQ(rt->ints, 2);
    EXPECT_EQ(rb->ints, 0);
    // A required upward send with no receiver anywhere is logged.
    EXPECT_FALSE(below.send_message_upwards("nobody_handles", {}, SendOptions::RequireReceiver));
    EXPECT_TRUE(Log::contains("SendMessage nobody_handles has no receiver!"));
}

TEST_F(Messages, TextAndObjectArguments) {
    GameObject& o = world.create("o");
    GameObject& other = world.create("other");
    auto* r = o.add_component<receiver>();
    o.send_message("take_text", Value("hello"));
    // The object argument arrives as a reference that can be resolved again with get().
    o.send_message("take_object", Value(&other));
    EXPECT_EQ(r->text, "hello");
    EXPECT_EQ(r->who.get(), &other);
}

TEST_F(Messages, NamesInternOnceAndReadBack) {
    // Equal text yields equal ids, so names can be compared without reading their text.
    NameId a("damage_is"), b("damage_is"), c("other_message");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.str(), "damage_is");
    EXPECT_TRUE(NameId::find("never_sent_anywhere_xyz").empty());
}

}  // namespace
}  // namespace coretest
