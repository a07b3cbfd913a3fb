/*
 * Exercises loading tool presets from a data directory and converting the older INI text. The
 * loader asks a callback for a tool's starting fields and lays the JSON values over them; a held
 * lock comes back as an error instead of presets.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "toolbar/tool_presets_store.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::toolbar {
namespace {

TEST(ToolPresetsStore, ReadsEachToolOverItsDefaultsAndSkipsTheRest) {
    testing::TempDataDir dir;
    // Text alone starts at font size 40, so finding 40 after the load proves the callback's value
    // survives a record that does not mention it.
    const auto defaults = [](Tool tool) {
        PresetFields fields;
        if (tool == Tool::Text) fields.font_size = 40;
        return fields;
    };
    EXPECT_TRUE(load_tool_presets(dir.path(), defaults)->empty());
    testing::write_file(dir.path() / "tool-presets.json", R"({"tools": {
        "text": {"width": "wide", "bold": true},
        "pen": {"width": 7, "rectangle_radii": [1, 2, 3]},
        "lasso": {"width": 9}, "nonsense": {}, "arrow": 5}})");
    const auto presets = load_tool_presets(dir.path(), defaults);
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->size(), 2u);
    EXPECT_TRUE(presets->at(Tool::Text).bold);
    EXPECT_EQ(presets->at(Tool::Text).width, 4.0f);
    EXPECT_EQ(presets->at(Tool::Text).font_size, 40.0f);
    EXPECT_EQ(presets->at(Tool::Pen).width, 7.0f);
    EXPECT_FALSE(presets->at(Tool::Pen).rectangle_radii);
}

TEST(ToolPresetsStore, ABusyLockIsReturnedToTheCaller) {
    testing::TempDataDir dir;
    testing::write_file(dir.path() / "tool-presets.json", "[]");
    // flock belongs to the open file description, so this descriptor blocks the loader even within
    // one process. The name must match the loader's lock file, which ends in .ini.lock although
    // the data is JSON.
    const int fd = ::open((dir.path() / "tool-presets.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto presets = load_tool_presets(dir.path(), {});
    ::close(fd);
    ASSERT_FALSE(presets);
    EXPECT_EQ(presets.error().kind(), core::ErrorKind::busy);
}

TEST(ToolPresetsStore, ImportsTheLegacyIni) {
    // Keys change to snake case, values gain JSON types, and the crop section leaves no entry.
    const auto file = import_legacy_tool_presets("[pen]\ncolor=ff0000\nblockSize=8\nfilled=true\n[crop]\nwidth=3\n");
    EXPECT_EQ(file.tools, settings::Json::parse(R"({"pen": {"color": "ff0000", "block_size": 8, "filled": true}})"));
}

}  // namespace
}  // namespace brivanta::toolbar
