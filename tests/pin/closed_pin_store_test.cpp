/*
 * Tests the records that let a closed pin be restored later. Saving writes files that share a
 * stem, among them the .ini state, the .json metadata and the .png image, and trims old records
 * afterwards. Taking returns the newest usable record with a lease, which is either consumed,
 * removing the record from later takes, or dropped, which leaves it available. While a lease is
 * held, in this process or another, the record is skipped by other takes and survives trimming and
 * clearing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "pin/closed_pins/closed_pin_state.hpp"
#include "pin/closed_pins/closed_pin_store.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::fork_child;
using testing::wait_child;

// Owns a temporary data directory for one test. The closed pin folder inside it is only named
// here, not created, which lets a test check that nothing was written.
struct ClosedPinFixture {
    brivanta::testing::TempDataDir data;
    std::filesystem::path folder = closed_pin_folder(data.path());

    // A raster pin whose image is `width` x 6 with one shade, so restores can be told apart.
    core::Result<void> save(std::uint8_t shade, std::uint32_t width = 5) const {
        ClosedRasterPin pin{.image = testing::solid_image(width, 6, shade),
                            .state = {},
                            .client = {.x = 10, .y = -20, .width = 100, .height = 80},
                            .exact_capture = false,
                            .document = {}};
        // The document has to match the image size at zero turns, otherwise the save is refused.
        pin.document.width = width;
        pin.document.height = 6;
        return save_closed_raster_pin(folder, ClosedPinSaving::on, pin);
    }

    // The folder must exist, so call this after a successful save; directory_iterator throws
    // otherwise.
    std::vector<std::filesystem::path> state_files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".ini") files.push_back(entry.path());
        // Descending order puts the newest record at the front, provided that file names sort in
        // the order of saving. The damage and trimming tests rely on that.
        std::ranges::sort(files, std::greater<>());
        return files;
    }
};

void overwrite(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(ClosedPinState, RoundTripsAndReadsLeniently) {
    ClosedPinState state{.state = {}, .x = -3, .y = 7};
    state.state.zoom = 0.75f;
    // Small enough that a formatter could switch to an exponent; the text must still read 0.0001.
    state.state.normal_zoom = 0.0001f;
    state.state.turns = 3;
    state.state.brightness = -100;
    const std::string text = format_closed_pin_state(state);
    EXPECT_NE(text.find("zoom=0.75\n"), std::string::npos);
    EXPECT_NE(text.find("normalZoom=0.0001\n"), std::string::npos);
    EXPECT_EQ(parse_closed_pin_state(text).value(), state);

    std::string lenient = text;
    // The replaced length has to equal the searched text. The search cannot hit normalZoom, which
    // has a capital Z.
    lenient.replace(lenient.find("zoom=0.75"), 9, "zoom=8.5");
    lenient.replace(lenient.find("opacity=255"), 11, "opacity=20");
    lenient.replace(lenient.find("showDropShadow=true\n"), 20, "");
    const auto read = parse_closed_pin_state(lenient);
    ASSERT_TRUE(read);
    // Out-of-range numbers are pulled to the nearest limit, 8.5 to 8 and 20 to 26, and the missing
    // shadow line reads as true.
    EXPECT_EQ(read->state.zoom, 8.0f);
    EXPECT_EQ(read->state.opacity, 26);
    EXPECT_TRUE(read->state.show_drop_shadow);

    std::string capital = text;
    // Leniency ends at malformed values: a boolean with a capital letter fails the whole record.
    capital.replace(capital.find("locked=false"), 12, "locked=False");
    EXPECT_FALSE(parse_closed_pin_state(capital));
    EXPECT_EQ(parse_closed_pin_state("consumed=1").error().message().zh, "贴图记录字段缺失");
}

TEST(ClosedPinState, TheStrictAdjustmentCheckRefusesWhatReadingClamped) {
    ClosedPinState state{.state = {}, .x = 0, .y = 0};
    std::string text = format_closed_pin_state(state);
    // Five turns read back as 1, the remainder after a full circle of four. The strict check looks
    // at the original text, so it still sees the 5 and refuses it.
    text.replace(text.find("turns=0"), 7, "turns=5");
    const auto read = parse_closed_pin_state(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state.turns, 1);
    EXPECT_EQ(check_original_adjustment_lines(text, read->state).error().message().zh,
              "图像处理历史的原始参数越界或与当前状态不一致");
    // The text now holds turns twice, and the repetition is reported rather than the bad first
    // value.
    EXPECT_EQ(check_original_adjustment_lines(text + "turns=1\n", read->state).error().message().zh,
              "图像处理历史的原始参数字段重复");
}

TEST(ClosedPinStore, SavesTakesAndConsumesNewestFirst) {
    ClosedPinFixture fixture;
    ASSERT_TRUE(fixture.save(10));
    ASSERT_TRUE(fixture.save(20));
    {
        auto newest = take_newest_closed_pin(fixture.folder);
        ASSERT_TRUE(newest) << newest.error().message().zh;
        // The shade tells the records apart: 20 was saved last and must come first.
        EXPECT_EQ(newest->image.pixels.at(0), 20);
        EXPECT_EQ(newest->state.x, 10);
        EXPECT_EQ(newest->state.y, -20);
        ASSERT_TRUE(newest->window);
        EXPECT_EQ(newest->window->width, 100U);
        ASSERT_TRUE(consume_restore_lease(std::move(newest->lease)));
    }
    auto older = take_newest_closed_pin(fixture.folder);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->image.pixels.at(0), 10);
    // Dropping the lease keeps the record for a later attempt.
    { const RestoreLease dropped = std::move(older->lease); }
    // The temporary result dies at the end of this statement and its lease with it, so the record
    // stays in the folder for the count below.
    EXPECT_EQ(take_newest_closed_pin(fixture.folder)->image.pixels.at(0), 10);
    EXPECT_EQ(fixture.state_files().size(), 1U);
}

TEST(ClosedPinStore, SavingOffWritesNothingAndBadStatesAreRefused) {
    ClosedPinFixture fixture;
    ClosedRasterPin pin{.image = testing::solid_image(5, 6, 1), .state = {}, .client = {0, 0, 10, 10}, .document = {}};
    pin.document.width = 5;
    pin.document.height = 6;
    ASSERT_TRUE(save_closed_raster_pin(fixture.folder, ClosedPinSaving::off, pin));
    EXPECT_FALSE(std::filesystem::exists(fixture.folder));
    // Reading would clamp 8.5 to 8, but saving refuses it.
    pin.state.zoom = 8.5f;
    EXPECT_EQ(save_closed_raster_pin(fixture.folder, ClosedPinSaving::on, pin).error().message().zh,
              "贴图恢复图像处理或窗口状态无效");
    pin.state.zoom = 1;
    pin.state.turns = 1;  // the document must then be 6 x 5
    EXPECT_EQ(save_closed_raster_pin(fixture.folder, ClosedPinSaving::on, pin).error().message().zh,
              "贴图恢复原图与处理参数、文档尺寸不匹配");
    // Both refusals come before the folder is created.
    EXPECT_FALSE(std::filesystem::exists(fixture.folder));
}

TEST(ClosedPinStore, DamagedNewerRecordsNoLongerHideOlderOnes) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*damage)(const std::filesystem::path& ini);
    };
    const Case cases[] = {
        {"state emptied by a crash", [](const std::filesystem::path& ini) { overwrite(ini, ""); }},
        {"torn state", [](const std::filesystem::path& ini) { overwrite(ini, "version=1\nx=3\n"); }},
        {"bad metadata",
         [](const std::filesystem::path& ini) {
             // replace_extension edits the path in place, so it works on a copy.
             auto json = ini;
             overwrite(json.replace_extension(".json"), "{\"version\":1,");
         }},
        {"oversized state", [](const std::filesystem::path& ini) { overwrite(ini, std::string(70'000, 'x')); }},
        {"consumed marker", [](const std::filesystem::path& ini) { overwrite(ini, "consumed=1\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that one kind of damage cannot affect the next.
        ClosedPinFixture fixture;
        ASSERT_TRUE(fixture.save(10));
        ASSERT_TRUE(fixture.save(20));
        const auto newest = fixture.state_files().front();
        c.damage(newest);
        auto taken = take_newest_closed_pin(fixture.folder);
        ASSERT_TRUE(taken) << taken.error().message().zh;
        // Shade 10 is the older record: the search went on past the damaged one.
        EXPECT_EQ(taken->image.pixels.at(0), 10);
        EXPECT_TRUE(std::filesystem::exists(newest));  // kept for a look or for trimming
    }
}

TEST(ClosedPinStore, ARecordHeldByAnotherProcessIsSkippedAndKept) {
    ClosedPinFixture fixture;
    ASSERT_TRUE(fixture.save(10));
    ASSERT_TRUE(fixture.save(20));
    testing::ReadySignal ready;
    testing::ReadySignal finish;
    // The child keeps its result, and so the lease, alive across finish.wait(). The parent
    // therefore does all its checks while the newest record is held.
    const pid_t child = fork_child([&] {
        auto taken = take_newest_closed_pin(fixture.folder);
        ready.notify();
        finish.wait();
        return taken && taken->image.pixels.at(0) == 20 ? 0 : 1;
    });
    // Without this wait the parent could take the newest record first.
    ready.wait();
    auto taken = take_newest_closed_pin(fixture.folder);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->image.pixels.at(0), 10);
    // Neither trimming nor clearing removes a held record.
    ASSERT_TRUE(trim_closed_pin_records(fixture.folder, std::chrono::system_clock::now() + std::chrono::days(30)));
    EXPECT_EQ(fixture.state_files().size(), 2U);  // both held: this process and the child
    // Clearing reports failure when held records remain.
    EXPECT_FALSE(clear_closed_pin_records(fixture.folder));
    // Must come before wait_child, since the child does not return until it is told to.
    finish.notify();
    EXPECT_EQ(wait_child(child), 0);
}

TEST(ClosedPinStore, TrimmingKeepsTwentyAndDeletesOnlyWhenTheImageIsGone) {
    ClosedPinFixture fixture;
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(fixture.save(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(fixture.state_files().size(), 20U);  // every save trims

    // An image deleted by hand takes its record with it.
    const auto newest = fixture.state_files().front();
    // Image and state differ only in their extension.
    auto png = newest;
    png.replace_extension(".png");
    std::filesystem::remove(png);
    ASSERT_TRUE(trim_closed_pin_records(fixture.folder));
    EXPECT_FALSE(std::filesystem::exists(newest));
    EXPECT_EQ(fixture.state_files().size(), 19U);

    const auto next = fixture.state_files().front();
    auto loop_png = next;
    loop_png.replace_extension(".png");
    std::filesystem::remove(loop_png);
    // An image that cannot be looked at is not an image that is gone: a link to itself fails
    // with ELOOP, as a passing I/O fault would with EIO.
    std::filesystem::create_symlink(loop_png.filename(), loop_png);
    // Exactly one record has an unreadable image now; the other 18 still have theirs.
    ASSERT_TRUE(trim_closed_pin_records(fixture.folder));
    EXPECT_TRUE(std::filesystem::exists(next));

    // A week and a second later everything has aged out.
    ASSERT_TRUE(trim_closed_pin_records(fixture.folder, std::chrono::system_clock::now() + std::chrono::days(7) +
                                                            std::chrono::seconds(1)));
    EXPECT_EQ(fixture.state_files().size(), 1U);  // only the record whose image could not be read
}

}  // namespace
}  // namespace brivanta::pin
