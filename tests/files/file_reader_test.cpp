// The one reader of whole files: what it reads, what it refuses and in what words.

#include "platform/files/file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::FileKind;

// Gives each test a folder of its own under the system's temporary one, holding the files that the
// cases name, and removes it afterwards. The tests pass these paths to the reader, the watches and
// the existence check, and compare what comes back.
class FileReader : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folder.
        dir = fs::temp_directory_path() /
              ("sniper_files_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder of the same name.
        fs::remove_all(dir);
        // This also makes the parent folder, so it must come before the streams below, which
        // create files but no folders. The ending .json shows that the name does not decide what
        // counts as a file.
        fs::create_directories(dir / "a_folder.json");
        std::ofstream(dir / "small.json", std::ios::binary) << "{\"a\": 1}";
        std::ofstream(dir / "empty.json", std::ios::binary);
        // Sparse: a file one byte past the limit of a settings file costs no disk.
        std::ofstream(dir / "large.json", std::ios::binary);
        fs::resize_file(dir / "large.json", engine::max_file_bytes(FileKind::Settings) + 1);
        // The length is given because a string built from the bare literal would stop at the NUL
        // and hold only "a".
        std::ofstream(dir / "with_nul.bin", std::ios::binary) << std::string("a\0b", 3);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileReader, ReadsWholeFilesAndRefusesWhatIsNotOneInOneLine) {
    struct Case {
        std::string path;
        FileKind kind;
        bool ok;
        std::string bytes;   // read when ok
        std::string expect;  // in the error otherwise
    };
    const std::string d = dir.string();
    const Case cases[] = {
        {d + "/small.json", FileKind::Settings, true, "{\"a\": 1}", ""},
        {d + "/empty.json", FileKind::Settings, true, "", ""},
        {d + "/with_nul.bin", FileKind::Picture, true, std::string("a\0b", 3), ""},
        {d + "/a_folder.json", FileKind::Settings, false, "",
         "a_folder.json: is a folder, not a file"},
        {d, FileKind::Script, false, "", ": is a folder, not a file"},
        {d + "/missing.json", FileKind::Scene, false, "",
         "missing.json: cannot open (No such file"},
        {d + "/large.json", FileKind::Settings, false, "",
         "large.json: larger than 1 MB, the most a settings file may be"},
        // A device has no size and never ends: read up to the limit, then refused.
        {"/dev/zero", FileKind::Script, false, "",
         "/dev/zero: larger than 4 MB, the most a script may be"},
        {"/dev/zero", FileKind::Settings, false, "", "larger than 1 MB"},
        {"/dev/null", FileKind::Script, true, "", ""},
        {"", FileKind::Script, false, "", "no file named"},
        {"/" + std::string(5000, 'x'), FileKind::Scene, false, "", "..."},
    };
    for (const Case& c : cases) {
        // Cut short so that the path of 5001 characters does not flood a failure's output.
        SCOPED_TRACE(c.path.substr(0, 100));
        // Every case runs through both overloads, text and bytes, which must agree.
        for (int as_bytes = 0; as_bytes < 2; ++as_bytes) {
            // Both outputs start with old content, so a read that leaves them untouched fails the
            // comparisons below, also where the result should be empty.
            std::string text = "stale", error;
            std::vector<unsigned char> bytes = {1, 2};
            const bool ok = as_bytes ? engine::read_file(c.path, c.kind, bytes, error)
                                     : engine::read_file(c.path, c.kind, text, error);
            ASSERT_EQ(ok, c.ok) << error;
            const std::string got = as_bytes ? std::string(bytes.begin(), bytes.end()) : text;
            if (c.ok) {
                EXPECT_EQ(got, c.bytes);
            } else {
                EXPECT_EQ(got, "");
                EXPECT_NE(error.find(c.expect), std::string::npos) << error;
                // The 5001-character path is the hard case: the message must shorten it, hence the
                // "..." expected there.
                EXPECT_LT(error.size(), 400u);
                EXPECT_EQ(error.find('\n'), std::string::npos);
            }
        }
    }
}

TEST_F(FileReader, AWatchSeesEveryPathAskedForWhileItLives) {
    const std::string small = (dir / "small.json").string();
    std::string text, error;
    engine::read_file(small, FileKind::Settings, text, error);
    // Begun after the first read, which is therefore missing from its list.
    engine::ReadWatch outer;
    {
        engine::ReadWatch inner;
        engine::read_file(small, FileKind::Settings, text, error);
        engine::read_file(small + ".missing", FileKind::Settings, text, error);
        // The failed read is listed too: a path counts once asked for, in the order of asking.
        EXPECT_EQ(inner.paths(), (std::vector<std::string>{small, small + ".missing"}));
    }
    engine::read_file(small, FileKind::Settings, text, error);
    // Only the read after the inner watch ended is here. The missing path is absent, so a nested
    // watch keeps its reads from the outer one.
    EXPECT_EQ(outer.paths(), std::vector<std::string>{small});
}

TEST_F(FileReader, AFolderIsNoFileAndTheDataFolderIsOneToWriteIn) {
    EXPECT_TRUE(engine::file_exists((dir / "small.json").string()));
    EXPECT_FALSE(engine::file_exists((dir / "a_folder.json").string()));
    EXPECT_FALSE(engine::file_exists((dir / "missing.json").string()));
    // SDL's pref path follows XDG_DATA_HOME: point it at the test's own folder.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because changing the variable may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string folder = engine::data_folder();
    // A variable that was not set before is removed again, not left set to an empty text.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, (dir / "data" / "sniper").string() + "/");
    // Nothing here made this folder, so data_folder must have created it.
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
