/*
 * Runs the stored record of a live pin against a real workspace in a temporary directory.
 * Registering writes an active record with the frozen image and holds its lease; later saves
 * update it, and at the end the record either gets a last picture or is handed to a static pin.
 * The tests read results back from disk through stored(), so they see what another process would
 * find and not what the object remembers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "image/image_file_loading.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/live/live_pin_record.hpp"
#include "pin_window/live_source_fixture.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin_window {
namespace {

using testing::FakeWindows;

image::BgraImage frozen_image() {
    image::BgraImage frozen;
    frozen.width = 3;
    frozen.height = 2;
    // No two of the six pixels are alike, so swapped rows or colour bytes would fail the
    // comparison.
    frozen.pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
    return frozen;
}

struct StoredPin {
    pin::PinRecord record;
    image::BgraImage image;
};

// Opens the workspace afresh on each call. The record is copied into the result because the
// workspace it was found in ends with this function. The checks are EXPECT_ since ASSERT_ can't be
// used where a value is returned.
StoredPin stored(const std::filesystem::path& root, const std::string& id) {
    auto workspace = pin::open_and_load_pin_workspace(root);
    EXPECT_TRUE(workspace);
    const pin::PinRecord* record = pin::find_pin_record(*workspace, id);
    EXPECT_NE(record, nullptr);
    EXPECT_TRUE(record->image_file);
    auto path = pin::workspace_asset_path(root, *record->image_file);
    EXPECT_TRUE(path);
    auto image = image::load_image_file(*path);
    EXPECT_TRUE(image);
    return {*record, std::move(*image)};
}

class LivePinRecordTest : public ::testing::Test {
protected:
    brivanta::testing::TempDataDir data;
    // Built from data, so it must stay declared after it: members are initialised in declaration
    // order.
    std::filesystem::path root = pin::pin_workspace_root(data.path());
    // The 3 × 2 frozen image at zoom 2.
    const DesktopRect display{130, 90, 6, 4};

    std::unique_ptr<WorkspaceLivePinRecord> registered() {
        auto record = WorkspaceLivePinRecord::register_live(root, 2.0f, display, frozen_image());
        EXPECT_TRUE(record) << record.error().message().zh;
        return std::move(*record);
    }
};

TEST_F(LivePinRecordTest, RegistersWithTheFrozenImageAndSavesWhereThePinIs) {
    auto record = registered();
    StoredPin pin = stored(root, record->record_id());
    EXPECT_EQ(pin.record.status, pin::kPinStatusActive);
    EXPECT_EQ(pin.image.pixels, frozen_image().pixels);
    EXPECT_EQ(pin.record.placement, (pin::WirePlacement{130, 90, 6, 4}));
    EXPECT_FALSE(pin.record.state.show_drop_shadow);

    // The flags written by the first save must outlive the second, which writes other fields. The
    // placement fits the zoom: 3 × 1.5 = 4.5 is rounded to 5, and 2 × 1.5 = 3. A negative x is a
    // valid place, as on a monitor left of the origin.
    ASSERT_TRUE(record->save_interactive(true, true));
    ASSERT_TRUE(record->save_window(1.5f, 200, {-40, 12, 5, 3}));
    pin = stored(root, record->record_id());
    EXPECT_EQ(pin.record.placement, (pin::WirePlacement{-40, 12, 5, 3}));
    EXPECT_FLOAT_EQ(pin.record.state.zoom, 1.5f);
    EXPECT_EQ(pin.record.state.opacity, 200);
    EXPECT_TRUE(pin.record.state.locked);
    EXPECT_TRUE(pin.record.click_through);
}

TEST_F(LivePinRecordTest, APinThatEndsRightAfterRegisteringIsRestoredWithItsFrozenImage) {
    // Nothing after the registration: the lease ends as it does when the process is killed.
    auto record = WorkspaceLivePinRecord::register_live(root, 2.0f, display, frozen_image());
    ASSERT_TRUE(record) << record.error().message().zh;
    // The arrow in the next statement goes through the unique_ptr to the record's own release(),
    // which ends the lease; the object itself stays alive.
    const std::string id = (*record)->record_id();
    (*record)->release();

    auto restorable = pin::list_startup_restore_pins(root);
    ASSERT_TRUE(restorable) << restorable.error().message().zh;
    // The record is active and has its picture from registration on, so the next start can offer
    // it without a further save.
    ASSERT_EQ(restorable->size(), 1U);
    EXPECT_EQ(restorable->front().id, id);
    EXPECT_EQ(stored(root, id).image.pixels, frozen_image().pixels);
}

TEST_F(LivePinRecordTest, TheFinalFrameOrTheFrozenImageBecomesTheRecordsImage) {
    struct Case {
        LiveSourceStatus status;
        bool close_record;
        bool live;
        const char* record_status;
    };
    const Case cases[] = {
        {LiveSourceStatus::visible, false, true, "active"},
        {LiveSourceStatus::minimized, true, false, "closed"},
    };
    for (const Case& c : cases) {
        // The second round adds a second record to the same workspace, which is why lookups go by
        // id.
        auto record = registered();
        FakeWindows windows;
        LiveSourceState state = testing::visible_source();
        state.status = c.status;
        windows.states = {state};
        const auto frozen = std::make_shared<const image::BgraImage>(frozen_image());
        std::ostringstream errors;
        // The 3 × 2 region at zoom 3 gives the 9 × 6 placement.
        const LivePinFinish finish{3.0f, 180, false, {5, 6, 9, 6}, c.close_record};
        auto frame = finish_live_pin_snapshot(windows, {}, {30, 10, 3, 2}, frozen, root, record->record_id(), finish,
                                              errors);
        ASSERT_TRUE(frame) << frame.error().message().zh;
        EXPECT_EQ(frame->live, c.live);

        const StoredPin pin = stored(root, record->record_id());
        EXPECT_EQ(pin.record.status, c.record_status);
        EXPECT_EQ(pin.record.placement, (pin::WirePlacement{5, 6, 9, 6}));
        EXPECT_FLOAT_EQ(pin.record.state.zoom, 3.0f);
        ASSERT_EQ(pin.image.width, 3u);
        ASSERT_EQ(pin.image.height, 2u);
        if (c.live) {
            // The fake source's pixel (x, y) is (x, y, 7): the region at (30, 10) of the window
            // (client origin = frame bounds origin).
            EXPECT_EQ(pin.image.pixels[0], 30);
            EXPECT_EQ(pin.image.pixels[1], 10);
            // Row 1, column 2 of an image 3 wide, so source pixel (30 + 2, 10 + 1).
            EXPECT_EQ(pin.image.pixels[(1 * 3 + 2) * 4 + 0], 32);
            EXPECT_EQ(pin.image.pixels[(1 * 3 + 2) * 4 + 1], 11);
        } else {
            EXPECT_EQ(pin.image.pixels, frozen_image().pixels);
            EXPECT_NE(errors.str().find("源窗口当前不可采集"), std::string::npos);
        }
    }
}

TEST_F(LivePinRecordTest, HandOverHidesTheLiveWindowThenOpensTheRecordWithoutTheLease) {
    auto record = registered();
    const std::string id = record->record_id();
    std::vector<std::string> steps;
    // Both callbacks append to steps, so the final comparison checks their order as well as the id
    // passed to the opener.
    auto result = replace_live_pin_with_static_pin(
        *record, [&] { steps.push_back("hide"); },
        [&](std::string_view opened) -> core::Result<void> {
            steps.push_back("open " + std::string(opened));
            // The static window can take the record: the live pin's lease has ended.
            BRIVANTA_TRY(pin::ClaimedPin claimed, pin::claim_pin_record(root, opened));
            // The claim was made just to show that it succeeds, so the lease is given back at
            // once.
            pin::release_pin_lease(std::move(claimed.lease));
            return core::ok();
        });
    ASSERT_TRUE(result) << result.error().message().zh;
    EXPECT_EQ(steps, (std::vector<std::string>{"hide", "open " + id}));
    EXPECT_FALSE(record->leased());
}

TEST_F(LivePinRecordTest, HandOverOfADeletedRecordFailsAndOpensNothing) {
    auto record = registered();
    // Deleted while the live pin still holds the lease. Both callbacks set the same flag, so the
    // test also fails if the window is hidden before the record is found missing: the live pin has
    // to stay up when nothing can replace it.
    ASSERT_TRUE(pin::delete_pin_record(root, record->record_id(), pin::DeleteBy::own_window));
    bool touched = false;
    auto result = replace_live_pin_with_static_pin(
        *record, [&] { touched = true; },
        [&](std::string_view) -> core::Result<void> {
            touched = true;
            return core::ok();
        });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message().zh, "窗口贴图记录丢失");
    EXPECT_FALSE(touched);
}

}  // namespace
}  // namespace brivanta::pin_window
