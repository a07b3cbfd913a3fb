/*
 * Checks the pin workspace on disk: asset names, publishing, the file sweep, leases, trimming and
 * the move from the older layout. A pin is registered first, which gives it a record and a lease;
 * publishing then stores an image under a versioned name and moves the replaced one to quarantine.
 * While a lease is held, the pin cannot be claimed elsewhere, deleted by others or trimmed. Each
 * test works in the root of its own fixture and checks both the stored records and the files,
 * because the two have to agree.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/file_sweep.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::fork_child;
using testing::wait_child;
using testing::WorkspaceFixture;

TEST(PinAssetNames, ParsesOnlyCurrentLayoutNames) {
    struct Case {
        const char* name;
        std::optional<PinAssetName> want;
    };
    // The fields are the stem, whether it is an original, and the version.
    // "20250102-030405-12.original.v7.png" gives the stem with its "-12", true and 7. A name
    // without a version means version 1, so ".v1" is refused, as are leading zeros and a counter
    // of 1. Versions end at six digits.
    const Case cases[] = {
        {"20250102-030405.png", PinAssetName{"20250102-030405", false, 1}},
        {"20250102-030405-12.original.v7.png", PinAssetName{"20250102-030405-12", true, 7}},
        {"20250102-030405.v999999.png", PinAssetName{"20250102-030405", false, 999999}},
        {"20250102-030405.v1.png", std::nullopt},
        {"20250102-030405.v07.png", std::nullopt},
        {"20250102-030405-1.png", std::nullopt},
        {"20250102-030405-01.png", std::nullopt},
        {"20250102-030405.PNG", std::nullopt},
        {"20250102-030405.v1234567.png", std::nullopt},
        {"../20250102-030405.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_pin_asset_name(c.name), c.want);
        // Formatting has to give back the very same name. This works because an asset has one
        // accepted spelling, so two names can never stand for the same version.
        if (c.want) {
            EXPECT_EQ(format_pin_asset_name(*c.want), c.name);
        }
    }
}

TEST(PinAssetNames, ResolvesOnlyTheWorkspacesOwnNames) {
    const std::filesystem::path root = "/data/pin-workspace";
    const std::string legacy = "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001-asset-"
                               "0000000000000000188a1b2c3d4e5f60-00001234-0000000000000009.png";
    EXPECT_EQ(workspace_asset_path(root, "20250102-030405.png").value(), root / "pins" / "20250102-030405.png");
    // Older names, a pin id and a second id joined by "-asset-", belong directly in the root and
    // not in the pins directory.
    EXPECT_EQ(workspace_asset_path(root, legacy).value(), root / legacy);
    // A directory part, another extension, and a pin id without the asset part.
    for (const char* refused : {"sub/20250102-030405.png", "20250102-030405.jpg",
                                "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001.png"}) {
        SCOPED_TRACE(refused);
        auto path = workspace_asset_path(root, refused);
        ASSERT_FALSE(path);
        EXPECT_EQ(path.error().message().zh, "贴图资源必须是工作区自有 PNG 文件名");
    }
}

TEST(PinAssetNames, TheNextVersionFillsTheFirstGap) {
    WorkspaceFixture fixture;
    std::filesystem::create_directories(fixture.root / "pins");
    for (const char* name : {"20250102-030405.png", "20250102-030405.v3.png"})
        std::ofstream(fixture.root / "pins" / name) << "x";
    // Versions 1 and 3 are taken, so the result is 2 and not 4.
    EXPECT_EQ(next_pin_asset_version(fixture.root, "20250102-030405", false).value(), "20250102-030405.v2.png");
    // Originals are numbered apart from the edited images: the same stem has none yet, so this is
    // version 1 and carries no number.
    EXPECT_EQ(next_pin_asset_version(fixture.root, "20250102-030405", true).value(), "20250102-030405.original.png");
}

TEST(PinAssetPublication, RefusesToReplaceAnExistingFile) {
    WorkspaceFixture fixture;
    std::filesystem::create_directories(fixture.root);
    // The stream is a temporary that closes at the end of the statement, so the content is on file
    // before publishing starts.
    std::ofstream(fixture.root / "staged.tmp") << "new";
    std::ofstream(fixture.root / "target.png") << "old";
    EXPECT_FALSE(publish_pin_asset(fixture.root / "staged.tmp", fixture.root / "target.png"));
    std::ifstream kept(fixture.root / "target.png");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");
    // A refused publication leaves the staged file in place, so the new content is not lost.
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "staged.tmp"));
}

// Holds the lease along with the two file names, so the pin counts as in use until the lease is
// released or this value goes away.
struct PublishedPin {
    RegisteredPin registered;
    std::string first;
    std::string second;
};

// Registers a pin and publishes two different images for it. It returns a value, and ASSERT works
// only in void functions, so failures are reported with EXPECT.
PublishedPin publish_twice(const std::filesystem::path& root) {
    auto registered = register_pin_record(root, testing::default_state(), testing::placement_at(0), WindowSizing::general);
    EXPECT_TRUE(registered);
    const SnapshotUpdate update{.state = testing::default_state(), .placement = testing::placement_at(0)};
    auto first = publish_pin_bitmap_snapshot(root, registered->record.id, testing::solid_image(8, 8, 10), update);
    EXPECT_TRUE(first) << first.error().message().zh;
    auto second = publish_pin_bitmap_snapshot(root, registered->record.id, testing::solid_image(8, 8, 20), update);
    EXPECT_TRUE(second) << second.error().message().zh;
    return {std::move(*registered), first->image_file, second->image_file};
}

TEST(PinAssetPublication, PublishingTwiceKeepsVersionTwoAndSetsVersionOneAside) {
    WorkspaceFixture fixture;
    const auto pin = publish_twice(fixture.root);
    // The stem is not known beforehand, so it is taken from the first name and both expected names
    // are built from it.
    const auto stem = parse_pin_asset_name(pin.first)->stem;
    EXPECT_EQ(pin.first, stem + ".png");
    EXPECT_EQ(pin.second, stem + ".v2.png");
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "pins" / pin.second));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "pins" / pin.first));
    // The replaced image is set aside and not deleted.
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "quarantine" / pin.first));
    const auto workspace = open_and_load_pin_workspace(fixture.root);
    EXPECT_EQ(workspace->pins.at(0).image_file, pin.second);
}

TEST(PinFileSweep, UnknownAssetsWaitInQuarantineForTheGracePeriod) {
    WorkspaceFixture fixture;
    const auto pin = publish_twice(fixture.root);
    // A file of a stem no record names (say, the database came back from an older backup).
    const std::string stranger = "20200101-000000.png";
    std::ofstream(fixture.root / "pins" / stranger) << "kept for now";
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    sweep_pin_workspace_files(fixture.root, *workspace);
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "quarantine" / stranger));
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "pins" / pin.second));

    // Still there a day before the end of the grace period; gone after it.
    const auto stamped = std::chrono::system_clock::now();
    // Passing the time in lets the test cross the grace period without waiting.
    sweep_pin_workspace_files(fixture.root, *workspace, {.now = stamped + kQuarantineGrace - std::chrono::hours(24)});
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "quarantine" / stranger));
    sweep_pin_workspace_files(fixture.root, *workspace, {.now = stamped + kQuarantineGrace + std::chrono::hours(1)});
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "quarantine" / stranger));
}

TEST(PinLeases, ALeaseHeldByAnotherProcessBlocksClaimAndDelete) {
    WorkspaceFixture fixture;
    auto pin = publish_twice(fixture.root);
    const std::string id = pin.registered.record.id;
    // This process still holds the lease from registering. It has to let go first, or the child
    // could not claim the pin.
    release_pin_lease(std::move(pin.registered.lease));
    EXPECT_FALSE(is_pin_in_use(fixture.root, id));

    // The first signal says that the child has made its claim; the second keeps the child, and so
    // its lease, alive until the checks here are done.
    testing::ReadySignal ready;
    testing::ReadySignal finish;
    const pid_t child = fork_child([&] {
        auto claimed = claim_pin_record(fixture.root, id);
        // Sent even if the claim failed, so the parent does not wait forever. The failure shows up
        // later as exit code 1.
        ready.notify();
        finish.wait();
        return claimed ? 0 : 1;
    });
    ready.wait();
    EXPECT_TRUE(is_pin_in_use(fixture.root, id));
    EXPECT_FALSE(claim_pin_record(fixture.root, id));
    auto refused = delete_pin_record(fixture.root, id, DeleteBy::other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "The pin is still in use; close its window first");
    EXPECT_EQ(open_and_load_pin_workspace(fixture.root)->pins.size(), 1U);
    // Has to come before waiting for the child, which is itself waiting for this signal.
    finish.notify();
    EXPECT_EQ(wait_child(child), 0);

    // With the lease gone, the same call succeeds and removes the record, the image and the lease
    // file together.
    ASSERT_TRUE(delete_pin_record(fixture.root, id, DeleteBy::other));
    EXPECT_TRUE(open_and_load_pin_workspace(fixture.root)->pins.empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "pins" / pin.second));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / ".runtime" / (id + ".lease")));
}

TEST(PinLeases, AnUnfinishedRegistrationGoesWithItsLease) {
    WorkspaceFixture fixture;
    auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                          WindowSizing::general);
    ASSERT_TRUE(registered);
    EXPECT_TRUE(is_pin_in_use(fixture.root, registered->record.id));
    EXPECT_EQ(open_and_load_pin_workspace(fixture.root)->pins.size(), 1U);
    // Nothing was published for this pin, so its record disappears with the lease. A pin with an
    // image outlives its lease, as the test above relies on.
    release_pin_lease(std::move(registered->lease));
    EXPECT_TRUE(open_and_load_pin_workspace(fixture.root)->pins.empty());
}

TEST(PinLeases, InteractiveStateNeedsTheWindowsOwnHeldLease) {
    WorkspaceFixture fixture;
    auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                          WindowSizing::general);
    ASSERT_TRUE(registered);
    // A reference and not a copy, so the changes below are made to the registered lease itself.
    PinLease& lease = registered->lease;
    const auto lease_file = fixture.root / ".runtime" / (lease.record_id + ".lease");
    const auto refused_text = [](const core::Result<void>& result) {
        return result ? std::string("ok") : result.error().message().zh;
    };
    constexpr std::string_view kNotOwn = "贴图交互状态保存缺少自身租约";

    // A window showing another record than the one it leased.
    lease.window_record_id = "pin-00000000000000000000000000000000-00000000-0000000000000000";
    EXPECT_EQ(refused_text(save_pin_interactive_state(lease, true, false)), kNotOwn);
    lease.window_record_id = lease.record_id;

    // The lease file was replaced: our lock no longer keeps anyone out.
    std::filesystem::rename(lease_file, fixture.root / ".runtime" / "moved.lease");
    std::ofstream(lease_file) << "";
    EXPECT_EQ(refused_text(save_pin_interactive_state(lease, true, false)), kNotOwn);
    // Puts the locked file back over the empty one, after which the same lease is accepted again.
    std::filesystem::rename(fixture.root / ".runtime" / "moved.lease", lease_file);
    EXPECT_EQ(refused_text(save_pin_interactive_state(lease, true, false)), "ok");

    // A lease already handed on (moved from) is held no more.
    const PinLease kept = std::move(lease);
    // The moved-from lease and the new holder get the same values, so only ownership can explain
    // the different answers.
    EXPECT_EQ(refused_text(save_pin_interactive_state(lease, false, true)), kNotOwn);
    EXPECT_EQ(refused_text(save_pin_interactive_state(kept, false, true)), "ok");
    const auto stored = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(stored);
    // The first accepted save had set this to true. False here shows that the save through the new
    // holder was stored.
    EXPECT_FALSE(stored->pins[0].state.locked);
    EXPECT_TRUE(stored->pins[0].click_through);
}

TEST(PinLeases, ARegistrationThatCannotBeStoredLeavesNoLeaseFile) {
    WorkspaceFixture fixture;
    // Creates the workspace first, so that there is a database with a revision to change.
    ASSERT_TRUE(open_and_load_pin_workspace(fixture.root));
    {
        // The block closes this connection before the registration opens the workspace again.
        auto database = LibraryDatabase::open(fixture.root);
        ASSERT_TRUE(database);
        // The number is 2^64 - 1, the largest an unsigned 64-bit integer can hold, so there is no
        // next revision and the registration has to fail.
        ASSERT_TRUE(database->execute("UPDATE pin_meta SET revision='+18446744073709551615'"));
    }
    auto refused = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                       WindowSizing::general);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "工作区控制编号已用尽");
    // Other files may stay in this directory; a lease file would belong to a pin that was never
    // stored.
    for (const auto& entry : std::filesystem::directory_iterator(fixture.root / ".runtime"))
        EXPECT_NE(entry.path().extension(), ".lease") << entry.path();
}

TEST(PinTrimming, TheSpaceBudgetRecordsWhatItRemovesAndSaysSo) {
    WorkspaceFixture fixture;
    // Two pins with two leases. The first stays held for now, the second is released so that it
    // can be closed and trimmed.
    auto kept = publish_twice(fixture.root);
    auto closed = publish_twice(fixture.root);
    const std::string closed_id = closed.registered.record.id;
    release_pin_lease(std::move(closed.registered.lease));
    // Close it: the closing publication moves it to the end and marks it closed.
    SnapshotUpdate update{.state = testing::default_state(), .placement = testing::placement_at(0), .closed = true};
    auto last = publish_pin_bitmap_snapshot(fixture.root, closed_id, testing::solid_image(8, 8, 30), update);
    ASSERT_TRUE(last);
    // Make the kept pin's image larger than the whole budget without writing it (a sparse file).
    const auto big = fixture.root / "pins" / kept.second;
    // 300 MiB against a budget of 256 MiB. The file takes up next to no disk space, so the budget
    // goes by file length.
    ASSERT_EQ(::truncate(big.c_str(), 300LL << 20), 0);

    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    // The kept pin is in use (its window holds the lease): only the closed one can go.
    auto committed = commit_pin_workspace(fixture.root, *workspace);
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().message().zh, "贴图工作区超过 256 MiB，当前使用中的贴图不能修剪");
    // The held pin alone is over the budget, so removing the closed one would not have been
    // enough. The commit fails as a whole and keeps both records.
    EXPECT_EQ(open_and_load_pin_workspace(fixture.root)->pins.size(), 2U);

    release_pin_lease(std::move(kept.registered.lease));
    auto trimmed = commit_pin_workspace(fixture.root, *workspace);
    ASSERT_TRUE(trimmed) << trimmed.error().message().zh;
    // The closed pin goes first, but its small image does not bring the total under the budget.
    // The active pin, no longer held, has to follow, which makes two.
    ASSERT_EQ(trimmed->trimmed_for_space.size(), 2U);
    EXPECT_EQ(trimmed->trimmed_for_space[0].id, closed_id);  // closed before active
    ASSERT_TRUE(trimmed->notice);
    EXPECT_NE(trimmed->notice->en.find("256 MiB"), std::string::npos);
    // The log names the removed pins in the order of removal, so the closed one is on the first
    // line.
    std::ifstream log(fixture.root / ".runtime" / "space-trim.log");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_NE(line.find(closed_id), std::string::npos);
}

}  // namespace
}  // namespace brivanta::pin

namespace brivanta::pin {
namespace {

constexpr std::string_view kOwner = "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001";
// The name begins with the id of the pin that owns the image.
const std::string kLegacyAsset = std::string(kOwner) + "-asset-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000009.png";

// A workspace in the older form, a single JSON document of version 2 with one active pin. The
// image name is put in unescaped, so it must not contain quotes or backslashes.
std::string legacy_workspace(std::string_view image_file) {
    return std::string(R"({"version":2,"groups":[{"id":"0","name":"默认"}],"currentGroup":"0","restoreOnStartup":true,)")
           + R"("pins":[{"id":")" + std::string(kOwner) +
           R"(","groupId":"0","title":"","status":"active","hidden":false,"placement":{"x":0,"y":0,"width":10,)"
           R"("height":10},"state":{"zoom":1,"opacity":255,"locked":false,"topmost":true,"thumbnail":false,)"
           R"("normalZoom":1,"turns":0,"flipX":false,"flipY":false,"grayscale":false,"invert":false,"brightness":0},)"
           R"("imageFile":")" + std::string(image_file) + R"(","updatedMs":1}],"revision":3})";
}

TEST(PinLayoutMigration, LegacyAssetsMoveIntoPinsWithoutReplacingAnything) {
    WorkspaceFixture fixture;
    std::filesystem::create_directories(fixture.root);
    // There is no database yet, so opening the workspace has to start from this document.
    std::ofstream(fixture.root / "workspace.json") << legacy_workspace(kLegacyAsset);
    std::ofstream(fixture.root / kLegacyAsset) << "legacy pixels";
    std::ofstream(fixture.root / "workspace.lock") << "";
    // The former writer's temporary files: two it gave up two hours ago, one still being written.
    const std::string given_up[] = {kLegacyAsset + ".tmp",
                                    "workspace-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000003.tmp"};
    const std::string fresh = "workspace-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000004.tmp";
    for (const auto& leftover : given_up) {
        std::ofstream(fixture.root / leftover) << "half";
        // Sets the access and modification times two hours (7200 seconds) back. The stream above
        // has already closed, so no later write renews them.
        const timespec times[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (fixture.root / leftover).c_str(), times, 0), 0);
    }
    // Follows the same naming pattern as the second leftover above, so only its age can save it
    // from being removed.
    std::ofstream(fixture.root / fresh) << "half";
    ASSERT_TRUE(open_and_load_pin_workspace(fixture.root));

    // Any locked operation migrates: the record gets a current-layout name in `pins`.
    ASSERT_TRUE(save_pin_placement(fixture.root, std::string(kOwner), {}, {.x = 5, .y = 0, .width = 10, .height = 10},
                                   SizingChoice::keep));
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    const auto& name = workspace->pins.at(0).image_file;
    ASSERT_TRUE(name && parse_pin_asset_name(*name));
    std::ifstream moved(fixture.root / "pins" / *name);
    std::string text;
    std::getline(moved, text);
    // These bytes are not a real PNG and still arrive unchanged, so the move does not decode or
    // rewrite the image.
    EXPECT_EQ(text, "legacy pixels");
    EXPECT_FALSE(std::filesystem::exists(fixture.root / kLegacyAsset));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "workspace.lock"));
    for (const auto& leftover : given_up) EXPECT_FALSE(std::filesystem::exists(fixture.root / leftover)) << leftover;
    // A recent temporary file may belong to a writer that is still running, so it has to stay.
    EXPECT_TRUE(std::filesystem::exists(fixture.root / fresh));
}

}  // namespace
}  // namespace brivanta::pin
