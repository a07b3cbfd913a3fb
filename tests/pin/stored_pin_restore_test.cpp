/*
 * Turns a stored pin record and its image into a restore value and checks both the accepted fields
 * and the exact refusal texts. The rectangle and zoom checks are first tried alone, then their
 * messages are expected again through prepare_stored_pin_restore. turned_screenshot_record
 * supplies a record whose parts agree with each other and with a 6 × 4 image; the refusal table
 * breaks one part at a time, so each message can be traced to one change. A text pin follows its
 * own rules: its image must have the document's size and its state may carry a zoom but no image
 * adjustments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pin/content/stored_pin_restore.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

// Folds a result into one string, so a table needs a single column for both "ok" and the expected
// message.
std::string error_text(const auto& result) { return result ? "ok" : result.error().message().zh; }

// Four bytes per pixel, each i * 7 cut to 8 bits. As 7 is odd the pattern repeats only after 256
// bytes, so shifted or swapped pixels show up in a comparison.
image::BgraImage numbered(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t i = 0; i < width * height * 4; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 7));
    return image;
}

TEST(StoredPinRestore, ClientRectAndZoomLimits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::string_view kRect = "贴图恢复客户区矩形为空、越界或溢出";
    // Each side runs from 1 to 16384 and a negative origin is fine. The far edge may reach the
    // 32-bit maximum but not pass it: kMax - 10 + 10 fits, kMax - 10 + 11 doesn't, in x as in y.
    const struct {
        WirePlacement rect;
        std::string_view want;
    } rects[] = {
        {{-5, -7, 16384, 1}, "ok"},
        {{0, 0, 16385, 1}, kRect},
        {{0, 0, 1, 16385}, kRect},
        {{0, 0, 0, 10}, kRect},
        {{kMax - 10, 0, 10, 1}, "ok"},
        {{kMax - 10, 0, 11, 1}, kRect},
        {{0, kMax - 10, 1, 11}, kRect},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(error_text(validate_restore_client_rect(c.rect)), c.want) << c.rect.x << "," << c.rect.width;
    }
    // Zoom must be above 0 and at most 8. NaN needs its own case because it compares false with
    // both ends, so a test for "too low or too high" would let it through.
    const struct {
        float zoom;
        bool ok;
    } zooms[] = {{8.0f, true}, {0.0001f, true}, {8.5f, false}, {0.0f, false}, {std::nanf(""), false},
                 {std::numeric_limits<float>::infinity(), false}};
    for (const auto& c : zooms) {
        EXPECT_EQ(error_text(check_restore_zoom(c.zoom)), c.ok ? "ok" : "贴图关闭恢复倍率无效") << c.zoom;
    }
}

// A screenshot pin of a 6 × 4 original turned once: its canvas is 4 × 6 and its history says so.
PinRecord turned_screenshot_record() {
    PinRecord record;
    record.placement = {.x = -40, .y = 12, .width = 300, .height = 200};
    record.window_sizing = WindowSizing::exact_capture;
    record.state.turns = 1;
    record.state.zoom = 2.0f;
    record.raster_document = WireRasterDocument{};
    // The document has the size after the turn, as do history.width and history.height; the
    // claimed image has the original 6 × 4.
    record.raster_document->width = 4;
    record.raster_document->height = 6;
    WireProcessingHistory history;
    history.original_width = 6;
    history.original_height = 4;
    history.width = 4;
    history.height = 6;
    // Repeats state.turns, since the history's current adjustments are held against the record's
    // state.
    history.current.turns = 1;
    // Two undo steps and one redo step, with different contents, so a lost step or swapped stacks
    // would be noticed.
    history.history = WireProcessingStacks{.undo = {{}, {.brightness = 20}}, .redo = {{.turns = 1, .invert = true}}};
    record.processing_history = history;
    return record;
}

TEST(StoredPinRestore, ARasterPinTakesTheClaimedImageWithItsHistoryAndPlace) {
    const PinRecord record = turned_screenshot_record();
    const image::BgraImage base = numbered(6, 4);
    auto restore = prepare_stored_pin_restore(base, record, nullptr);
    ASSERT_TRUE(restore) << error_text(restore);
    EXPECT_EQ(restore->kind, StoredPinRestore::Kind::raster);
    ASSERT_TRUE(restore->image);
    // The pixels come back unturned; the quarter turn travels only in the adjustments below.
    EXPECT_EQ(restore->image->pixels, base.pixels);
    EXPECT_EQ(restore->adjustments, (WireAdjustments{.turns = 1}));
    EXPECT_EQ(restore->processing_stacks, *record.processing_history->history);
    EXPECT_EQ(restore->raster_document, record.raster_document);
    EXPECT_EQ(restore->window, record.placement);
    EXPECT_EQ(restore->zoom, 2.0f);
    EXPECT_EQ(restore->sizing, WindowSizing::exact_capture);

    // A plain image pin keeps no history: nothing to install.
    PinRecord plain;
    plain.state.grayscale = true;
    auto image_pin = prepare_stored_pin_restore(numbered(3, 5), plain, nullptr);
    ASSERT_TRUE(image_pin);
    EXPECT_TRUE(image_pin->processing_stacks.undo.empty() && image_pin->processing_stacks.redo.empty());
    EXPECT_TRUE(image_pin->adjustments.grayscale);
}

TEST(StoredPinRestore, ARasterPinWhosePartsDisagreeIsRefused) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. In the "too many
        // steps" case the 64 undo steps join the one redo step already there, which makes 65.
        void (*change)(PinRecord&);
        std::string_view want;
    } cases[] = {
        {"history of another original", [](PinRecord& r) { r.processing_history->original_width = 7; },
         "贴图处理历史的版本或源图尺寸与宿主不一致"},
        {"history of other adjustments", [](PinRecord& r) { r.state.brightness = 5; },
         "贴图处理历史的当前参数或处理后尺寸与宿主不一致"},
        {"too many steps",
         [](PinRecord& r) { r.processing_history->history->undo.resize(64); },
         "贴图处理历史的版本或两栈总步数无效"},
        {"history without document", [](PinRecord& r) { r.raster_document.reset(); }, "处理历史缺少图片文档"},
        {"zoom beyond 8", [](PinRecord& r) { r.state.zoom = 8.5f; }, "贴图关闭恢复倍率无效"},
        {"window too wide", [](PinRecord& r) { r.placement.width = 20000; }, "贴图恢复客户区矩形为空、越界或溢出"},
    };
    for (const auto& c : cases) {
        // Built afresh for each case, so one change never carries over into the next.
        PinRecord record = turned_screenshot_record();
        c.change(record);
        EXPECT_EQ(error_text(prepare_stored_pin_restore(numbered(6, 4), record, nullptr)), c.want) << c.name;
    }
}

TEST(StoredPinRestore, ATextPinNeedsItsImagesSizeAndNoAdjustments) {
    PinRecord record;
    record.placement = testing::placement_at(3);
    // The upper end of the zoom range, which a text pin must accept as well.
    record.state.zoom = 8.0f;
    record.text_document = WireTextDocument{};
    record.text_document->width = 40;
    record.text_document->height = 30;
    record.text_document->history = WireTextHistory{};
    auto restore = prepare_stored_pin_restore(numbered(40, 30), record, nullptr);
    ASSERT_TRUE(restore) << error_text(restore);
    EXPECT_EQ(restore->kind, StoredPinRestore::Kind::text);
    EXPECT_EQ(restore->text_document, record.text_document);
    EXPECT_EQ(restore->adjustments, WireAdjustments{});

    auto other_size = prepare_stored_pin_restore(numbered(41, 30), record, nullptr);
    ASSERT_FALSE(other_size);
    EXPECT_EQ(other_size.error().message().zh, "文字贴图恢复数据与图片尺寸不一致");
    EXPECT_EQ(other_size.error().message().en, "Text pin restore data doesn't match the image size");

    PinRecord grey = record;
    grey.state.grayscale = true;
    EXPECT_EQ(error_text(prepare_stored_pin_restore(numbered(40, 30), grey, nullptr)), "文字文档恢复不支持图像处理参数");
    // Copied from the accepted record and not from grey, so the zoom is the only thing left to
    // refuse.
    PinRecord zoomed = record;
    zoomed.state.zoom = 8.5f;
    EXPECT_EQ(error_text(prepare_stored_pin_restore(numbered(40, 30), zoomed, nullptr)), "贴图关闭恢复倍率无效");
}

}  // namespace
}  // namespace brivanta::pin
