/*
 * Exercises the files around the pin records: which leftovers a sweep removes, which modes stored
 * files get, and what survives a killed process. The sweep tests plant files with chosen names and
 * ages, trigger a sweep through a publication, a direct call or a deletion, and compare what is
 * left with a table. Forked children supply the states one process cannot show by itself: an ended
 * process id, a fresh resolution of the data directory, and a sudden death. They report through
 * their exit code, since assertions made in a child would not reach the parent's results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/data_directory.hpp"
#include "pin/workspace/file_sweep.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

namespace fs = std::filesystem;
using testing::fork_child;
using testing::mode_of;
using testing::wait_child;
using testing::WorkspaceFixture;

// A file last written `seconds` ago.
void plant(const fs::path& path, std::time_t seconds) {
    // The temporary stream closes at the end of this statement, before the times are set; a later
    // flush would move the modification time back to now.
    std::ofstream(path) << "left behind";
    const std::time_t when = std::time(nullptr) - seconds;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The id of a process that has ended.
pid_t ended_process() {
    // The child must be waited for: until it is reaped, its process id still counts as existing,
    // and the files named after it would seem to have a living writer.
    const pid_t child = fork_child([] { return 0; });
    wait_child(child);
    return child;
}

const SnapshotUpdate kUpdate{.state = testing::default_state(), .placement = testing::placement_at(0)};

// The result still holds the lease, so the pin counts as in use until the caller releases it or
// lets the object go.
RegisteredPin published_pin(const fs::path& root) {
    const auto image = testing::solid_image(8, 8, 70);
    auto registered = register_pin_record(root, testing::default_state(), testing::placement_at(0),
                                          WindowSizing::general, &image);
    EXPECT_TRUE(registered) << registered.error().message().zh;
    return std::move(*registered);
}

TEST(PinFileSweep, PublicationTemporariesACrashLeftGoWithTheNextCommit) {
    WorkspaceFixture fixture;
    auto pin = published_pin(fixture.root);
    const auto pins = fixture.root / "pins";
    const std::string gone = std::to_string(ended_process());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        std::time_t age;
        bool kept;
    };
    // A file goes only if it has one of the three prefixes, its process has ended and it is old
    // enough. Each kept row breaks exactly one of these conditions: 60 seconds of age, the test's
    // own running process, or a foreign prefix.
    const Case cases[] = {
        {".pin-snapshot-" + gone + "-7.tmp", 7200, false},
        {".brivanta-source-" + gone + "-8.tmp", 7200, false},
        {".pin-relocate-" + gone + "-9.tmp", 7200, false},
        // Still being written by a process elsewhere, or by one that runs.
        {".pin-snapshot-" + gone + "-10.tmp", 60, true},
        {".pin-snapshot-" + alive + "-11.tmp", 7200, true},
        // Not the workspace's.
        {".other-" + gone + "-12.tmp", 7200, true},
    };
    // Planted after the registration, so that only the publication on the next line can have
    // removed them.
    for (const auto& c : cases) plant(pins / c.name, c.age);
    ASSERT_TRUE(publish_pin_bitmap_snapshot(fixture.root, pin.record.id, testing::solid_image(8, 8, 80), kUpdate));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(pins / c.name), c.kept) << c.name;
}

// Two rules meet here: workspace temporaries go by age alone, while asset temporaries also depend
// on whether the pin they name is leased. `held` therefore has to stay alive until the sweep has
// run.
TEST(PinFileSweep, GivenUpTemporariesOfTheFormerLayoutLeaveTheRuntimeFolder) {
    WorkspaceFixture fixture;
    auto held = published_pin(fixture.root);
    auto free = published_pin(fixture.root);
    release_pin_lease(std::move(free.lease));
    const auto runtime = fixture.root / ".runtime";
    const auto asset_temp = [](const std::string& pin) {
        return pin + "-asset-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000009.png.tmp";
    };
    struct Case {
        std::string name;
        std::time_t age;
        bool kept;
    };
    // The ages of 61 and 59 minutes enclose the limit for workspace files from both sides. The two
    // asset files have the same age of two hours, so only the lease tells them apart.
    const Case cases[] = {
        {"workspace-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001.tmp", 61 * 60, false},
        {"workspace-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002.tmp", 59 * 60, true},
        {asset_temp(free.record.id), 7200, false},
        {asset_temp(held.record.id), 7200, true},  // its pin's window still runs
        {"notes.tmp", 7200, true},
    };
    for (const auto& c : cases) plant(runtime / c.name, c.age);
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    sweep_pin_workspace_files(fixture.root, *workspace);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(runtime / c.name), c.kept) << c.name;
}

// A record of the default workspace whose image lies in two former product folders with different
// bytes: the asset reconciliation cannot finish, so nothing may be taken out of `pins`.
TEST(PinFileSweep, TheSweepAfterADeletionWaitsForTheReconciliation) {
    brivanta::testing::TempDataDir base;
    const auto root = base.path() / "Lumetra" / "pin-workspace";
    const std::string image = "20250102-030405.png";
    // The same file name with different content in both folders: neither copy can be chosen
    // without losing the other.
    for (const auto& [former, bytes] : {std::pair{"Pelmora", "one"}, std::pair{"Vosel", "two"}}) {
        fs::create_directories(base.path() / former / "pin-workspace" / "pins");
        std::ofstream(base.path() / former / "pin-workspace" / "pins" / image) << bytes;
    }
    fs::create_directories(root);
    std::ofstream(root / "workspace.json")
        << R"({"version":2,"groups":[{"id":"0","name":"默认"}],"currentGroup":"0","restoreOnStartup":true,"pins":[)"
           R"({"id":"pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001","groupId":"0","title":"p",)"
           R"("status":"active","hidden":false,"placement":{"x":0,"y":0,"width":320,"height":240},"state":{"zoom":1,)"
           R"("opacity":255,"locked":false,"topmost":true,"thumbnail":false,"normalZoom":1,"turns":0,"flipX":false,)"
           R"("flipY":false,"grayscale":false,"invert":false,"brightness":0},"imageFile":"20250102-030405.png",)"
           R"("updatedMs":1700000000000}],"revision":1})";
    // The default data directory is resolved once per process, so the case runs in a child.
    const pid_t child = fork_child([&] {
        // Has to come first in the child: it makes the folder that contains `root` the default
        // data directory, which is what brings the former folders beside it into play. The codes
        // 10 to 14 tell the parent which step failed.
        if (core::resolve_data_dir({std::nullopt, base.path().string(), std::nullopt}) != base.path() / "Lumetra")
            return 10;
        if (!open_and_load_pin_workspace(root)) return 11;
        const auto image_pin = testing::solid_image(4, 4, 9);
        // A second pin to delete, so that the record with the disputed image stays and the
        // reconciliation remains unfinished when the deletion sweeps.
        auto other = register_pin_record(root, testing::default_state(), testing::placement_at(0),
                                         WindowSizing::general, &image_pin);
        if (!other) return 12;
        release_pin_lease(std::move(other->lease));
        // A file no record names, which a finished reconciliation would set aside.
        std::ofstream(root / "pins" / "20200101-000000.png") << "kept";
        if (!delete_pin_record(root, other->record.id, DeleteBy::other)) return 13;
        return fs::exists(root / "pins" / "20200101-000000.png") ? 0 : 14;
    });
    EXPECT_EQ(wait_child(child), 0);
}

// Checks the data folder first, then publishes an image so that the walk over the workspace finds
// real files and not just empty folders.
TEST(PinFileModes, TheDataFolderAndEverythingStoredInItAreTheUsersAlone) {
    brivanta::testing::TempDataDir base;
    const auto data = base.path() / "Lumetra";
    const auto root = pin_workspace_root(data);
    // A fresh folder is made private by the first resolution; one made by an older version with
    // a looser mode is made private too, and that is said once.
    ASSERT_TRUE(core::resolve_data_dir({data.string(), std::nullopt, std::nullopt}));
    EXPECT_EQ(mode_of(data), 0700U);
    ::chmod(data.c_str(), 0755);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(core::resolve_data_dir({data.string(), std::nullopt, std::nullopt}));
    // The second call finds the mode already at 0700 and must stay silent, which is why a single
    // line break is expected in the captured text.
    ASSERT_TRUE(core::resolve_data_dir({data.string(), std::nullopt, std::nullopt}));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(mode_of(data), 0700U);
    EXPECT_NE(said.find("0755"), std::string::npos) << said;
    EXPECT_EQ(std::ranges::count(said, '\n'), 1) << "said once: " << said;

    auto pin = published_pin(root);
    EXPECT_TRUE(publish_pin_bitmap_snapshot(root, pin.record.id, testing::solid_image(8, 8, 90), kUpdate));
    // The empty name stands for the workspace root itself.
    for (const auto* folder : {"", "pins", ".runtime", "quarantine"}) EXPECT_EQ(mode_of(root / folder), 0700U) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(mode_of(entry.path()), 0600U) << entry.path();
        }
    }
}

// The child dies by SIGKILL while it still holds the lease, so no destructor or exit handler can
// finish the work. Whatever the parent finds must have been stored by the time the registration
// returned, and the lease must not outlive its process, or the claim would fail.
TEST(PinRegistration, APinKilledRightAfterItAppearedIsRestoredWithItsImage) {
    WorkspaceFixture fixture;
    const auto image = testing::solid_image(5, 3, 130);
    // Created before the fork, so that both processes share the pipe.
    testing::ReadySignal registered;
    const pid_t child = fork_child([&] {
        auto pin = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                       WindowSizing::general, &image);
        if (!pin) return 1;
        registered.notify();
        ::raise(SIGKILL);
        return 2;
    });
    registered.wait();
    // `wait_child` adds 128 to the signal number, giving 137 here; a child that returned 1 or 2
    // fails this check.
    EXPECT_EQ(wait_child(child), 128 + SIGKILL);
    auto restorable = list_startup_restore_pins(fixture.root);
    ASSERT_TRUE(restorable);
    ASSERT_EQ(restorable->size(), 1U);
    auto claimed = claim_pin_record(fixture.root, restorable->front().id);
    ASSERT_TRUE(claimed) << claimed.error().message().zh;
    EXPECT_EQ(claimed->base_image.width, 5U);
    // Compares all 5 x 3 x 4 = 60 bytes, so an image that was only partly written would show.
    EXPECT_EQ(claimed->base_image.pixels, image.pixels);
}

}  // namespace
}  // namespace brivanta::pin
