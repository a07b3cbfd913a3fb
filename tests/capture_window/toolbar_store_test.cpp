/*
 * Writes toolbar files into a temporary folder and checks what load_toolbar_config makes of them.
 * Bad content never fails the load: unusable parts fall back to the defaults, and so does a folder
 * without a file.
 */
#include <gtest/gtest.h>

#include "capture_window/toolbar_store.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture_window {
namespace {

TEST(ToolbarStore, LoadsToolsByNameWithTheDefaultsForWhatIsWrong) {
    testing::TempDataDir dir;
    const ToolbarConfig defaults{{Tool::Rectangle, Tool::Arrow, Tool::Pen, Tool::Text, Tool::Ellipse, Tool::Mosaic,
                                  Tool::PixelEraser},
                                 true};
    struct Case { const char* name; const char* json; ToolbarConfig want; };
    // Unknown, repeated or wrongly capitalised names are skipped one by one, but a value that is
    // no string rejects the whole list. An empty list is a valid choice and stays empty.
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
        // Still valid JSON with one unknown name, which would load as an empty list; getting the
        // defaults shows that the size was refused.
        const std::string text = c.json ? c.json : "{\"tools\": [\"" + std::string(8200, 'x') + "\"]}";
        testing::write_file(dir.path() / "toolbar.json", text);
        EXPECT_EQ(load_toolbar_config(dir.path()), c.want);
    }
    std::filesystem::remove(dir.path() / "toolbar.json");
    EXPECT_EQ(load_toolbar_config(dir.path()), defaults);
    // Read with toolbar.json gone from the folder; the trailing comma adds no tool.
    testing::write_file(dir.path() / "toolbar.ini", "tools = pen, text,\ngrouped=false\n");
    EXPECT_EQ(load_toolbar_config(dir.path()), (ToolbarConfig{{Tool::Pen, Tool::Text}, false}));
}

}  // namespace
}  // namespace brivanta::capture_window
