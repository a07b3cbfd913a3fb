/*
 * Produces the text of a captured area from up to three sources, tried in order of preference. A
 * non-blank control value ends the job at once; otherwise text blocks read from the windows are
 * merged with the text recognised in the image. The sources are passed in as functions, so the job
 * itself has no tie to a particular reader or recogniser. Cancellation is tested again after each
 * source, since a source may return long after the user gave up.
 */
#include "detection/text_capture.hpp"

#include <algorithm>

#include "detection/control_text.hpp"

namespace brivanta::detection {
namespace {

const core::BilingualText kControlLabel{"控件文字（当前值）", "Control text (current value)"};
const core::BilingualText kBothLabel{"控件当前值与冻结画面文字", "Control value and text from the frozen screen"};
const core::BilingualText kImageLabel{"冻结画面文字", "Text from the frozen screen"};

// Covers the space and the ASCII controls from tab to carriage return. An empty string counts as
// blank too, because all_of is true for an empty range.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Negative values become 0 before the cast; otherwise -1 would turn into 4294967295.
annotation::HybridBox unsigned_box(const core::Rect<std::int32_t>& rect) {
    return {static_cast<std::uint32_t>(std::max(rect.x, 0)), static_cast<std::uint32_t>(std::max(rect.y, 0)),
            static_cast<std::uint32_t>(std::max(rect.width, 0)), static_cast<std::uint32_t>(std::max(rect.height, 0))};
}

}  // namespace

TextCaptureSources accessibility_text_sources(
    std::function<core::Result<annotation::RecognisedText>(const image::BgraImage&, const core::CancelToken&)>
        recognise) {
    return {
        [](const core::DesktopRect& desktop, std::span<const WindowTarget> windows,
           const core::Rect<std::int32_t>& area) { return read_selection_control_text(desktop, windows, area); },
        [](const core::DesktopRect& desktop, std::span<const WindowTarget> windows,
           const core::Rect<std::int32_t>& area) { return read_region_text(desktop, windows, area); },
        std::move(recognise)};
}

TextCaptureOutcome run_text_capture_job(const TextCaptureJob& job, const TextCaptureSources& sources) {
    const auto cancelled = [&] { return job.cancel.is_cancelled(); };
    if (cancelled()) return TextCaptureCancelled{};

    // The control's own value, when the area is exactly one control.
    if (auto value = sources.control_value(job.desktop, job.windows, job.area); value && *value && !blank(**value))
        return TextCaptureText{**value, kControlLabel};
    if (cancelled()) return TextCaptureCancelled{};

    std::vector<RegionTextBlock> blocks;
    if (!job.windows.empty()) {
        // A failed read is not an error of the job: blocks stays empty and the image text has to
        // serve alone.
        if (auto read = sources.region_text(job.desktop, job.windows, job.area)) blocks = std::move(*read);
    }
    if (cancelled()) return TextCaptureCancelled{};
    // Deferral ends the job only when no block was found; with blocks present, recognition still
    // runs so that both can be merged.
    if (blocks.empty() && job.recognition_deferred) return TextCaptureNoText{};

    auto recognised = sources.recognise(job.image, job.cancel);
    if (!recognised) {
        // A recogniser stopped by the token reports an error, which must come out as a
        // cancellation and not as a failure message.
        if (core::is_cancelled_error(recognised.error())) return TextCaptureCancelled{};
        return TextCaptureFailed{recognised.error().message()};
    }
    if (cancelled()) return TextCaptureCancelled{};

    std::vector<annotation::ControlText> controls;
    controls.reserve(blocks.size());
    for (auto& block : blocks) controls.push_back({std::move(block.text), unsigned_box(block.rect)});
    auto merged = annotation::build_hybrid_text(unsigned_box(job.area), controls, *recognised);
    // The label follows the lines that survived the merge, not the sources that were asked. With
    // no control lines the image label is used, even if there are no image lines either.
    const auto& label = merged.control_lines == 0 ? kImageLabel : merged.image_lines == 0 ? kControlLabel : kBothLabel;
    if (cancelled()) return TextCaptureCancelled{};
    return TextCaptureText{std::move(merged.text), label};
}

}  // namespace brivanta::detection
