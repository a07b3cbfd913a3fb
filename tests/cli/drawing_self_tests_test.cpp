/*
 * Tests the drawing self-tests on two levels. The earlier tests call the building blocks in
 * process: path data, checkerboard, sample strokes, the quantization measurement with its limits,
 * and the check that recognises the options. The last two run the console program in a temporary
 * folder, one reading back the reports, images and SVG sheets it leaves under target/qa, the other
 * blocking that folder to see a clean failure. The expected numbers are fixed by hand, so a
 * changed stroke, sheet layout or report format has to be changed here too.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/console_process.hpp"
#include "cli/sibling_options.hpp"
#include "selftest/mask_quality.hpp"
#include "selftest/pencil_quality.hpp"
#include "selftest/pencil_strokes.hpp"
#include "selftest/svg_path_data.hpp"
#include "image/image_file_loading.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::cli {
namespace {

using core::PointF;
using testing::run_console;
using vector::LineSegment;
using vector::VectorPath;
using vector::VectorSegment;

// Binary mode keeps the bytes as written. A file that can't be opened gives an empty string, so a
// missing output shows up as a failed text check in the caller.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SvgPathData, JoinsOnlyExactlyConnectedSegments) {
    struct Case {
        const char* name;
        VectorPath path;
        const char* want;
    };
    // Wraps segments into a path whose second member stays empty, so a case differs from the
    // others only in its segments.
    const auto path = [](std::vector<VectorSegment> segments) {
        return VectorPath{std::move(segments), {}};
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"one line", path({VectorSegment::line({0, 0}, {10, 5})}), "M 0.000 0.000 L 10.000 5.000 "},
        {"connected lines share one M",
         path(
             {VectorSegment::line({0, 0}, {10, 5}), VectorSegment::line({10, 5}, {-0.25f, 12.5f})}),
         "M 0.000 0.000 L 10.000 5.000 L -0.250 12.500 "},
        {"a start 0.001 away begins a new run",
         path({VectorSegment::line({0, 0}, {10, 5}), VectorSegment::line({10.001f, 5}, {20, 5})}),
         "M 0.000 0.000 L 10.000 5.000 M 10.001 5.000 L 20.000 5.000 "},
        {"cubic", path({VectorSegment::cubic({1, 2}, {3, 4}, {5, 6}, {7, 8})}),
         "M 1.000 2.000 C 3.000 4.000 5.000 6.000 7.000 8.000 "},
        {"NaN never joins",
         path({VectorSegment::line({0, 0}, {NAN, 1}), VectorSegment::line({NAN, 1}, {2, 2})}),
         "M 0.000 0.000 L nan 1.000 M nan 1.000 L 2.000 2.000 "},
    };
    // Joining depends on exact equality of one segment's end and the next one's start. That is why
    // 10.001 after 10 starts a new M, and why a NaN end does too: NaN is unequal even to itself.
    // Each point leaves a trailing space, which the wanted strings include.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selftest::svg_path_data(c.path), c.want);
    }
}

TEST(CheckerboardPixels, LightTopLeftSquaresOf28Pixels) {
    std::vector<std::uint8_t> all;
    // The numbers are the sheet width, the first pixel and the pixel to stop before, counted row
    // by row. The whole 56 × 56 sheet holds two squares each way, enough to see both greys and
    // both directions of change.
    selftest::checkerboard_pixels(56, 0, 56 * 56, all);
    ASSERT_EQ(all.size(), 56u * 56 * 4);
    // Reads the first of the pixel's four bytes; the check of the first pixel below covers the
    // other three.
    const auto grey = [&](std::uint32_t x, std::uint32_t y) { return all[(y * 56 + x) * 4]; };
    EXPECT_EQ(grey(0, 0), 240);
    EXPECT_EQ(grey(27, 27), 240);
    EXPECT_EQ(grey(28, 0), 208);
    EXPECT_EQ(grey(0, 28), 208);
    EXPECT_EQ(grey(28, 28), 240);
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 4,
                           std::vector<std::uint8_t>{240, 240, 240, 255}.begin()));

    // A range appends just its pixels; with width 28, pixel 28 × 28 is (0, 28).
    std::vector<std::uint8_t> part{1, 2};
    // Pixel 784 is one square down and none across, an odd sum, hence the dark 208. The two bytes
    // already in the vector must survive, so callers can build an image from successive ranges.
    selftest::checkerboard_pixels(28, 28 * 28, 28 * 28 + 1, part);
    EXPECT_EQ(part, (std::vector<std::uint8_t>{1, 2, 208, 208, 208, 255}));
}

TEST(PencilStrokes, ReproduceTheirShapes) {
    const auto right_angle = selftest::right_angle_stroke();
    ASSERT_EQ(right_angle.size(), 291u);
    // The corner belongs to both legs but may appear once only. A repeated corner would put (160,
    // 0) at index 161 as well and shift everything after it.
    EXPECT_EQ(std::ranges::count(right_angle, PointF{160, 0}), 1);
    EXPECT_EQ(right_angle[161], (PointF{160, 1}));
    EXPECT_EQ(selftest::translate_stroke(right_angle, {35, 95})[160], (PointF{195, 95}));

    const auto jitter = selftest::jitter_stroke();
    ASSERT_EQ(jitter.size(), 400u);
    // The sign alternates with the index: even points lie at 0.8, odd ones at -0.8. Index 398
    // shows that the pattern still holds near the end.
    EXPECT_EQ(jitter[0], (PointF{0, 0.8f}));
    EXPECT_EQ(jitter[1].y, -0.8f);
    EXPECT_EQ(jitter[398].y, 0.8f);

    const auto arc = selftest::arc_stroke();
    ASSERT_EQ(arc.size(), 240u);
    EXPECT_NEAR(arc.back().x, -145.0f, 1e-4);
    EXPECT_NEAR(arc.back().y, 0.0f, 1e-4);

    // Whole pixels, halves away from zero: 0.27 · 50 = 13.5 rounds to 14.
    EXPECT_EQ(selftest::pixel_slope_stroke()[50], (PointF{50, 14}));
    // Below zero, halves also go away from it: -0.5 · 3 = -1.5 becomes -2, where rounding upwards
    // would give -1.
    EXPECT_EQ(selftest::pixel_line_stroke(-0.5f, 0.0f)[3], (PointF{3, -2}));
    EXPECT_EQ(selftest::sine_stroke().size(), 6000u);

    const auto fold_back = selftest::fold_back_stroke();
    // The second argument moves the stroke down: with 2 the first point lands 35 lower than with
    // 1, at the same x.
    EXPECT_EQ(selftest::place_detail_stroke(fold_back, 2, 10, 20)[0], (PointF{10, 55}));
    EXPECT_EQ(selftest::place_detail_stroke(fold_back, 1, 10, 20)[0], (PointF{10, 20}));
}

TEST(PencilQuantization, MeasuresAgainstTheTrueLineAndRefusesGaps) {
    // The line y = 0.5 x sampled exactly, and a path along it: no error at all.
    std::vector<PointF> samples;
    for (int x = 0; x < 320; ++x)
        samples.push_back({float(x), 0.5f * float(x)});
    // The segment runs to x = 320, one step beyond the last sample at 319, so no sample is left
    // without cover. Multiples of 0.5 this small are exact in float, which is why the sums can be
    // compared with plain 0.0.
    const LineSegment along[] = {{0, 0, 320, 160}};
    const auto exact = selftest::measure_quantized_line(samples, along, 0.5f, 0.0f);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->raw_sum, 0.0);
    EXPECT_EQ(exact->fitted_sum, 0.0);

    // A path one pixel above the line: each of the 304 measured samples adds 1 / (0.25 + 1).
    const LineSegment above[] = {{0, 1, 320, 161}};
    const auto shifted = selftest::measure_quantized_line(samples, above, 0.5f, 0.0f);
    ASSERT_TRUE(shifted);
    // The sum adds squared perpendicular distances, not vertical ones: one pixel up from a line of
    // slope 0.5 gives 1 / 1.25 = 0.8, and 304 of those make 243.2.
    EXPECT_NEAR(shifted->fitted_sum, 304 / 1.25, 1e-9);

    // A segment that runs backwards leaves the samples it should cover without a segment.
    const LineSegment backwards[] = {{0, 0, 100, 50}, {200, 100, 100, 50}, {200, 100, 320, 160}};
    const auto gap = selftest::measure_quantized_line(samples, backwards, 0.5f, 0.0f);
    ASSERT_FALSE(gap);
    EXPECT_EQ(gap.error().message().zh, "铅笔路径出现缺口");
}

TEST(PencilQuantization, LimitsAreExclusive) {
    struct Case {
        double fitted;
        double worst;
        bool passes;
    };
    // Each refused row breaks one limit alone, so both are tested separately: 0.105 for the fitted
    // value and 0.18 for the worst one. Reaching a limit already fails; the first row stays just
    // under both.
    const Case cases[] = {
        {0.104999, 0.179999, true},
        {0.105, 0.1, false},
        {0.1, 0.18, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fitted);
        // The leading 0.3 is the same in each row, so the verdicts can differ only through the
        // other two values.
        const auto result = selftest::judge_quantization({0.3, c.fitted, c.worst});
        EXPECT_EQ(bool(result), c.passes);
        if (!c.passes) {
            EXPECT_TRUE(result.error().message().zh.starts_with("量化降噪回归：rms="))
                << result.error().message().zh;
        }
    }
}

TEST(IsDrawingSelfTest, TakesOnlyTheSingleOption) {
    using Args = std::vector<std::string>;
    // The list must hold the option and nothing else. An added --help makes it no self-test, and
    // an empty list has to be answered without reading a first element.
    EXPECT_TRUE(is_drawing_self_test(Args{"--pencil-self-test"}));
    EXPECT_TRUE(is_drawing_self_test(Args{"--vector-self-test"}));
    EXPECT_TRUE(is_drawing_self_test(Args{"--mask-self-test"}));
    EXPECT_FALSE(is_drawing_self_test(Args{"--mask-self-test", "--help"}));
    EXPECT_FALSE(is_drawing_self_test(Args{}));
}

// The self-tests as the console runs them: in a folder of their own, through the sibling program.
TEST(DrawingSelfTestsCli, WriteTheirFilesAndReports) {
    // One folder serves all three runs, because the checks after the loop read files that
    // different options wrote. The program starts inside it, so the relative target/qa paths end
    // up there.
    brivanta::testing::TempDataDir dir;
    struct Image {
        const char* file;
        std::uint32_t width;
        std::uint32_t height;
    };
    struct Case {
        const char* option;
        std::vector<std::string> line_starts;
        std::vector<Image> images;
        std::vector<const char*> svgs;
    };
    // Where a line carries measured numbers, only the start before them is given. Lines without
    // such numbers are given whole.
    const Case cases[] = {
        {"--pencil-self-test",
         {"{\"test\":\"corner_preserving_vector_pencil\",\"cases_raw_and_spans\":[[291, ",
          "{\"test\":\"pencil_quantization_spectrum\",\"cases\":36,\"raw_rms_px\":"},
         {{"target/qa/pencil/pencil-export-quality.png", 1000, 560},
          {"target/qa/pencil/pencil-detail-quality.png", 960, 820}},
         {"target/qa/pencil/pencil-quality.svg"}},
        {"--vector-self-test",
         {"{\"test\":\"shared_arrow_polyline_vector_export\",\"cases\":4,\"ok\":true}",
          "{\"test\":\"arrow_six_styles_straight_and_curve_export\",\"cases\":12,\"ok\":true}"},
         {{"target/qa/vector/vector-export-quality.png", 1000, 540},
          {"target/qa/arrow/arrow-styles.png", 1080, 740}},
         {"target/qa/vector/vector-quality.svg", "target/qa/arrow/arrow-styles.svg"}},
        {"--mask-self-test",
         {"{\"test\":\"mask_restoration_and_transparent_png_white_jpeg\",\"width\":670,\"height\":"
          "450,\"ok\":true}"},
         {{"target/qa/mask/before-restore.png", 900, 650},
          {"target/qa/mask/after-restore.png", 900, 650},
          {"target/qa/mask/lasso-alpha.png", 670, 450},
          {"target/qa/mask/lasso-white.jpg", 670, 450}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const auto outcome = run_console(dir.path(), c.option);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        std::vector<std::string> lines;
        // A line counts only once its line feed is found, so a report cut short before it leaves
        // the list too small.
        for (std::size_t at = 0, end; (end = outcome.out.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(outcome.out.substr(at, end - at));
        ASSERT_EQ(lines.size(), c.line_starts.size()) << outcome.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].starts_with(c.line_starts[i])) << lines[i];
            EXPECT_TRUE(lines[i].ends_with("\"ok\":true}")) << lines[i];
        }
        for (const auto& want : c.images) {
            SCOPED_TRACE(want.file);
            // Decoding the file proves more than its existence: a truncated or wrongly encoded
            // image fails here, before its size is compared.
            const auto decoded = image::load_image_file(dir.path() / want.file);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->width, want.width);
            EXPECT_EQ(decoded->height, want.height);
        }
        for (const char* svg : c.svgs) {
            const std::string text = read_file(dir.path() / svg);
            EXPECT_TRUE(text.starts_with("<svg ")) << svg;
            EXPECT_TRUE(text.ends_with("</svg>")) << svg;
            // Some path must have real data beginning with a move; the data of an empty path would
            // be an empty string.
            EXPECT_NE(text.find(" d=\"M "), std::string::npos) << svg;
        }
    }

    // The reports are on disk as printed, without the line feed.
    const std::string quantization =
        read_file(dir.path() / "target/qa/pencil/pencil-quantization.json");
    EXPECT_TRUE(quantization.starts_with("{\"test\":\"pencil_quantization_spectrum\""))
        << quantization;
    EXPECT_TRUE(quantization.ends_with("\"ok\":true}")) << quantization;

    // Vector sheet 1: only the closed curve is filled, half transparent.
    const std::string vector_svg = read_file(dir.path() / "target/qa/vector/vector-quality.svg");
    // With four cases that is 2 + 4 · 2 = 10. The closing tag adds none, since the file ends right
    // after it.
    EXPECT_EQ(std::ranges::count(vector_svg, '\n'),
              10); // svg and rect, then a path and a text per case
    EXPECT_NE(
        vector_svg.find("stroke=\"#8e67d8\" stroke-width=\"4\" fill=\"#8e67d8\" opacity=\"0.55\""),
        std::string::npos);
    std::size_t unfilled = 0;
    // Stepping one past each match is what moves the search on; without it the same match would be
    // found forever. Three unfilled curves and the filled one make up the four cases.
    for (std::size_t at = 0;
         (at = vector_svg.find("fill=\"none\" opacity=\"1\"", at)) != std::string::npos; ++at)
        ++unfilled;
    EXPECT_EQ(unfilled, 3u);

    // The eraser restores the checkerboard only along its band (y 211 … 409 with its width);
    // above and below it, before and after are the same pixels.
    const auto before = image::load_image_file(dir.path() / "target/qa/mask/before-restore.png");
    const auto after = image::load_image_file(dir.path() / "target/qa/mask/after-restore.png");
    ASSERT_TRUE(before && after);
    // Bytes in one row of the 900 pixel wide sheet, at four bytes a pixel. The comparisons cover
    // rows 0 to 199 and 420 to 649, leaving about ten rows of margin on either side of the band.
    const std::size_t row = 900 * 4;
    EXPECT_TRUE(std::equal(before->pixels.begin(), before->pixels.begin() + 200 * row,
                           after->pixels.begin()));
    EXPECT_TRUE(std::equal(before->pixels.begin() + 420 * row, before->pixels.end(),
                           after->pixels.begin() + 420 * row));
    // Without this, an eraser that did nothing would pass both comparisons above.
    EXPECT_NE(before->pixels, after->pixels);

    // The cut-out's bottom-left corner (110, 549) lies outside the lasso: transparent in the PNG,
    // white in the JPEG.
    const auto alpha = image::load_image_file(dir.path() / "target/qa/mask/lasso-alpha.png");
    const auto white = image::load_image_file(dir.path() / "target/qa/mask/lasso-white.jpg");
    ASSERT_TRUE(alpha && white);
    // The cut-out is 450 rows high, so sheet row 549 is its last row, 449, and sheet column 110 is
    // its column 0. The offset is the first byte of that pixel, with alpha three bytes further on.
    const std::size_t corner = std::size_t{449} * 670 * 4;
    EXPECT_EQ(alpha->pixels[corner + 3], 0);
    // The darkest of the three colour bytes is compared, and with some slack, because JPEG is
    // lossy and need not return exactly 255.
    EXPECT_GE(*std::min_element(white->pixels.begin() + corner, white->pixels.begin() + corner + 3),
              250);
}

TEST(DrawingSelfTestsCli, FailWhenTheTargetFolderCannotBeMade) {
    brivanta::testing::TempDataDir dir;
    // A regular file with the folder's name keeps any directory from being made below it. The
    // temporary stream closes at the end of this statement, so the file is in place before the
    // program starts.
    std::ofstream(dir.path() / "target") << "a file where the folder should be";
    for (const char* option : {"--pencil-self-test", "--vector-self-test", "--mask-self-test"}) {
        SCOPED_TRACE(option);
        const auto outcome = run_console(dir.path(), option);
        EXPECT_EQ(outcome.status, 1);
        // Nothing may be reported on standard output when the folder step fails, and the error
        // must be a single line.
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with("Lumetra：创建自检目录 target/qa/")) << outcome.err;
        EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
    }
}

} // namespace
} // namespace brivanta::cli
