#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "barcode/barcode_scan.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::barcode {
namespace {

using selftest::blank_image;
using selftest::fill_rect;
using selftest::kBlack;
using selftest::kWhite;

// The bars of `text` in `format`, one entry per module (true dark), from zxing-cpp's writer.
std::vector<bool> bars_of(ZXing::BarcodeFormat format, const std::string& text) {
    const auto matrix = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 1);
    std::vector<bool> bars(static_cast<std::size_t>(matrix.width()));
    for (int x = 0; x < matrix.width(); ++x) bars[static_cast<std::size_t>(x)] = matrix.get(x, 0);
    return bars;
}

struct Placement {
    std::uint32_t x = 0, y = 0;        // top-left of the first module
    std::uint32_t length = 0;          // lines the bars run over
    std::uint32_t module = 2;          // pixels per module
    bool vertical = false;             // bars run across columns: read on columns
    bool mirrored = false;
    selftest::Bgra dark = kBlack;
};

// Draws the bars; returns the offset just past the last module along the reading direction.
std::uint32_t draw_bars(image::BgraImage& image, std::vector<bool> bars, const Placement& at) {
    if (at.mirrored) std::reverse(bars.begin(), bars.end());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (!bars[i]) continue;
        const auto offset = static_cast<std::uint32_t>(i) * at.module;
        if (at.vertical) {
            fill_rect(image, at.x, at.y + offset, at.length, at.module, at.dark);
        } else {
            fill_rect(image, at.x + offset, at.y, at.module, at.length, at.dark);
        }
    }
    return static_cast<std::uint32_t>(bars.size()) * at.module;
}

BarcodeScanRequest request_for(image::BgraImage image, bool inverted = false) {
    BarcodeScanRequest request;
    request.source = std::make_shared<const image::BgraImage>(std::move(image));
    request.formats.fill(true);
    request.inverted = inverted;
    request.progress = std::make_shared<BarcodeScanProgressSlot>();
    return request;
}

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
        ASSERT_EQ(report.results.size(), 1u) << report.message.en;
        const auto& result = report.results[0];
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.format, c.format);
        EXPECT_EQ(result.y1, 29.0);
        EXPECT_EQ(result.y2, 29.0);
        EXPECT_NEAR(result.x1, 37.0, 2.0);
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
        fill_rect(image, 0, 30, 640, 50, kWhite);
        draw_bars(image, code128, {.x = 30, .y = 40, .length = 30});
        draw_bars(image, ean13, {.x = 360, .y = 40, .length = 30});
        const auto report = scan(request_for(image));
        ASSERT_EQ(report.results.size(), 2u) << report.message.en;
        std::vector<std::string> texts{report.results[0].text, report.results[1].text};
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
        EXPECT_EQ(result.x1, 27.0);  // columns 12 … 42
        EXPECT_EQ(result.x2, 27.0);
        EXPECT_LT(result.y1, result.y2);
        EXPECT_NEAR(result.y1, 40.0, 2.0);
    }
    {
        SCOPED_TRACE("light on dark");
        auto image = blank_image(300, 40, kBlack);
        draw_bars(image, code128, {.x = 25, .y = 4, .length = 30, .dark = kWhite});
        EXPECT_TRUE(scan(request_for(image)).results.empty());
        const auto report = scan(request_for(image, true));
        ASSERT_EQ(report.results.size(), 1u);
        EXPECT_EQ(report.results[0].text, "LEFT-1");
    }
}

TEST(ScanBarcodes, TransparentPixelsAreWhite) {
    auto image = blank_image(300, 30, selftest::kClear);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::Code39, "A1"), {.x = 30, .y = 5, .length = 20});
    const auto report = scan(request_for(image));
    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].text, "A1");
}

TEST(ScanBarcodes, ReportsEmptyImagesAndRefusesAScanWithoutFormats) {
    const auto report = scan(request_for(blank_image(1, 1, kWhite)));
    EXPECT_TRUE(report.results.empty());
    EXPECT_EQ(report.stop, BarcodeScanStop::Complete);
    EXPECT_EQ(report.message.en, "No barcodes found in the selected formats");
    EXPECT_EQ(report.message.zh, "未发现所选格式的条码");

    auto request = request_for(blank_image(10, 10, kWhite));
    request.formats.fill(false);
    const auto refused = scan_barcodes(request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Select at least one barcode format");
}

TEST(ScanBarcodes, ReadsOnlyTheChosenFormats) {
    auto image = blank_image(300, 30, kWhite);
    draw_bars(image, bars_of(ZXing::BarcodeFormat::Code128, "ONLY"), {.x = 30, .y = 5, .length = 20});
    auto request = request_for(image);
    request.formats.fill(false);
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
    std::mt19937 random(11);
    for (std::uint32_t y = 12; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (random() % 2) fill_rect(image, x * 8, y, 8, 1, kBlack);
        }
    }
    const auto report = scan(request_for(image));
    EXPECT_EQ(report.stop, BarcodeScanStop::Limited);
    EXPECT_TRUE(report.message.en.starts_with(
        "Decode attempt limit reached; recognized results are kept"))
        << report.message.en;
    EXPECT_EQ(report.counters.attempts, kBarcodeAttemptBudget);
    ASSERT_GE(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].text, "96385074");
}

TEST(BarcodeScratchEstimate, CountsGreyQuarterAndLines) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint64_t> estimate;
    };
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
    EXPECT_LE(*barcode_scratch_estimate(10'000, 10'000), kBarcodeScratchBudget);
}

}  // namespace
}  // namespace brivanta::barcode
