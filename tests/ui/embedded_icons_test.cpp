#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ui/embedded_icons.hpp"

namespace brivanta::ui {
namespace {

struct PathCase {
    const char* name;
    std::string_view path;
    bool found;
};
constexpr PathCase kPathCases[] = {
    {"a table path", "icons/crop.svg", true},
    {"last of the design's order", "icons/eyedropper.svg", true},
    // "chevron-up" sorts before "chevron" ('-' < '.'): both neighbours must be found.
    {"name that is a prefix of others", "icons/chevron.svg", true},
    {"name with the prefix", "icons/chevron-up.svg", true},
    {"letter case differs", "icons/Crop.svg", false},
    {"leading slash", "/icons/crop.svg", false},
    {"without the folder", "crop.svg", false},
    {"prefix only", "icons/chevron", false},
    {"trailing space", "icons/crop.svg ", false},
    {"unknown name", "icons/no-such-icon.svg", false},
    {"empty", "", false},
};

TEST(EmbeddedIcons, PathsMatchExactlyAsBytes) {
    for (const auto& c : kPathCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!embedded_icon_svg(c.path).empty(), c.found);
    }
}

// The build embeds every file of the icon folder under "icons/<file name>", byte for byte.
TEST(EmbeddedIcons, ServeEveryAssetFileUnchanged) {
    const auto folder = std::filesystem::path(LUMETRA_TESTS_DIR).parent_path() / "assets" / "icons";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(embedded_icon_svg("icons/" + entry.path().filename().string()), text.str());
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace brivanta::ui
