// The bake cache: a level seen before loads its mesh, other geometry misses, and a damaged
// file is logged and rebuilt instead of being trusted.

#include <cstring>
#include <fstream>

#include "nav_test_util.h"

namespace navtest {
namespace {

class Cache : public NavTest {
  protected:
    void SetUp() override {
        NavTest::SetUp();
        use_cache();
    }
    // The same level every time: a ground and a wall, `wall_x` where the wall stands.
    static void level(World& w, float wall_x = 0) {
        ground(w, 40, 40);
        box(w, {wall_x, 0, 0}, {2, 2, 10});
    }
    static std::vector<Vec3> route() {
        std::vector<Vec3> c;
        EXPECT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, c));
        return c;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(cache_dir_)) return out;
        for (const auto& e : std::filesystem::directory_iterator(cache_dir_)) {
            out.push_back(e.path().string());
        }
        return out;
    }
};

TEST_F(Cache, ASecondBakeOfTheSameLevelLoadsTheFirst) {
    std::vector<Vec3> first;
    {
        World w;
        level(w);
        ASSERT_TRUE(nav::bake(w));
        EXPECT_FALSE(NavigationWorld::of(w).last_bake().from_cache);
        first = route();
    }
    ASSERT_EQ(files().size(), 1u);
    World w;
    level(w);
    ASSERT_TRUE(nav::bake(w));
    EXPECT_TRUE(NavigationWorld::of(w).last_bake().from_cache);
    EXPECT_TRUE(Log::contains("loaded from the cache"));
    EXPECT_EQ(route(), first);
}

TEST_F(Cache, OtherGeometryOrSettingsMiss) {
    {
        World w;
        level(w);
        ASSERT_TRUE(nav::bake(w));
    }
    {
        World w;
        level(w, 3.0f);  // the wall moved
        ASSERT_TRUE(nav::bake(w));
        EXPECT_FALSE(NavigationWorld::of(w).last_bake().from_cache);
    }
    {
        World w;
        level(w);
        NavigationWorld::of(w).agent_radius = 0.8f;
        ASSERT_TRUE(nav::bake(w));
        EXPECT_FALSE(NavigationWorld::of(w).last_bake().from_cache);
    }
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(Cache, TurnedOffItNeitherReadsNorWrites) {
    World w;
    level(w);
    NavigationWorld::of(w).use_cache = false;
    ASSERT_TRUE(nav::bake(w));
    EXPECT_TRUE(files().empty());
}

// Each row damages the cached file in its own way.
struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CacheDamage : public Cache, public ::testing::WithParamInterface<Damage> {};

TEST_P(CacheDamage, IsLoggedAndRebuilt) {
    std::vector<Vec3> first;
    {
        World w;
        level(w);
        ASSERT_TRUE(nav::bake(w));
        first = route();
    }
    ASSERT_EQ(files().size(), 1u);
    const std::string path = files()[0];
    GetParam().apply(path);
    Log::clear();
    {
        World w;
        level(w);
        ASSERT_TRUE(nav::bake(w));
        EXPECT_FALSE(NavigationWorld::of(w).last_bake().from_cache);
        EXPECT_TRUE(Log::contains("is corrupt")) << GetParam().name;
        EXPECT_EQ(route(), first);
    }
    // The rebuilt file is good again.
    World w;
    level(w);
    ASSERT_TRUE(nav::bake(w));
    EXPECT_TRUE(NavigationWorld::of(w).last_bake().from_cache);
}

INSTANTIATE_TEST_SUITE_P(
    Cache, CacheDamage,
    ::testing::Values(
        Damage{"garbage", [](const std::string& p) { write_all(p, std::string(5000, 'x')); }},
        Damage{"empty", [](const std::string& p) { write_all(p, ""); }},
        Damage{"truncated",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   write_all(p, b.substr(0, b.size() / 2));
               }},
        Damage{"flipped_byte",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5a);
                   write_all(p, b);
               }},
        Damage{"trailing_bytes", [](const std::string& p) { write_all(p, read_all(p) + "extra"); }},
        Damage{"garbage_under_a_good_checksum",
               [](const std::string& p) {
                   // Survives the file checks; Detour's own header check must refuse it.
                   std::string b = read_all(p);
                   std::uint64_t h = 1469598103934665603ull;
                   for (std::size_t i = 40; i < b.size(); ++i) {
                       b[i] = static_cast<char>(i * 31 + 7);
                       h = (h ^ static_cast<unsigned char>(b[i])) * 1099511628211ull;
                   }
                   std::memcpy(&b[32], &h, sizeof h);
                   write_all(p, b);
               }},
        Damage{"header_of_a_huge_size",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   for (int i = 24; i < 32; ++i)
                       b[static_cast<std::size_t>(i)] = '\x7f';
                   write_all(p, b);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace navtest
