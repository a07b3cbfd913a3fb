/*
 * Draws bars into BGRA images held in memory, scans them for linear barcodes and compares the
 * reports with what was drawn. A test paints its image first, then request_for wraps it in a
 * request with all formats on and a fresh progress slot, and scan runs that request and turns an
 * error into a test failure. Tests that expect a refusal call scan_barcodes directly. The last
 * tests check two helpers next to the scanner: the preview, which is shrunk and flattened onto
 * white, and the estimate of scratch memory.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "barcode/barcode_scan.hpp"
#include "support/barcode_bars.hpp"

namespace brivanta::barcode {
namespace {

using selftest::blank_image;
using testing::bars_of;
using testing::draw_bars;
using selftest::fill_rect;
using selftest::kBlack;
using selftest::kWhite;

// Takes the image by value and moves it behind a shared pointer to const, so a test that passes a
// named image hands over a copy and can build a second request from the same image later.
BarcodeScanRequest request_for(image::BgraImage image, bool inverted = false) {
    BarcodeScanRequest request;
    request.source = std::make_shared<const image::BgraImage>(std::move(image));
    request.formats.fill(true);
    request.inverted = inverted;
    request.progress = std::make_shared<BarcodeScanProgressSlot>();
    return request;
}

// Uses EXPECT, since a gtest ASSERT cannot be used in a function that returns a value. On an error
// the failure is recorded and an empty report comes back, so the caller goes on without reading a
// missing value.
BarcodeScanReport scan(const BarcodeScanRequest& request) {
    auto report = scan_barcodes(request);
    EXPECT_TRUE(report.has_value()) << (report ? "" : report.error().message().en);
    return report ? *report : BarcodeScanReport{};
}

TEST(ScanBarcodes, ReadsEachFormatOnceOnTheMiddleOfItsRows) {
    struct Case {
        ZXing::BarcodeFormat writer;
        std::string text;
        BarcodeFormat format;
    };
    const Case cases[] = {
        {ZXing::BarcodeFormat::Code128, "Lumetra-128/x", BarcodeFormat::Code128},
        {ZXing::BarcodeFormat::Code39, "SHELF-42", BarcodeFormat::Code39},
        {ZXing::BarcodeFormat::EAN13, "4006381333931", BarcodeFormat::Ean13},
        {ZXing::BarcodeFormat::EAN8, "96385074", BarcodeFormat::Ean8},
        {ZXing::BarcodeFormat::UPCE, "01234565", BarcodeFormat::UpcE},
        {ZXing::BarcodeFormat::ITF, "12345678901231", BarcodeFormat::Itf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto image = blank_image(420, 80, kWhite);
        // Bars on rows 10 … 49: the middle row is 10 + 39 / 2 = 29.
        const auto drawn = draw_bars(image, bars_of(c.writer, c.text), {.x = 37, .y = 10, .length = 40});
        const auto report = scan(request_for(image));
        // Asserted, because the next lines index the first result. One result also shows that the
        // 40 rows that all read the same were merged.
        ASSERT_EQ(report.results.size(), 1u) << report.message.en;
        const auto& result = report.results[0];
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.format, c.format);
        // The location is a line along one pixel row, so both ends carry the same whole y and can
        // be compared exactly; only the x ends need a tolerance.
        EXPECT_EQ(result.y1, 29.0);
        EXPECT_EQ(result.y2, 29.0);
        EXPECT_NEAR(result.x1, 37.0, 2.0);
        // The last drawn column is 37 + drawn − 1, because the first of the drawn columns is 37
        // itself.
        EXPECT_NEAR(result.x2, 37.0 + drawn - 1, 4.0);
        EXPECT_EQ(report.stop, BarcodeScanStop::Complete);
        EXPECT_EQ(report.message.en, "Scan complete; location lines are not bounding boxes");
        EXPECT_EQ(report.counters.results, 1u);
    }
}

TEST(ScanBarcodes, PublishesItsFinalCountersToTheProgressSlot) {
    auto image = blank_image(300, 30, kWhite);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::EAN8, "96385074"), {.x = 20, .y = 5, .length = 20});
    const auto request = request_for(image);
    const auto report = scan(request);
    ASSERT_EQ(report.results.size(), 1u);
    // Every row and column was sampled twice: once into grey, once as a line.
    EXPECT_EQ(report.counters.samples, 3u * 300 * 30);
    EXPECT_GT(report.counters.attempts, 0u);
    // The slot is shared with the scan, so its counters are read under its lock. Equality with the
    // report shows that the last values published were the final ones.
    const std::lock_guard guard(request.progress->lock);
    EXPECT_EQ(request.progress->progress, report.counters);
}

TEST(ScanBarcodes, FindsCodesBesideEachOtherMirroredTurnedAndInverted) {
    const auto code128 = bars_of(ZXing::BarcodeFormat::Code128, "LEFT-1");
    const auto ean13 = bars_of(ZXing::BarcodeFormat::EAN13, "5901234123457");

    {
        SCOPED_TRACE("two codes on the same rows, among text");
        auto image = blank_image(640, 120, kWhite);
        selftest::paint_text_lines(image, 7);
        // Clears rows 30 to 79 across the full width, so the bars on rows 40 to 69 have ten white
        // rows above and below and no text beside them.
        fill_rect(image, 0, 30, 640, 50, kWhite);
        draw_bars(image, code128, {.x = 30, .y = 40, .length = 30});
        draw_bars(image, ean13, {.x = 360, .y = 40, .length = 30});
        const auto report = scan(request_for(image));
        ASSERT_EQ(report.results.size(), 2u) << report.message.en;
        std::vector<std::string> texts{report.results[0].text, report.results[1].text};
        // Sorted so that the test does not depend on the order in which the two codes are
        // reported; digits sort before letters, which puts the EAN-13 text first.
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, (std::vector<std::string>{"5901234123457", "LEFT-1"}));
    }
    {
        SCOPED_TRACE("mirrored");
        auto image = blank_image(300, 40, kWhite);
        draw_bars(image, code128, {.x = 25, .y = 4, .length = 30, .mirrored = true});
        const auto report = scan(request_for(image));
        ASSERT_EQ(report.results.size(), 1u);
        EXPECT_EQ(report.results[0].text, "LEFT-1");
        // The line still runs from left to right in the image, although the bars themselves read
        // from right to left.
        EXPECT_LT(report.results[0].x1, report.results[0].x2);
    }
    {
        SCOPED_TRACE("a quarter turn: read on columns");
        auto image = blank_image(60, 300, kWhite);
        draw_bars(image, ean13, {.x = 12, .y = 40, .length = 31, .vertical = true});
        const auto report = scan(request_for(image));
        ASSERT_EQ(report.results.size(), 1u);
        const auto& result = report.results[0];
        EXPECT_EQ(result.text, "5901234123457");
        // The 31 columns from 12 to 42 have their middle at 12 + 30 / 2 = 27. For a turned code x
        // is the fixed coordinate and y runs along the bars' sequence.
        EXPECT_EQ(result.x1, 27.0);  // columns 12 … 42
        EXPECT_EQ(result.x2, 27.0);
        EXPECT_LT(result.y1, result.y2);
        EXPECT_NEAR(result.y1, 40.0, 2.0);
    }
    {
        SCOPED_TRACE("light on dark");
        auto image = blank_image(300, 40, kBlack);
        draw_bars(image, code128, {.x = 25, .y = 4, .length = 30, .dark = kWhite});
        // The same image gives nothing without the inverted flag, which proves that the hit below
        // comes from the flag.
        EXPECT_TRUE(scan(request_for(image)).results.empty());
        const auto report = scan(request_for(image, true));
        ASSERT_EQ(report.results.size(), 1u);
        EXPECT_EQ(report.results[0].text, "LEFT-1");
    }
}

TEST(ScanBarcodes, TransparentPixelsAreWhite) {
    // The bars stand directly on a clear background, so they can be read only if clear pixels
    // count as light.
    auto image = blank_image(300, 30, selftest::kClear);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::Code39, "A1"), {.x = 30, .y = 5, .length = 20});
    const auto report = scan(request_for(image));
    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].text, "A1");
}

TEST(ScanBarcodes, ReportsEmptyImagesAndRefusesAScanWithoutFormats) {
    // An image too small to hold any code is an ordinary complete scan without results, not an
    // error.
    const auto report = scan(request_for(blank_image(1, 1, kWhite)));
    EXPECT_TRUE(report.results.empty());
    EXPECT_EQ(report.stop, BarcodeScanStop::Complete);
    EXPECT_EQ(report.message.en, "No barcodes found in the selected formats");
    EXPECT_EQ(report.message.zh, "未发现所选格式的条码");

    auto request = request_for(blank_image(10, 10, kWhite));
    request.formats.fill(false);
    // Calls scan_barcodes itself, as scan would record the expected error as a test failure.
    const auto refused = scan_barcodes(request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Select at least one barcode format");
}

TEST(ScanBarcodes, ReadsOnlyTheChosenFormats) {
    auto image = blank_image(300, 30, kWhite);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::Code128, "ONLY"), {.x = 30, .y = 5, .length = 20});
    auto request = request_for(image);
    request.formats.fill(false);
    // The format array is indexed by the enum value. EAN-13 alone must miss the Code 128 bars;
    // adding Code 128 to the same request must find them.
    request.formats[static_cast<std::size_t>(BarcodeFormat::Ean13)] = true;
    EXPECT_TRUE(scan(request).results.empty());
    request.formats[static_cast<std::size_t>(BarcodeFormat::Code128)] = true;
    EXPECT_EQ(scan(request).results.size(), 1u);
}

TEST(ScanBarcodes, ACancelledScanKeepsItsReport) {
    auto image = blank_image(300, 30, kWhite);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::Code128, "GONE"), {.x = 30, .y = 5, .length = 20});
    auto request = request_for(image);
    core::CancelSource source;
    // Cancelled before the scan starts. The scan still returns a report, with the stop reason set,
    // whereas barcode_scan_preview answers a cancelled call with an error.
    source.cancel_and_drop();
    request.cancel = source;
    const auto report = scan(request);
    EXPECT_EQ(report.stop, BarcodeScanStop::Cancelled);
    EXPECT_EQ(report.message.en, "Cancelled; recognized results are kept");
    EXPECT_EQ(report.message.zh, "已取消，保留已识别结果");
}

TEST(ScanBarcodes, StopsAtTheAttemptBudgetKeepingWhatItFound) {
    // A code first, then rows of noise that all differ: every row costs reader calls.
    constexpr std::uint32_t kWidth = 48, kHeight = 9000;
    auto image = blank_image(kWidth * 8, kHeight, kWhite);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::EAN8, "96385074"), {.x = 20, .y = 0, .length = 8});
    // A fixed seed gives the same noise on every run, so the result is repeatable.
    std::mt19937 random(11);
    for (std::uint32_t y = 12; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (random() % 2) fill_rect(image, x * 8, y, 8, 1, kBlack);
        }
    }
    const auto report = scan(request_for(image));
    EXPECT_EQ(report.stop, BarcodeScanStop::Limited);
    // Only the start is compared, which leaves room for more text after it.
    EXPECT_TRUE(report.message.en.starts_with(
        "Decode attempt limit reached; recognized results are kept"))
        << report.message.en;
    // Equality, not just an upper bound: the scan uses up the budget exactly and never goes over
    // it.
    EXPECT_EQ(report.counters.attempts, kBarcodeAttemptBudget);
    // At least one, since noise might by chance read as a code. The drawn code comes first because
    // it lies above the noise.
    ASSERT_GE(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].text, "96385074");
}

TEST(BarcodeScanPreview, FitsInto960By520WithoutEnlarging) {
    struct Case {
        std::uint32_t width, height, preview_width, preview_height;
    };
    // The scale is the smaller of 960 / width and 520 / height, and at most 1. For 2000 × 400
    // these are 0.48 and 1.3, so 400 becomes 192; for 5000 × 2 the scale 0.192 would turn the
    // height into 0.384.
    const Case cases[] = {
        {2000, 400, 960, 192},   // the width decides: 0.48
        {300, 1300, 120, 520},   // the height decides: 0.4
        {50, 30, 50, 30},        // already small enough: kept
        {5000, 2, 960, 1},       // a side that would round to 0 stays 1
    };
    for (const auto& c : cases) {
        const auto preview = barcode_scan_preview(blank_image(c.width, c.height, kWhite), {});
        ASSERT_TRUE(preview) << c.width << " × " << c.height;
        EXPECT_EQ(preview->width, c.preview_width) << c.width << " × " << c.height;
        EXPECT_EQ(preview->height, c.preview_height) << c.width << " × " << c.height;
    }
}

TEST(BarcodeScanPreview, IsCompositedOntoWhiteAndStopsWhenCancelled) {
    // B, G, R, A of two pixels, each channel different, one half transparent.
    image::BgraImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {40, 90, 200, 128, 10, 20, 30, 255};
    const auto preview = barcode_scan_preview(image, {});
    ASSERT_TRUE(preview);
    // c × a + 255 × (255 − a), rounded: (40 × 128 + 255 × 127 + 127) / 255 = 147, and so on.
    EXPECT_EQ(preview->pixels, (std::vector<std::uint8_t>{147, 172, 227, 255, 10, 20, 30, 255}));

    core::CancelSource source;
    source.cancel_and_drop();
    const auto cancelled = barcode_scan_preview(image, source);
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(core::is_cancelled_error(cancelled.error()));
}

TEST(BarcodeScratchEstimate, CountsGreyQuarterAndLines) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint64_t> estimate;
    };
    // The terms are the area, a quarter of the area rounded up, 136 for each row and column, and
    // 64 for each pixel of the width, here also the longer side. For 7 × 3 that is 21 + 6 + 1360 +
    // 448 = 1835. With the largest sides the area alone still fits 64 bits, but adding its quarter
    // does not, and no estimate is given.
    const Case cases[] = {
        {1, 1, 1 + 1 + 136 * 2 + 64},
        {10'000, 10'000, 100'000'000 + 25'000'000 + 136 * 20'000 + 64 * 10'000},
        {1920, 1080, 2'073'600 + 518'400 + 136 * 3000 + 64 * 1920},
        {7, 3, 21 + 6 + 136 * 10 + 64 * 7},
        {0xFFFF'FFFF, 0xFFFF'FFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(barcode_scratch_estimate(c.width, c.height), c.estimate);
    }
    // A 10,000 × 10,000 image needs 128,360,000 by this estimate and has to stay within the
    // budget.
    EXPECT_LE(*barcode_scratch_estimate(10'000, 10'000), kBarcodeScratchBudget);
}

}  // namespace
}  // namespace brivanta::barcode
