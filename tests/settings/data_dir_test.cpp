/*
 * Tests how the data folder is found. By default it is "Lumetra" below the base; if that is
 * absent, the first former folder found, in a fixed order, is renamed to it. An explicit override
 * skips that search entirely.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/data_directory.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::core {
namespace {

namespace fs = std::filesystem;

TEST(DefaultDataDir, MovesTheFirstFormerFolderOnceAndNeverCreates) {
    struct Case { const char* name; std::vector<const char*> present; const char* moved; std::vector<const char*> stay; };
    // The order is Pelmora, Vosel, Brivanta. Only one folder is moved; the others stay where they
    // are, and an existing Lumetra prevents the move altogether.
    const Case cases[] = {
        {"nothing exists", {}, nullptr, {}},
        {"current wins over former", {"Lumetra", "Vosel"}, nullptr, {"Vosel"}},
        {"Vosel before Brivanta", {"Vosel", "Brivanta"}, "Vosel", {"Brivanta"}},
        {"Pelmora first", {"Pelmora", "Vosel"}, "Pelmora", {"Vosel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDataDir base;
        for (const char* name : c.present) {
            fs::create_directory(base.path() / name);
            // The marker holds the folder's original name, so after the move its text tells which
            // folder became Lumetra.
            std::ofstream(base.path() / name / "marker") << name;
        }
        const auto result = default_data_dir(base.path());
        EXPECT_EQ(result, base.path() / "Lumetra");
        if (c.present.empty()) {
            // With nothing to move, only the path is returned; creating the folder is left to the
            // caller.
            EXPECT_FALSE(fs::exists(result));
        }
        if (c.moved) {
            EXPECT_FALSE(fs::exists(base.path() / c.moved));
            std::ifstream marker(result / "marker");
            std::string text;
            marker >> text;
            EXPECT_EQ(text, c.moved);
        }
        for (const char* name : c.stay) EXPECT_TRUE(fs::exists(base.path() / name));
    }
}

TEST(DefaultDataDir, OverrideIsUsedAsIsWithoutLookingForFormerFolders) {
    testing::TempDataDir base;
    fs::create_directory(base.path() / "Vosel");
    // The first value is the override and the second the base. Vosel lies below that base and
    // would have been moved if the default search had run.
    auto resolved = resolve_data_dir({(base.path() / "x").string(), base.path().string(), std::nullopt});
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, base.path() / "x");
    EXPECT_TRUE(fs::exists(base.path() / "Vosel"));
}

}  // namespace
}  // namespace brivanta::core
