/*
 * Tests autostart through the desktop entry file in a given folder. The state is not stored
 * separately: it is derived from the entry's command and its Hidden key, compared with the
 * program's path. Turning autostart on writes a quoted command that must read back to the same
 * path, and turning it off removes the file.
 */
#include <gtest/gtest.h>

#include "platform/autostart_entry.hpp"
#include "settings/autostart.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;

TEST(Autostart, DerivesTheStateFromTheEntry) {
    testing::TempDataDir dir;
    const fs::path program = "/opt/Lumetra Suite/lumetra";
    const auto entry = dir.path() / "lumetra.desktop";
    struct Case { const char* name; const char* file; AutostartState want; };
    // Hidden=true outweighs a matching command, giving DisabledByUser rather than On. An entry
    // without an Exec line counts as Off, just like a missing file.
    const Case cases[] = {
        {"no entry", nullptr, Off{}},
        {"this program", "[Desktop Entry]\nExec=\"/opt/Lumetra Suite/lumetra\" --tray\n", On{}},
        {"unnormalised path", "[Desktop Entry]\nExec=\"/opt/Lumetra Suite/./lumetra\" --tray\n", On{}},
        {"switched off by the user", "[Desktop Entry]\nExec=\"/opt/Lumetra Suite/lumetra\" --tray\nHidden=true\n", DisabledByUser{}},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/other --tray\n", OtherProgram{"/usr/bin/other"}},
        {"no command", "[Desktop Entry]\nName=Lumetra\n", Off{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the previous entry must go first; otherwise "no entry"
        // would depend on the order of the table.
        fs::remove(entry);
        if (c.file) testing::write_file(entry, c.file);
        auto state = autostart_state(dir.path(), program);
        ASSERT_TRUE(state);
        EXPECT_EQ(*state, c.want);
    }
}

TEST(Autostart, SettingWritesTheQuotedCommandAndOverridesTheUsersSwitch) {
    testing::TempDataDir dir;
    // Blank, quotes, dollar and percent all have special meaning in an Exec line, so this path
    // survives only if writing and reading escape alike.
    const fs::path program = "/opt/odd \"$name\"%/lumetra";
    // Starts from another program's hidden entry: turning autostart on has to replace the command
    // and also clear the user's switch.
    testing::write_file(dir.path() / "lumetra.desktop", "[Desktop Entry]\nExec=/x\nHidden=true\n");
    auto on = set_autostart_in(dir.path(), program, true);
    ASSERT_TRUE(on);
    EXPECT_EQ(*on, AutostartState{On{}});
    auto entry = platform::read_autostart_entry(dir.path(), kAutostartName);
    ASSERT_TRUE(entry && *entry);
    EXPECT_TRUE((*entry)->command.ends_with("\" --tray"));
    EXPECT_EQ(program_path_from_command((*entry)->command), program.string());
    auto off = set_autostart_in(dir.path(), program, false);
    ASSERT_TRUE(off);
    EXPECT_EQ(*off, AutostartState{Off{}});
    EXPECT_FALSE(fs::exists(dir.path() / "lumetra.desktop"));
    // The entry is already gone here; turning autostart off twice is a success, not an error.
    EXPECT_TRUE(set_autostart_in(dir.path(), program, false));
}

TEST(Autostart, ReadsTheProgramOfACommand) {
    EXPECT_EQ(program_path_from_command("  \"/a b/c\" --tray"), "/a b/c");
    EXPECT_EQ(program_path_from_command("/usr/bin/x --tray"), "/usr/bin/x");
    // A missing closing quote is tolerated: the rest of the text is taken as the path.
    EXPECT_EQ(program_path_from_command("\"/unterminated"), "/unterminated");
    // Outer blanks are dropped and the path is normalised by its text: "//" becomes "/", and
    // "b/.." cancels out, leaving /a/b/c.
    EXPECT_TRUE(same_program_path(" /a//b/../b/c ", "/a/b/c"));
    EXPECT_FALSE(same_program_path("/A/b", "/a/b"));
}

}  // namespace
}  // namespace brivanta::settings
