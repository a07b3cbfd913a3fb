/*
 * Follows the toolbar layout from stored text to ToolbarConfig, for both the JSON file and the
 * older INI. Text is first read into lists of tool names, then names become tools, and each stage
 * has its own rules for unknown, repeated or malformed entries. The tests write into a temporary
 * directory or call the conversion steps directly.
 */
#include <gtest/gtest.h>

#include "toolbar/toolbar_store.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::toolbar {
namespace {

TEST(ToolbarStore, LoadsToolsByNameWithTheDefaultsForWhatIsWrong) {
    testing::TempDataDir dir;
    // Spelled out instead of calling default_toolbar_config(), so a changed built-in layout fails
    // this test.
    const ToolbarConfig defaults{{Tool::Rectangle, Tool::Arrow, Tool::Pen, Tool::Text, Tool::Ellipse, Tool::Mosaic,
                                  Tool::PixelEraser},
                                 true};
    struct Case { const char* name; const char* json; ToolbarConfig want; };
    // An unknown name is merely dropped, but one entry of the wrong type discards the whole list.
    // An empty list stays empty, and grouped is read independently of a bad tools value.
    const Case cases[] = {
        {"repeats, unknown and capital names", R"({"tools": ["pen", "pen", "lasso", "crop", "Pen"], "grouped": false})",
         {{Tool::Pen, Tool::Lasso}, false}},
        {"empty list, no grouped", R"({"tools": []})", {{}, true}},
        {"tools as one string", R"({"tools": "pen", "grouped": false})", {defaults.tools, false}},
        {"a number among the names", R"({"tools": ["pen", 3]})", defaults},
        {"over the cap", nullptr, defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One unknown name of 8200 characters would otherwise give an empty list, so getting the
        // defaults shows the text was refused for its size.
        const std::string text = c.json ? c.json : "{\"tools\": [\"" + std::string(8200, 'x') + "\"]}";
        testing::write_file(dir.path() / "toolbar.json", text);
        EXPECT_EQ(load_toolbar_config(dir.path()), c.want);
    }
    std::filesystem::remove(dir.path() / "toolbar.json");
    EXPECT_EQ(load_toolbar_config(dir.path()), defaults);
    // The INI is consulted here with toolbar.json already removed; the trailing comma adds no
    // tool.
    testing::write_file(dir.path() / "toolbar.ini", "[toolbar]\ntools = pen, text,\ngrouped=0\n");
    EXPECT_EQ(load_toolbar_config(dir.path()), (ToolbarConfig{{Tool::Pen, Tool::Text}, false}));
}

TEST(ToolbarStore, LegacyIniFollowsItsSectionsAndVersion) {
    const ToolbarConfig defaults = default_toolbar_config();
    struct Case { const char* name; const char* ini; std::vector<std::string> tools; bool grouped; };
    const std::vector<std::string> default_names = settings::ToolbarFile{}.tools;
    // A version other than 1 makes the file count for nothing, though a byte order mark and "+1"
    // are accepted. Grouping is turned off by 0, not by "false", and the first of two equal keys
    // wins.
    const Case cases[] = {
        {"version 2", "version=2\n[toolbar]\ntools=pen\n", default_names, true},
        {"version not a number", "version=one\n[toolbar]\ntools=pen\n", default_names, true},
        {"version 1 with a plus", "\xEF\xBB\xBFversion=+1\n[toolbar]\ntools=pen\n", {"pen"}, true},
        {"grouped false is still grouped", "[toolbar]\ngrouped=false\n", default_names, true},
        {"grouped 0", "[toolbar]\ngrouped=0\ngrouped=1\n", default_names, false},
        {"tools before the header", "tools=pen\n[toolbar]\n", default_names, true},
        {"trimmed items", "[toolbar]\ntools= pen , arrow ,, Lasso ,lasso,pen\ntools=text\n", {"pen", "arrow", "lasso"},
         true},
        {"other section", "[other]\ntools=pen\n", default_names, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = import_legacy_toolbar_ini(c.ini);
        EXPECT_EQ(file.tools, c.tools);
        EXPECT_EQ(file.grouped, c.grouped);
    }
    // Crop and SmartMosaic have no stored name, so they vanish when a layout is written.
    EXPECT_EQ(toolbar_identifiers_from_tools({Tool::Crop, Tool::Rectangle, Tool::SmartMosaic}),
              std::vector<std::string>{"rectangle"});
    // Matching is exact: " arrow" is not trimmed here, unlike in the INI reader, and the repeated
    // pen is kept, so removing duplicates is left to another step.
    EXPECT_EQ(tools_from_names({"pen", "Pen", " arrow", "smartMosaic", "lasso", "pen"}),
              (std::vector<Tool>{Tool::Pen, Tool::Lasso, Tool::Pen}));
    EXPECT_EQ(default_toolbar_config(), defaults);
}

}  // namespace
}  // namespace brivanta::toolbar
