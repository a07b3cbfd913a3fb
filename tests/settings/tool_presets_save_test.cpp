#include <gtest/gtest.h>

#include "core/store/json_file_store.hpp"
#include "settings/tool_presets_save.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;

// A tool's entry as the capture view hands it over: the tree of the style's record.
Json coloured(const char* color, float width) { return Json{{"color", color}, {"width", width}}; }

Json stored_tools(const fs::path& dir) {
    auto tree = core::parse_store_document(testing::read_file(dir / "tool-presets.json"));
    EXPECT_TRUE(tree.has_value());
    return tree ? (*tree)["tools"] : Json();
}

TEST(ToolPresetsSave, NoChangesTouchNoDisk) {
    testing::TempDataDir dir;
    // A data directory that cannot be used: any lock or read would fail.
    const auto blocked = dir.path() / "not-a-folder";
    testing::write_file(blocked, "x");
    const auto saved = save_tool_presets(blocked, {});
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(*saved);
    EXPECT_FALSE(save_tool_presets(blocked, {{"arrow", coloured("00ff00", 3)}}).has_value());
}

TEST(ToolPresetsSave, MergesOnlyTheChangedToolsAndRemovesDefaults) {
    testing::TempDataDir dir;
    testing::write_file(dir.path() / "tool-presets.json",
                        R"({"schema_version":1,"kept":7,"tools":{"pen":{"color":"112233"},"text":{"bold":true}}})");
    // One view changed the arrow, another the rectangle and put the pen back to its default.
    EXPECT_EQ(save_tool_presets(dir.path(), {{"arrow", coloured("00ff00", 3)}}), true);
    EXPECT_EQ(save_tool_presets(dir.path(), {{"rectangle", coloured("0000ff", 5)}, {"pen", std::nullopt}}), true);

    const Json tools = stored_tools(dir.path());
    EXPECT_EQ(tools["arrow"], coloured("00ff00", 3));
    EXPECT_EQ(tools["rectangle"], coloured("0000ff", 5));
    EXPECT_FALSE(tools.contains("pen"));
    EXPECT_EQ(tools["text"], Json::parse(R"({"bold":true})"));
    EXPECT_NE(testing::read_file(dir.path() / "tool-presets.json").find("\"kept\": 7"), std::string::npos);

    // The same change again leaves the file as it is: nothing is written.
    const auto before = fs::last_write_time(dir.path() / "tool-presets.json");
    EXPECT_EQ(save_tool_presets(dir.path(), {{"arrow", coloured("00ff00", 3)}, {"pen", std::nullopt}}), false);
    EXPECT_EQ(fs::last_write_time(dir.path() / "tool-presets.json"), before);
}

TEST(ToolPresetsSave, ADamagedFileCountsAsEmpty) {
    testing::TempDataDir dir;
    testing::write_file(dir.path() / "tool-presets.json", "{broken");
    EXPECT_EQ(save_tool_presets(dir.path(), {{"arrow", coloured("00ff00", 3)}}), true);
    const Json tools = stored_tools(dir.path());
    EXPECT_EQ(tools.size(), 1u);
    EXPECT_TRUE(tools.contains("arrow"));
}

}  // namespace
}  // namespace brivanta::settings
