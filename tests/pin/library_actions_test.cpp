/*
 * Covers two ways pins leave the library: clean_unavailable_pins drops records whose image is
 * gone, and run_pending_deletions works through a mixed list and returns only what failed. The
 * pins come from finished_pin, which registers and publishes one and then either releases its
 * lease or hands it to the caller. Both tests finish by loading the workspace again, so they judge
 * the stored records and not just the returned values.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "pin/workspace/library_actions.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::WorkspaceFixture;

// A finished pin whose lease is released unless `keep_lease`.
std::string finished_pin(const std::filesystem::path& root, std::optional<PinLease>& kept, bool keep_lease) {
    // The checks here are EXPECT, since the ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    auto registered = register_pin_record(root, testing::default_state(), testing::placement_at(0), WindowSizing::general);
    EXPECT_TRUE(registered);
    EXPECT_TRUE(publish_pin_bitmap_snapshot(root, registered->record.id, testing::solid_image(4, 4, 1),
                                            {.state = testing::default_state(), .placement = testing::placement_at(0)}));
    const std::string id = registered->record.id;
    if (keep_lease) {
        // The lease moves into the caller's optional and so outlives this function, which keeps
        // the pin open for the rest of the test.
        kept.emplace(std::move(registered->lease));
    } else {
        release_pin_lease(std::move(registered->lease));
    }
    return id;
}

TEST(UnavailablePins, OnlyPinsWhoseFilesAreAllGoneAndNotOpenAreRemoved) {
    WorkspaceFixture fixture;
    // With no workspace yet, the cleanup counts 0 and must not create the folder as a side effect.
    EXPECT_EQ(clean_unavailable_pins(fixture.data.path()).value(), 0);
    EXPECT_FALSE(std::filesystem::exists(fixture.root));

    std::optional<PinLease> open;
    const std::string gone = finished_pin(fixture.root, open, false);
    const std::string present = finished_pin(fixture.root, open, false);
    const std::string held = finished_pin(fixture.root, open, true);
    auto workspace = open_and_load_pin_workspace(fixture.root);
    // Two of the three pins lose their image, yet the cleanup below may count only 1, because the
    // lease still held protects the other.
    for (const auto& pin : workspace->pins) {
        if (pin.id != present) std::filesystem::remove(fixture.root / "pins" / *pin.image_file);
    }
    EXPECT_EQ(clean_unavailable_pins(fixture.data.path()).value(), 1);
    workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_EQ(workspace->pins.size(), 2U);
    EXPECT_EQ(workspace->pins[0].id, present);
    EXPECT_EQ(workspace->pins[1].id, held);
}

TEST(LibraryDeletions, FailuresAtTeardownAreReported) {
    WorkspaceFixture fixture;
    const LibraryPlaces places{fixture.data.path(), fixture.data.path() / "Trash"};
    std::optional<PinLease> open;
    const std::string closed_pin = finished_pin(fixture.root, open, false);
    const auto image = fixture.data.path() / "capture.png";
    std::ofstream(image) << "png";
    // The identity is taken before the file is replaced at the same path, so the deletion has to
    // notice that the file is no longer the one listed and leave it alone.
    const auto listed = core::read_path_identity(image)->value();
    std::filesystem::remove(image);
    std::ofstream(image) << "another file put there since";

    // Index 0 is refused because its flag says the pin is not closed, and index 1 because the file
    // changed. Index 2 is deleted and the empty item at index 3 is passed over, so two failures
    // remain, each carrying its position in this list.
    const std::vector<LibraryItem> pending{
        PinItem{"pin-00000000000000000000000000000000-00000000-0000000000000001", false},
        HistoryImageItem{image, listed},
        PinItem{closed_pin, true},
        std::monostate{},
    };
    const auto failures = run_pending_deletions(pending, places);
    ASSERT_EQ(failures.size(), 2U);
    EXPECT_EQ(failures[0].index, 0U);
    EXPECT_EQ(failures[0].error.message().en, "The pin is still on screen; close it first");
    EXPECT_EQ(failures[1].index, 1U);
    EXPECT_TRUE(std::filesystem::exists(image));
    // The closed pin comes after both failing items, so an empty workspace shows that a failure
    // does not stop the rest.
    EXPECT_TRUE(open_and_load_pin_workspace(fixture.root)->pins.empty());
}

}  // namespace
}  // namespace brivanta::pin
