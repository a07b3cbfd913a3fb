/*
 * Checks two decisions made at start-up: whether the autostart entry needs repair, and whether
 * pinned images need restoring. The autostart tests write entries into a temporary folder, run the
 * check with a program path, then read the entries back. The pin tests build a data folder by hand
 * and ask only for the yes or no answer, making sure that no database appears as a side effect.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/autostart_entry.hpp"
#include "resident/autostart_check.hpp"
#include "resident/pin_session_check.hpp"
#include "settings/autostart.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::resident {
namespace {

// The tests share one pattern: write entries, run check_autostart_entry, read back. Its boolean
// result is true when the check changed something, be it a removal, a move or a new command, and
// false when the folder was left as it was.
class AutostartCheck : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(dir.path() / "app");
        // An empty file is enough, since the program is never run here; it only has to exist.
        std::ofstream(running) << "";
    }
    // A failed assertion in here leaves only this helper, not the calling test. The hidden flag
    // marks an entry as switched off by the user.
    void write(std::string_view name, const std::filesystem::path& program, bool hidden = false) {
        ASSERT_TRUE(platform::write_autostart_entry(folder, name, settings::autostart_command(program)));
        if (hidden) {
            const auto file = folder / (std::string(name == "Lumetra" ? "lumetra" : name == "Vosel" ? "vosel" : "brivanta") + ".desktop");
            // Appending puts the key at the end of the entry just written, so this must come after
            // write_autostart_entry.
            std::ofstream(file, std::ios::app) << "Hidden=true\n";
        }
    }
    std::optional<platform::AutostartEntry> read(std::string_view name) { return platform::read_autostart_entry(folder, name).value(); }

    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    testing::TempDataDir dir;
    std::filesystem::path folder = dir.path() / "autostart";
    std::filesystem::path running = dir.path() / "app" / "lumetra";
};

TEST_F(AutostartCheck, NothingIsSwitchedOnThatWasOff) {
    EXPECT_FALSE(check_autostart_entry(folder, running).value());
    EXPECT_FALSE(read("Lumetra"));
}

TEST_F(AutostartCheck, FormerNamesMoveToTheCurrentOne) {
    write("Brivanta", dir.path() / "old" / "brivanta");
    EXPECT_TRUE(check_autostart_entry(folder, running).value());
    EXPECT_FALSE(read("Brivanta"));
    // Asserted, not just expected, because the next line dereferences the result.
    ASSERT_TRUE(read("Lumetra"));
    EXPECT_EQ(read("Lumetra")->command, settings::autostart_command(running));
}

TEST_F(AutostartCheck, AFormerEntryTheUserSwitchedOffIsRemovedWithoutAReplacement) {
    write("Vosel", dir.path() / "old" / "Vosel", true);
    EXPECT_TRUE(check_autostart_entry(folder, running).value());
    EXPECT_FALSE(read("Vosel"));
    EXPECT_FALSE(read("Lumetra"));
}

// The program of the current entry must exist, hence the empty file; otherwise the entry would
// count as broken and be repointed. The result is still true, because the former entry is removed.
TEST_F(AutostartCheck, AnExistingCurrentEntryStaysAsItWas) {
    const auto elsewhere = dir.path() / "other" / "lumetra";
    std::filesystem::create_directories(elsewhere.parent_path());
    std::ofstream(elsewhere) << "";
    write("Lumetra", elsewhere);
    write("Brivanta", dir.path() / "old" / "brivanta");
    EXPECT_TRUE(check_autostart_entry(folder, running).value());
    EXPECT_FALSE(read("Brivanta"));
    EXPECT_EQ(read("Lumetra")->command, settings::autostart_command(elsewhere));
}

// The entry has a former name, but its command runs a file called something-else, so the name
// alone is not enough to claim it.
TEST_F(AutostartCheck, AFormerNameForAnotherProgramIsLeftAlone) {
    write("Brivanta", dir.path() / "old" / "something-else");
    EXPECT_FALSE(check_autostart_entry(folder, running).value());
    EXPECT_TRUE(read("Brivanta"));
}

// The folder "gone" is never created, so the entry points at nothing. The first half expects a
// repair, the second repeats the entry with the hidden flag and expects none.
TEST_F(AutostartCheck, AnEntryForAMissingProgramIsRepointed) {
    write("Lumetra", dir.path() / "gone" / "lumetra");
    EXPECT_TRUE(check_autostart_entry(folder, running).value());
    EXPECT_EQ(read("Lumetra")->command, settings::autostart_command(running));
    // Switched off by the user: it stays as it is.
    write("Lumetra", dir.path() / "gone" / "lumetra", true);
    EXPECT_FALSE(check_autostart_entry(folder, running).value());
    EXPECT_NE(read("Lumetra")->command, settings::autostart_command(running));
}

// The same broken entry as in the test above, but the caller is lumetra-cli, so nothing may be
// rewritten.
TEST_F(AutostartCheck, OnlyTheResidentProgramRepairs) {
    write("Lumetra", dir.path() / "gone" / "lumetra");
    EXPECT_FALSE(check_autostart_entry(folder, dir.path() / "app" / "lumetra-cli").value());
    EXPECT_NE(read("Lumetra")->command, settings::autostart_command(running));
}

}  // namespace
}  // namespace brivanta::resident

namespace brivanta::resident {
namespace {

TEST(PinSessionCheck, NoDatabaseIsNothingToRestore) {
    testing::TempDataDir dir;
    EXPECT_FALSE(startup_restore_needed(dir.path()).value());
    // SQLite creates a missing file when it opens one by default, so a check that opened the
    // database carelessly would leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pin-workspace" / "library.sqlite3"));
}

// Without the database the legacy manifest decides: an active pin of its current group whose
// image is there, with restore on start-up on. The manifest is only read.
TEST(PinSessionCheck, TheLegacyManifestDecidesWithoutADatabase) {
    // Must equal the currentGroup written out in the JSON below; the cases use it or "0" as the
    // group of the pin.
    constexpr const char* kGroup = "group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002";
    struct Case {
        const char* name;
        bool restore;
        const char* status;
        const char* group;
        bool image_present;
        bool expected;
    };
    // The first row meets all the conditions and each other row breaks exactly one, so a failing
    // name points at the condition that was ignored.
    const Case cases[] = {
        {"restorable", true, "active", kGroup, true, true},      {"restore off", false, "active", kGroup, true, false},
        {"closed pin", true, "closed", kGroup, true, false},     {"other group", true, "active", "0", true, false},
        {"image deleted", true, "active", kGroup, false, false},
    };
    for (const auto& c : cases) {
        testing::TempDataDir dir;
        const auto root = dir.path() / "pin-workspace";
        std::filesystem::create_directories(root);
        // The stream is a temporary, so the manifest is flushed and closed at the end of this
        // statement, before the check reads it.
        std::ofstream(root / "workspace.json")
            << R"({"version":2,"groups":[{"id":"0","name":"默认"},{"id":"group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002","name":"Work"}],"currentGroup":"group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002","restoreOnStartup":)"
            << (c.restore ? "true" : "false")
            << R"(,"pins":[{"id":"pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001","groupId":")" << c.group
            << R"(","title":"","status":")" << c.status
            << R"(","hidden":false,"placement":{"x":0,"y":0,"width":10,"height":10},"state":{"zoom":1,"opacity":255,"locked":false,"topmost":true,"thumbnail":false,"normalZoom":1,"turns":0,"flipX":false,"flipY":false,"grayscale":false,"invert":false,"brightness":0},"imageFile":"20250102-030405.png","updatedMs":1}],"revision":1})";
        std::filesystem::create_directories(root / "pins");
        // These three bytes are no real image, yet the first case expects true: the file only has
        // to be there. The folder exists in either case, so only the file itself is missing.
        if (c.image_present) std::ofstream(root / "pins" / "20250102-030405.png") << "png";
        const auto needed = startup_restore_needed(dir.path());
        ASSERT_TRUE(needed) << c.name << ": " << needed.error().message().en;
        EXPECT_EQ(*needed, c.expected) << c.name;
        EXPECT_FALSE(std::filesystem::exists(root / "library.sqlite3")) << c.name;
    }
}

}  // namespace
}  // namespace brivanta::resident
