#include "selftest/lasso_output_check.hpp"

#include <algorithm>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/lasso_mask.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_window/selection_finish.hpp"

namespace brivanta::selftest {
namespace {

constexpr const char* kNotBypassed = "套索草稿或已应用套索未绕过全部外观/扩展边距";

// At least one transparent pixel and one partly covered one: the cut is anti-aliased.
bool cut_with_soft_edge(const image::BgraImage& image) {
    bool clear = false, partial = false;
    for (std::size_t i = 3; i < image.pixels.size() && !(clear && partial); i += 4) {
        clear = clear || image.pixels[i] == 0;
        partial = partial || (image.pixels[i] > 0 && image.pixels[i] < 255);
    }
    return clear && partial;
}

// One pass over the view as it stands: the finished output has the rectangle's size (no margin),
// lies where the rectangle says, the finish the view gives it has no effect, and its cut is soft.
std::optional<std::string> check_pass(capture_view::CaptureView& view, core::Point<std::int32_t> screen_offset) {
    const auto rect = capture_view::capture_output_rect(view);
    if (!rect) return rect.error().message().zh;
    const auto finished = capture_view::finished_capture_output_image(view);
    if (!finished) return finished.error().message().zh;
    const auto& image = finished->image;
    const bool sized = image.width == rect->width && image.height == rect->height;
    // Where a copy of the output goes on the desktop.
    const core::Point<std::int64_t> placed{std::int64_t{view.frozen.desktop_origin().x} + finished->rect.x,
                                           std::int64_t{view.frozen.desktop_origin().y} + finished->rect.y};
    const core::Point<std::int64_t> expected{std::int64_t{rect->x} + screen_offset.x,
                                             std::int64_t{rect->y} + screen_offset.y};
    auto style = capture_window::effective_selection_finish_style(view);
    const bool unfinished = !selection_finish::selection_finish_has_effect(style);
    if (!sized || placed != expected || !unfinished || !cut_with_soft_edge(image)) return kNotBypassed;
    return std::nullopt;
}

void clear_lasso(capture_view::CaptureView& view) {
    view.editing.hold_lasso_outline(std::nullopt);
    if (view.editing.editor().document.crop_mask) view.editing.apply(annotation::document_set_crop_mask, std::nullopt);
}

}  // namespace

std::optional<std::string> check_lasso_output_bypass(capture_view::CaptureView& view, core::PointF origin,
                                                     core::Point<std::int32_t> screen_offset) {
    const std::vector<core::PointF> triangle{{origin.x + 13.25f, origin.y + 17.25f},
                                             {origin.x + 380.75f, origin.y + 39.25f},
                                             {origin.x + 173.25f, origin.y + 260.75f}};
    auto mask = annotation::build_lasso_mask(triangle);
    if (!mask) return "合成套索无效";
    view.editing.hold_lasso_outline(*mask);
    auto failure = check_pass(view, screen_offset);
    if (!failure) {
        view.editing.hold_lasso_outline(std::nullopt);
        view.editing.apply(annotation::document_set_crop_mask, std::move(mask));
        failure = check_pass(view, screen_offset);
    }
    clear_lasso(view);
    return failure;
}

}  // namespace brivanta::selftest
