#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "annotation/hybrid_text.hpp"
#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "detection/region_text.hpp"
#include "detection/selection_assist.hpp"
#include "image/bgra_image.hpp"

// The background part of the capture window's text capture (R): the text of an area, preferring
// what the applications themselves report (a control's current value, then the visible text lines
// of the windows in the area) over recognising the frozen pixels, labelled by where it came from.
namespace brivanta::detection {

struct TextCaptureJob {
    std::vector<WindowTarget> windows;  // empty when the capture is not of a live desktop
    image::BgraImage image;             // the frozen image cropped to the area
    core::DesktopRect desktop;
    core::Rect<std::int32_t> area;      // canvas pixels
    core::CancelToken cancel;
    bool recognition_deferred = false;  // the capture window recognises pixels itself
};

// Where the job gets its texts; the defaults read the applications through AT-SPI, and the
// recogniser is the capture window's OCR engine with its profile (boxes relative to the crop).
struct TextCaptureSources {
    std::function<core::Result<std::optional<std::string>>(const core::DesktopRect&, std::span<const WindowTarget>,
                                                           const core::Rect<std::int32_t>&)>
        control_value;
    std::function<core::Result<std::vector<RegionTextBlock>>(const core::DesktopRect&, std::span<const WindowTarget>,
                                                             const core::Rect<std::int32_t>&)>
        region_text;
    std::function<core::Result<annotation::RecognisedText>(const image::BgraImage&, const core::CancelToken&)> recognise;
};

// The application readers over AT-SPI with the given recogniser.
TextCaptureSources accessibility_text_sources(
    std::function<core::Result<annotation::RecognisedText>(const image::BgraImage&, const core::CancelToken&)>
        recognise);

struct TextCaptureCancelled {};
struct TextCaptureFailed {
    core::BilingualText text;
};
struct TextCaptureNoText {};
struct TextCaptureText {
    std::string text;
    core::BilingualText label;
};
using TextCaptureOutcome = std::variant<TextCaptureCancelled, TextCaptureFailed, TextCaptureNoText, TextCaptureText>;

TextCaptureOutcome run_text_capture_job(const TextCaptureJob& job, const TextCaptureSources& sources);

}  // namespace brivanta::detection
