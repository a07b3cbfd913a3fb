/*
 * Loads fixture files from temporary folders and compares the parsed results with each other and
 * with expected values. Each format gets its own folder, because the loaders take a directory and
 * not a file name. The toolbar configuration is also saved and loaded again, while the presets are
 * only read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/tool_presets_store.hpp"
#include "toolbar/toolbar_store.hpp"

// The checked-in toolbar and tool-preset files, in their JSON and older INI forms, read the same
// and survive a save.
namespace brivanta::toolbar {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LUMETRA_TESTS_DIR) / "toolbar" / "fixtures";

// The copy keeps the fixture's name, since the loader is given just the folder. copy_file throws
// if the source is missing or the target already exists.
void copy_fixture(const std::string& name, const std::filesystem::path& dir) {
    std::filesystem::copy_file(kFixtures / name, dir / name);
}

TEST(StoredForms, ToolbarJsonAndIniAgreeAndRoundTrip) {
    const ToolbarConfig expected{{Tool::Arrow, Tool::Rectangle, Tool::Pen, Tool::Text, Tool::Mosaic, Tool::Highlighter,
                                  Tool::Serial},
                                 false};
    // With both forms in one folder, the test could not tell which of them had been read.
    testing::TempDataDir json_dir, ini_dir, saved_dir;
    copy_fixture("toolbar.json", json_dir.path());
    copy_fixture("toolbar.ini", ini_dir.path());
    EXPECT_EQ(load_toolbar_config(json_dir.path()), expected);
    EXPECT_EQ(load_toolbar_config(ini_dir.path()), expected);

    ASSERT_TRUE(save_toolbar_config(saved_dir.path(), expected));
    const auto first = testing::read_file(saved_dir.path() / "toolbar.json");
    EXPECT_EQ(load_toolbar_config(saved_dir.path()), expected);
    // Saving what was just loaded must reproduce the same text, so repeated saves do not alter the
    // file.
    ASSERT_TRUE(save_toolbar_config(saved_dir.path(), load_toolbar_config(saved_dir.path())));
    EXPECT_EQ(testing::read_file(saved_dir.path() / "toolbar.json"), first);
}

TEST(StoredForms, ToolPresetJsonAndIniAgree) {
    testing::TempDataDir json_dir, ini_dir;
    copy_fixture("tool-presets.json", json_dir.path());
    copy_fixture("tool-presets.ini", ini_dir.path());
    // Empty defaults for every tool, so the values checked below have to come from the files.
    const auto defaults = [](Tool) { return PresetFields{}; };
    const auto from_json = load_tool_presets(json_dir.path(), defaults);
    const auto from_ini = load_tool_presets(ini_dir.path(), defaults);
    ASSERT_TRUE(from_json);
    ASSERT_TRUE(from_ini);
    // Compares the complete maps, so the field checks below, made on the JSON result, hold for the
    // INI result too.
    EXPECT_EQ(*from_json, *from_ini);
    ASSERT_EQ(from_json->size(), 3u);
    const auto& pen = from_json->at(Tool::Pen);
    EXPECT_EQ(pen.color, "39c996");
    EXPECT_EQ(pen.width, 6.0f);
    EXPECT_EQ(pen.opacity, 0.5f);
    EXPECT_TRUE(pen.dashed);
    EXPECT_EQ(from_json->at(Tool::Text).text_outline_width, 2.0f);
    EXPECT_EQ(from_json->at(Tool::Mosaic).block_size, 24u);
    EXPECT_EQ(from_json->at(Tool::Mosaic).effect_radius, 3.0f);
}

}  // namespace
}  // namespace brivanta::toolbar
