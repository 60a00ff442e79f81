/*
 * Checks that a world can be constructed and starts with no objects.
 */
#include <gtest/gtest.h>
#include "platform/scene/world.h"
TEST(Smoke, Builds) { engine::World w; EXPECT_EQ(w.object_count(), 0u); }
