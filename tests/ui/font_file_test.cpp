// A font file that is a folder or never ends is refused in one line, and the text is drawn
// with the system's font instead.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/scene/log.h"
#include "platform/ui/font.h"

namespace {

namespace fs = std::filesystem;

TEST(FontFiles, AFolderOrAnEndlessFontFallsBackToTheSystemFont) {
    const fs::path dir = fs::temp_directory_path() / ("sniper_fonts_" + std::to_string(::getpid()));
    struct Case {
        bool folder;
        const char* expect;
    };
    const Case cases[] = {{true, "DejaVuSans.ttf: is a folder, not a file"},
                          {false, "DejaVuSans.ttf: larger than 32 MB, the most a font may be"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        fs::remove_all(dir);
        fs::create_directories(dir / "fonts");
        if (c.folder)
            fs::create_directories(dir / "fonts" / "DejaVuSans.ttf");
        else
            fs::create_symlink("/dev/zero", dir / "fonts" / "DejaVuSans.ttf");
        engine::Log::clear();
        engine::Log::set_echo(false);
        engine::FontLibrary fonts;
        fonts.set_content_dir(dir.string());
        EXPECT_GE(fonts.font_id("DejaVuSans"), 0);
        EXPECT_TRUE(engine::Log::contains(c.expect))
            << ::testing::PrintToString(engine::Log::last(3));
        engine::Log::set_echo(true);
    }
    fs::remove_all(dir);
}

}  // namespace
