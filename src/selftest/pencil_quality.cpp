/*
 * Runs the pencil smoothing over synthetic strokes and leaves pictures, timings and error figures
 * to judge it by. The main check draws raw against smoothed strokes as SVG and PNG, times one long
 * stroke, then goes on to the detail sheet and the quantisation check; the first step that fails
 * ends the run with its error. Strokes start as plain points, smoothing turns them into a path,
 * and flattening turns that into line segments, which the error measure compares with the known
 * true line. Timings are only reported, while the quantisation errors have limits that can fail
 * the run.
 */
#include "selftest/pencil_quality.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/json/line.hpp"
#include "image/png/save.hpp"
#include "selftest/pencil_strokes.hpp"
#include "selftest/quality_sheet.hpp"
#include "selftest/svg_path_data.hpp"
#include "vector/pencil.hpp"

namespace brivanta::selftest {

namespace {

using annotation::AnnotationObject;
using annotation::AnnotationStyle;
using annotation::Tool;
using core::PointF;

// A relative path, so the files land under the process's current directory.
const std::filesystem::path kFolder = "target/qa/pencil";

// The SVG markup below spells out the raw, pencil and heading colours again as #aeb6c0, #079a76
// and #23364a, so a change here has to be made there too or the two pictures will differ.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRawColour = 0xAEB6C0;
constexpr std::uint32_t kPencilColour = 0x079A76;
constexpr std::uint32_t kLabelColour = 0x25374B;
constexpr std::uint32_t kHeadingColour = 0x23364A;

// The first sampled index of a quantised line and the count measured from it: the ends, where
// the smoothing keeps the raw end points, stay out of the measure.
constexpr std::size_t kFirstMeasured = 8;
// Starting at 8, this covers samples 8 … 311 of the 320 in a pixel line and leaves eight out at
// either end. The check also divides by this count, so a stroke of fewer than 312 samples would
// make the mean error too small.
constexpr std::size_t kMeasured = 304;

// One stroke of the comparison sheet. `offset` moves the samples from their own origin to their
// place on the sheet; `label_at` is the SVG text baseline, from which the PNG label's box is
// worked out.
struct CornerCase {
    const char* label;
    Stroke samples;
    PointF offset;
    PointF label_at;
};

AnnotationObject stroke_object(Tool tool, const Stroke& points, std::uint32_t colour, float width,
                               bool pencil_smooth = true) {
    AnnotationStyle style;
    style.color = colour;
    style.width = width;
    style.pencil_smooth = pencil_smooth;
    return drawn_object(tool, points, style);
}

// A label of the detail sheet: 420 × 40 from its position.
AnnotationObject make_label_object(std::string text, PointF at, float font_size) {
    return text_object(std::move(text), at, {at.x + 420, at.y + 40}, kLabelColour,
                                      font_size);
}

core::Result<void> paint_and_save(std::span<const AnnotationObject> objects, std::uint32_t width,
                                  std::uint32_t height, const char* file) {
    BRIVANTA_TRY(auto painted, paint_objects(
                                   objects, solid_canvas(width, height, kWhite)));
    return image::save_owned_image_to_path(std::move(painted), kFolder / file);
}

// Milliseconds of one smoothing of `samples` followed by flattening its result.
double time_smoothing(const Stroke& samples, std::size_t& spans) {
    // A steady clock is not affected by changes to the system time, which could otherwise give a
    // wrong or negative duration.
    const auto start = std::chrono::steady_clock::now();
    const auto path = vector::smooth_pen_stroke(samples);
    // Flattening is part of what drawing a smoothed stroke costs, so it is inside the measure.
    const auto flattened = vector::flatten_vector_path(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    spans = path.segments.size();
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

} // namespace

core::Result<void> run_pencil_quality_check(core::json::LineSink sink) {
    BRIVANTA_TRY_VOID(create_output_folder(kFolder));

    std::string svg = svg_header(1000, 560, "#ffffff");
    svg += "<g font-family=\"Microsoft YaHei UI, sans-serif\" fill=\"#23364a\">"
           "<text x=\"24\" y=\"32\" font-size=\"20\">Brivanta 保角矢量铅笔</text>"
           "<text x=\"24\" y=\"56\" "
           "font-size=\"14\">灰色：原始样本　绿色：新路径　首尾及明显转角保持原位</text>"
           "</g>\n";

    const CornerCase cases[] = {
        {"直角：保护原始折点", right_angle_stroke(), {35, 95}, {24, 80}},
        {"轻微抖动：有限降噪", jitter_stroke(), {540, 150}, {525, 80}},
        {"尖角：保持准确顶点", sharp_corner_stroke(), {40, 350}, {24, 325}},
        {"圆弧：受限贝塞尔拟合", arc_stroke(), {720, 400}, {525, 325}},
    };
    std::vector<AnnotationObject> objects;
    std::string counts;
    for (const auto& item : cases) {
        // Moved before smoothing, so the raw path, the smoothed path and the PNG objects share
        // sheet coordinates. The right angle's corner, for example, goes from (160, 0) to (195,
        // 95).
        const Stroke points = translate_stroke(item.samples, item.offset);
        const auto smoothed = vector::smooth_pen_stroke(points);
        svg += fmt::format("<text x=\"{}\" y=\"{}\" font-family=\"Microsoft YaHei UI, sans-serif\" "
                           "font-size=\"16\" "
                           "fill=\"#23364a\">{}</text>\n",
                           item.label_at.x, item.label_at.y, item.label);
        svg += "<path fill=\"none\" stroke=\"#aeb6c0\" stroke-width=\"1\" d=\"";
        write_svg_path_data(vector::vector_path_from_points(points), svg);
        svg += "\"/>\n<path fill=\"none\" stroke=\"#079a76\" stroke-width=\"3\" "
               "stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\" d=\"";
        write_svg_path_data(smoothed, svg);
        svg += "\"/>\n";

        // The pen object receives the raw points with its smoothing flag on, not the path computed
        // above, so the PNG exercises the drawing route while the SVG shows the smoother's direct
        // result.
        objects.push_back(stroke_object(Tool::Polyline, points, kRawColour, 1));
        objects.push_back(stroke_object(Tool::Pen, points, kPencilColour, 3));
        const PointF at = item.label_at;
        // SVG places text by its baseline but a text object takes a box, so the box starts 21
        // above the baseline. A label at y = 80 gets a box from 59 to 88.
        objects.push_back(text_object(item.label, {at.x, at.y - 21},
                                                     {at.x + 420, at.y + 8}, kHeadingColour, 16));
        // Builds JSON pairs of sample count and smoothed segment count, the separator going before
        // each pair except the first: the right angle starts the list with 291.
        counts += fmt::format("{}[{}, {}]", counts.empty() ? "" : ", ", item.samples.size(),
                              smoothed.segments.size());
    }
    svg += "</svg>";
    BRIVANTA_TRY_VOID(write_text_file(kFolder / "pencil-quality.svg", svg));
    BRIVANTA_TRY_VOID(paint_and_save(objects, 1000, 560, "pencil-export-quality.png"));

    const Stroke long_wave = sine_stroke();
    std::vector<double> times;
    std::size_t long_spans = 0;
    for (int run = 0; run < 25; ++run)
        times.push_back(time_smoothing(long_wave, long_spans));
    // Sorting makes the fixed indices below meaningful. Of 25 runs, index 12 has twelve on either
    // side and is the median; index 23 is the 24th value, the nearest rank for 95 % (0.95 × 25 =
    // 23.75, rounded up).
    std::ranges::sort(times);

    // `counts` is already JSON text, so it goes in raw with its outer brackets added. The "ok" is
    // constant because an earlier failure has returned before this point.
    const auto report = core::json::JsonLine{}
                            .text("test", "corner_preserving_vector_pencil")
                            .raw("cases_raw_and_spans", "[" + counts + "]")
                            .integer("long_samples", long_wave.size())
                            .integer("long_spans", long_spans)
                            .milliseconds("median_ms", times[12])
                            .milliseconds("p95_ms", times[23])
                            .boolean("ok", true);
    sink(report.str());
    BRIVANTA_TRY_VOID(
        write_text_file(kFolder / "pencil-quality.json", report.object()));

    BRIVANTA_TRY_VOID(render_pencil_detail_sheet());
    return check_pencil_quantization(sink);
}

// Creates the folder itself so that it can also be called without the full check.
core::Result<void> render_pencil_detail_sheet() {
    BRIVANTA_TRY_VOID(create_output_folder(kFolder));
    const std::pair<const char*, Stroke> rows[] = {
        {"1 px 斜线 · 整数像素采样", pixel_slope_stroke()},
        {"1 px 圆弧 · 整数像素采样", pixel_arc_stroke()},
        {"轻微抖动 · 连续矢量路径", jitter_stroke()},
        {"直角与回折 · 保留真实顶点", fold_back_stroke()},
    };
    std::vector<AnnotationObject> objects;
    objects.push_back(make_label_object("原始采样", {24, 12}, 23));
    objects.push_back(make_label_object("优化后的矢量铅笔", {504, 12}, 23));
    // Rows are 180 apart, with labels at y = 72, 252, 432 and 612 and the strokes placed 45 below
    // them.
    for (std::uint32_t row = 0; row < std::size(rows); ++row) {
        const float y = 72.0f + 180.0f * static_cast<float>(row);
        // Both columns use the same pen tool, width and shape; only the smoothing flag and the x
        // position differ, so a visible difference in shape comes from smoothing.
        for (const bool optimised : {false, true}) {
            const float x = optimised ? 504.0f : 24.0f;
            objects.push_back(make_label_object(rows[row].first, {x, y}, 17));
            const Stroke points =
                place_detail_stroke(rows[row].second, row, x + 40, y + 45);
            objects.push_back(
                stroke_object(Tool::Pen, points, kLabelColour, row == 3 ? 3.0f : 1.0f, optimised));
        }
    }
    return paint_and_save(objects, 960, 820, "pencil-detail-quality.png");
}

// Expects samples whose x equals their index and a path that runs from left to right, since a
// segment running backwards can never span an x.
core::Result<QuantizedLineError>
measure_quantized_line(std::span<const PointF> samples,
                       std::span<const vector::LineSegment> path, float slope, float offset) {
    QuantizedLineError error;
    // Dividing a squared vertical error by slope² + 1 gives the squared perpendicular distance,
    // which keeps steep and flat lines comparable. At slope 0.95 a vertical error of 0.5 becomes
    // 0.25 / 1.9025 ≈ 0.131, a distance of about 0.36 px.
    const double normaliser = double{slope} * slope + 1.0;
    for (std::size_t index = kFirstMeasured;
         index < kFirstMeasured + kMeasured && index < samples.size(); ++index) {
        const double x = static_cast<double>(index);
        // The interval is half open, so an x where two segments join belongs to the one that
        // starts there. It also rules out vertical segments, so the division by x1 − x0 below is
        // never by zero.
        const auto spanning =
            std::ranges::find_if(path, [&](const auto& s) { return s.x0 <= x && x < s.x1; });
        if (spanning == path.end()) return core::Error::internal("铅笔路径出现缺口");
        const double truth = double{slope} * x + offset;
        const double fitted = spanning->y0 + (x - spanning->x0) * (spanning->y1 - spanning->y0) /
                                                 (spanning->x1 - spanning->x0);
        error.raw_sum += std::pow(samples[index].y - truth, 2) / normaliser;
        error.fitted_sum += std::pow(fitted - truth, 2) / normaliser;
    }
    return error;
}

// Reaching a limit exactly already fails. The raw rms is not judged, because it describes the
// input and not the smoother.
core::Result<void> judge_quantization(const QuantizationSpectrum& spectrum) {
    if (spectrum.fitted_rms >= 0.105 || spectrum.worst_rms >= 0.18) {
        return core::Error::internal(
            fmt::format("量化降噪回归：rms={}, worst={}", spectrum.fitted_rms, spectrum.worst_rms));
    }
    return core::ok();
}

// Six slopes, two signs and three offsets make 36 lines.
core::Result<void> check_pencil_quantization(core::json::LineSink sink) {
    BRIVANTA_TRY_VOID(create_output_folder(kFolder));
    constexpr float kSlopes[] = {0.08f, 0.18f, 0.27f, 0.37f, 0.68f, 0.95f};
    constexpr float kOffsets[] = {0.0f, 0.3f, 0.7f};
    double raw_sum = 0.0;
    double mean_square_sum = 0.0;
    double worst = 0.0;
    std::size_t lines = 0;
    for (const float magnitude : kSlopes) {
        for (const float sign : {-1.0f, 1.0f}) {
            for (const float offset : kOffsets) {
                const float slope = sign * magnitude;
                const Stroke samples = pixel_line_stroke(slope, offset);
                const auto path =
                    vector::flatten_vector_path(vector::smooth_pen_stroke(samples));
                BRIVANTA_TRY(auto error, measure_quantized_line(samples, path, slope, offset));
                raw_sum += error.raw_sum;
                // Each line's mean square is kept separately so that one bad line shows up in
                // `worst` even when the average over all lines stays low.
                const double mean_square = error.fitted_sum / kMeasured;
                mean_square_sum += mean_square;
                worst = std::max(worst, std::sqrt(mean_square));
                ++lines;
            }
        }
    }
    // The raw sum is pooled over 36 × 304 = 10,944 samples, while the fitted value averages the
    // per-line means. With equal sample counts per line both are the same kind of average, so the
    // two rms values can be compared.
    const QuantizationSpectrum spectrum{std::sqrt(raw_sum / static_cast<double>(lines * kMeasured)),
                                        std::sqrt(mean_square_sum / static_cast<double>(lines)),
                                        worst};
    // Judged before reporting: a regression returns here, and neither the report line nor the JSON
    // file is written.
    BRIVANTA_TRY_VOID(judge_quantization(spectrum));
    const auto report = core::json::JsonLine{}
                            .text("test", "pencil_quantization_spectrum")
                            .integer("cases", lines)
                            .decimal("raw_rms_px", spectrum.raw_rms, 5)
                            .decimal("fitted_rms_px", spectrum.fitted_rms, 5)
                            .decimal("worst_rms_px", spectrum.worst_rms, 5)
                            .boolean("ok", true);
    sink(report.str());
    return write_text_file(kFolder / "pencil-quantization.json", report.object());
}

} // namespace brivanta::selftest
