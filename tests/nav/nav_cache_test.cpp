// The bake cache: a level seen before loads its mesh, other geometry misses, and a damaged
// file is logged and rebuilt instead of being trusted. The same for the packs the game ships:
// a level takes its mesh from its pack only when it was baked from the level as it is now.

#include <cstring>
#include <fstream>

#include "nav_test_util.h"
#include "nav_tile_damage.h"
#include "platform/nav/nav_pack.h"

namespace navtest {
namespace {

// Bakes small levels under three fixtures stacked on NavTest and tells from the bake info, the log
// and the files on disk where each mesh came from. Cache gives each test its own cache folder and
// a fixed route to compare, and Shipped adds a pack folder, which ship() fills and start() bakes
// against. The damage tests store a good mesh, spoil its file through a Damage row, bake again and
// compare the route with an undamaged one. The cache folder, pack folder and mesh observer are
// static settings, so SetUp and TearDown must set and clear them around each test.
class Cache : public NavTest {
  protected:
    void SetUp() override {
        NavTest::SetUp();
        use_cache();
    }
    // The same level every time: a ground and a wall, `wall_x` where the wall stands.
    static void level(World& w, float wall_x = 0) {
        ground(w, 40, 40);
        // With wall_x 0 the wall covers x -1 to 1 and z -5 to 5, across the straight line between
        // the ends used by route(), so the path has to bend round it and shows where the wall
        // stands.
        box(w, {wall_x, 0, 0}, {2, 2, 10});
    }
    // No world is passed to calculate_path, so call this while the world just baked is still
    // alive. EXPECT is used because a gtest ASSERT cannot return from a function with a result.
    static std::vector<Vec3> route() {
        std::vector<Vec3> c;
        EXPECT_TRUE(nav::calculate_path({-8, 0, 0}, {8, 0, 0}, c));
        return c;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // directory_iterator throws on a missing folder, and ship() removes this one, so a missing
        // folder counts as holding no files.
        if (!std::filesystem::exists(cache_dir_)) return out;
        for (const auto& e : std::filesystem::directory_iterator(cache_dir_)) {
            out.push_back(e.path().string());
        }
        return out;
    }
};

// The first world is gone before the second is baked, so only the file can carry the mesh over.
// Equal routes show that the loaded mesh leads the same way as the baked one.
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

// Each block changes one thing from the first: the wall's place, then the agent radius.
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
    // Each of the three bakes left its own file, so a miss adds a file and does not replace the
    // one of another level or setting.
    EXPECT_EQ(files().size(), 3u);
}

// The fixture has set a cache folder, so it is the world's own flag that has to keep the file from
// being written.
TEST_F(Cache, TurnedOffItNeitherReadsNorWrites) {
    World w;
    level(w);
    NavigationWorld::of(w).use_cache = false;
    ASSERT_TRUE(nav::bake(w));
    EXPECT_TRUE(files().empty());
}

// Each row damages the cached file in its own way.
struct Damage {
    // Also serves as the test's name through the suite's name function, so it may hold only
    // letters, digits and underscores and must be unique within its suite.
    const char* name;
    // A plain function pointer, so the rows can use only lambdas that capture nothing.
    void (*apply)(const std::string& path);
};

// Binary mode keeps the bytes as they are on each platform. A file that cannot be opened reads as
// an empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are written out before the next bake opens the file.
void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Writes the lowest byte first whatever the host's order: 1 << 40 gives five zero bytes, then 1,
// then two zeros. The string must already reach at least at + 8 bytes.
void put_u64(std::string& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Damages the one tile stored from byte `mesh` of a cache file or pack with `edit`, and
// writes its new size and checksum where the file keeps them.
void damage_stored_tile(const std::string& p, std::size_t mesh, std::size_t size_at,
                        std::size_t sum_at, const std::function<void(Tile&)>& edit) {
    std::string b = read_all(p);
    // Takes everything from `mesh` to the end of the file as the tile, which holds only when a
    // single mesh is stored and it comes last.
    Tile tile(b.begin() + static_cast<std::ptrdiff_t>(mesh), b.end());
    edit(tile);
    // The edit may have changed the tile's length, so the old bytes are cut off before the new
    // ones are appended. Both patched fields lie before `mesh` and survive the cut.
    b.resize(mesh);
    b.append(tile.begin(), tile.end());
    put_u64(b, size_at, tile.size());
    // The sum is taken after the edit, so the file agrees with itself and the refusal has to come
    // from a look inside the tile.
    put_u64(b, sum_at, nav_checksum(tile.data(), tile.size()));
    write_all(p, b);
}

class CacheDamage : public Cache, public ::testing::WithParamInterface<Damage> {};

// Three bakes of one level: the first writes the file, the second meets it damaged and must still
// succeed by building anew, and the third must load what the second wrote.
TEST_P(CacheDamage, IsLoggedAndRebuilt) {
    std::vector<Vec3> first;
    {
        World w;
        level(w);
        ASSERT_TRUE(nav::bake(w));
        first = route();
    }
    // Guards the files()[0] below, which would read past an empty list.
    ASSERT_EQ(files().size(), 1u);
    const std::string path = files()[0];
    GetParam().apply(path);
    // Drops the first bake's lines, so the corruption message can only come from the bake that met
    // the damaged file.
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

// The rows run from plain file damage to tiles whose stored size and checksum still match. The
// lambda at the end turns each row's name into the test's name.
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
                   // Xor with a value other than zero always changes the byte. The middle falls in
                   // the mesh once the file is 80 bytes or longer, as the mesh starts at byte 40.
                   b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5a);
                   write_all(p, b);
               }},
        Damage{"trailing_bytes", [](const std::string& p) { write_all(p, read_all(p) + "extra"); }},
        Damage{"garbage_under_a_good_checksum",
               [](const std::string& p) {
                   // Survives the file checks; Detour's own header check must refuse it.
                   std::string b = read_all(p);
                   std::uint64_t h = 1469598103934665603ull;
                   // The mesh starts at byte 40, after the size at 24 and the checksum at 32, so
                   // the header stays intact while the whole mesh is overwritten.
                   for (std::size_t i = 40; i < b.size(); ++i) {
                       b[i] = static_cast<char>(i * 31 + 7);
                       // The cast matters where char is signed: the byte at i = 40 is 1247 cut to
                       // 0xDF, which would otherwise widen to a negative number and spoil the
                       // upper bits of the sum.
                       h = (h ^ static_cast<unsigned char>(b[i])) * 1099511628211ull;
                   }
                   std::memcpy(&b[32], &h, sizeof h);
                   write_all(p, b);
               }},
        Damage{"header_of_a_huge_size",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   // Fills all eight bytes of the stored size, giving 0x7f7f7f7f7f7f7f7f in either
                   // byte order, far more than the file holds.
                   for (int i = 24; i < 32; ++i)
                       b[static_cast<std::size_t>(i)] = '\x7f';
                   write_all(p, b);
               }},
        // Bytes the file's own checks pass (the checksum is made to match): only the check
        // of the tile itself stands between them and Detour.
        Damage{"polygon_of_nine_corners_under_a_good_checksum",
               [](const std::string& p) {
                   damage_stored_tile(p, 40, 24, 32, [](Tile& t) {
                       // A dtPoly has room for six corners, so a count of nine sends any loop over
                       // them past its arrays.
                       edit_poly(t, 0, [](dtPoly& q) { q.vertCount = 9; });
                   });
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- packs shipped with the game ---------------------------------------------------------

class Shipped : public Cache {
  protected:
    // The base must run first, as it makes cache_dir_. The pack folder is a sibling of the cache
    // folder and not inside it, because ship() deletes the cache folder and the pack has to stay.
    void SetUp() override {
        Cache::SetUp();
        pack_dir_ = cache_dir_ + "_packs";
        std::filesystem::remove_all(pack_dir_);
        std::filesystem::create_directories(pack_dir_);
        NavMeshPack::set_directory(pack_dir_);
    }
    void TearDown() override {
        // A failed ASSERT inside ship() returns before the observer is cleared there, leaving one
        // that refers to a dead local list. Clearing it here keeps it from the next test.
        NavigationWorld::set_mesh_observer({});
        NavMeshPack::set_directory("");
        std::filesystem::remove_all(pack_dir_);
        // Last, because the base removes the cache folder and ends the fixture that this one is
        // built on.
        Cache::TearDown();
    }
    // Bakes the level with each wall place, as the build's baker does, into one pack.
    void ship(std::vector<float> wall_places = {0}) {
        std::vector<NavMeshPack::Entry> meshes;
        // The observer is handed each mesh with its key, and the bytes are copied into `meshes` so
        // that they outlast the world that baked them.
        NavigationWorld::set_mesh_observer(
            [&](const NavigationWorld&, std::uint64_t key, const std::vector<unsigned char>& d) {
                meshes.push_back({key, d});
            });
        for (float x : wall_places) {
            World w;
            level(w, x);
            ASSERT_TRUE(nav::bake(w));
        }
        NavigationWorld::set_mesh_observer({});
        std::string error;
        ASSERT_TRUE(NavMeshPack::write(pack_path(), meshes, error)) << error;
        // Baking for the pack ran with the cache on. Without its files, a later start() can get
        // its mesh only from the pack or from a new bake.
        std::filesystem::remove_all(cache_dir_);
        Log::clear();
    }
    std::string pack_path() const { return NavMeshPack::path_for(pack_dir_, "level"); }
    // The level started as the game starts it, naming its pack.
    static NavBakeInfo start(World& w, float wall_x = 0, const std::string& pack = "level") {
        level(w, wall_x);
        // Has to be set before the bake, which is where the pack is looked up.
        NavigationWorld::of(w).shipped = pack;
        EXPECT_TRUE(nav::bake(w));
        return NavigationWorld::of(w).last_bake();
    }
    static std::vector<Vec3> baked_route(float wall_x) {
        World w;
        level(w, wall_x);
        // Keeps the reference route independent of stored files and leaves none behind that a
        // later bake of the same level could load.
        NavigationWorld::of(w).use_cache = false;
        EXPECT_TRUE(nav::bake(w));
        return route();
    }

    std::string pack_dir_;
};

TEST_F(Shipped, EachLevelVariantLoadsItsOwnMeshFromThePackAndBakesNothing) {
    const std::vector<Vec3> at_0 = baked_route(0), at_3 = baked_route(3);
    // If both walls gave the same route, a mesh taken from the wrong variant would go unnoticed
    // below.
    ASSERT_NE(at_0, at_3);
    ship({0, 3});
    for (const auto& [x, expected] : {std::pair{0.0f, at_0}, std::pair{3.0f, at_3}}) {
        const std::uint64_t bakes = NavigationWorld::bakes_made();
        World w;
        const NavBakeInfo info = start(w, x);
        EXPECT_TRUE(info.from_shipped);
        EXPECT_FALSE(info.from_cache);
        // The count is read afresh for each variant, so an unchanged value means that this very
        // start made no bake.
        EXPECT_EQ(NavigationWorld::bakes_made(), bakes);
        EXPECT_EQ(route(), expected);
    }
    EXPECT_TRUE(Log::contains("loaded from the shipped pack"));
    EXPECT_TRUE(files().empty()) << "a shipped mesh is not copied into the cache";
}

// The pack holds only the wall at 0 while the level has it at 3, so the pack's mesh must be passed
// over, with one message and exactly one new bake.
TEST_F(Shipped, ALevelThatChangedSinceThePackWasMadeIsBakedAfresh) {
    ship({0});
    const std::uint64_t bakes = NavigationWorld::bakes_made();
    World w;
    const NavBakeInfo info = start(w, 3.0f);  // the wall moved after the build
    EXPECT_FALSE(info.from_shipped);
    EXPECT_EQ(NavigationWorld::bakes_made(), bakes + 1);
    EXPECT_EQ(Log::count("was baked from other geometry"), 1u);
    EXPECT_EQ(route(), baked_route(3));
}

TEST_F(Shipped, AMissingPackOrANameThatIsNoPlainFileIsReportedAndBaked) {
    ship({0});
    for (const auto& [name, says] : {std::pair{"other_level", "no shipped mesh"},
                                     std::pair{"../level", "is not a plain file name"},
                                     std::pair{"a/b", "is not a plain file name"}}) {
        SCOPED_TRACE(name);
        // Each name must bring its own message, so the lines of the name before are dropped.
        Log::clear();
        World w;
        EXPECT_FALSE(start(w, 0, name).from_shipped);
        EXPECT_TRUE(Log::contains(says));
    }
    // No name: no shipped mesh is looked for, and nothing is said.
    Log::clear();
    // The level is the one in the pack, yet without a name the mesh must not come from there.
    World w;
    level(w);
    ASSERT_TRUE(nav::bake(w));
    EXPECT_FALSE(NavigationWorld::of(w).last_bake().from_shipped);
    EXPECT_FALSE(Log::contains("shipped"));
}

class ShippedDamage : public Shipped, public ::testing::WithParamInterface<Damage> {};

// ship() emptied the cache, so a refused pack leaves only a real bake, which the counter must show
// as exactly one more. The expected route is baked before any pack exists.
TEST_P(ShippedDamage, IsLoggedAndTheLevelBaked) {
    const std::vector<Vec3> expected = baked_route(0);
    ship({0});
    GetParam().apply(pack_path());
    const std::uint64_t bakes = NavigationWorld::bakes_made();
    World w;
    EXPECT_FALSE(start(w).from_shipped);
    EXPECT_EQ(NavigationWorld::bakes_made(), bakes + 1);
    EXPECT_TRUE(Log::contains("is corrupt")) << GetParam().name;
    EXPECT_EQ(route(), expected);
}

// Byte places in a pack of one mesh: the count, then the record's key, offset, size and
// checksum, then the mesh.
constexpr std::size_t kCount = 12, kSize = 32, kSum = 40, kMesh = 48;

// The offsets fit a pack of one mesh only, since a second index record would move the first mesh
// further back. ship({0}) makes such a pack.
void damage_packed_tile(const std::string& p, const std::function<void(Tile&)>& edit) {
    damage_stored_tile(p, kMesh, kSize, kSum, edit);
}

INSTANTIATE_TEST_SUITE_P(
    Pack, ShippedDamage,
    ::testing::Values(
        Damage{"garbage", [](const std::string& p) { write_all(p, std::string(5000, 'x')); }},
        Damage{"empty", [](const std::string& p) { write_all(p, ""); }},
        Damage{"truncated",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   // Only the last ten bytes go, so the count and the index stay whole and the
                   // mesh ends before its recorded size.
                   write_all(p, b.substr(0, b.size() - 10));
               }},
        Damage{"flipped_mesh_byte",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5a);
                   write_all(p, b);
               }},
        Damage{"trailing_bytes", [](const std::string& p) { write_all(p, read_all(p) + "extra"); }},
        Damage{"count_past_the_index",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   // The index has one record, in bytes 16 to 47. Five records of 32 bytes would
                   // reach byte 176, into the mesh.
                   b[kCount] = '\x05';
                   write_all(p, b);
               }},
        Damage{"size_past_the_end",
               [](const std::string& p) {
                   std::string b = read_all(p);
                   put_u64(b, kSize, 1ull << 40);
                   write_all(p, b);
               }},
        Damage{"garbage_under_a_good_checksum",
               [](const std::string& p) {
                   // Survives the pack's own checks; Detour's header check must refuse it.
                   std::string b = read_all(p);
                   for (std::size_t i = kMesh; i < b.size(); ++i)
                       b[i] = static_cast<char>(i * 31 + 7);
                   // Sums the mesh alone, from byte 48 to the end, after the loop has overwritten
                   // it. The size field needs no change, as the length is the same.
                   put_u64(b, kSum,
                           nav_checksum(reinterpret_cast<const unsigned char*>(b.data()) + kMesh,
                                        b.size() - kMesh));
                   write_all(p, b);
               }},
        // A real mesh with one field damaged and its checksum made to match: these crashed
        // inside Detour (getPolyHeight's corners on the stack, closestPointOnPoly's walk of
        // the detail triangles, a neighbour that is not there).
        Damage{"polygon_of_nine_corners_under_a_good_checksum",
               [](const std::string& p) {
                   damage_packed_tile(
                       p, [](Tile& t) { edit_poly(t, 0, [](dtPoly& q) { q.vertCount = 9; }); });
               }},
        Damage{"polygon_without_detail_triangles_under_a_good_checksum",
               [](const std::string& p) {
                   damage_packed_tile(p, [](Tile& t) {
                       edit_at<dtPolyDetail>(t, TileParts(header_of(t)).detail_meshes, 0,
                                             [](dtPolyDetail& d) { d.triCount = 0; });
                   });
               }},
        Damage{"link_to_a_missing_polygon_under_a_good_checksum",
               [](const std::string& p) {
                   damage_packed_tile(p, [](Tile& t) {
                       const int count = header_of(t).polyCount;
                       for (int i = 0; i < count; ++i) {
                           edit_poly(t, static_cast<std::size_t>(i), [count](dtPoly& q) {
                               for (int j = 0; j < q.vertCount; ++j)
                                   if (q.neis[j] != 0 && !(q.neis[j] & DT_EXT_LINK))
                                       q.neis[j] = static_cast<unsigned short>(count + 7);
                           });
                       }
                   });
               }},
        Damage{"polygon_count_past_the_data_under_a_good_checksum",
               [](const std::string& p) {
                   damage_packed_tile(p, [](Tile& t) {
                       // The three counts rise together so that they still agree with each other,
                       // which leaves the length of the data as what gives the damage away.
                       edit_header(t, [](dtMeshHeader& h) {
                           h.polyCount += 100;
                           h.offMeshBase += 100;
                           h.detailMeshCount += 100;
                       });
                   });
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace navtest
