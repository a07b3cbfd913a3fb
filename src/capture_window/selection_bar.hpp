#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "capture_window/finish_rail_host.hpp"
#include "toolbar/capture_action.hpp"
#include "toolbar/popup_placement.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "ui/element.hpp"

// The selection bar beside the capture area: the size chip, the finish looks (five preview
// buttons and the tune button, or one look chip where space is short), refresh and "more".
namespace brivanta::capture_window {

// "W × H" in physical pixels.
std::string selection_size_text(const image::PixelRect& area);
// The size chip's tooltip: size, the position in desktop coordinates and the hint.
std::string selection_size_tooltip(const image::PixelRect& area, core::Point<std::int32_t> desktop_origin);
// " · 导出 W × H" / " · exports W × H" when the finish changes the output size, else empty.
std::string finish_export_suffix(const settings::SelectionFinishStyle& effective, const image::PixelRect& area);

// Where the bar goes for the view's selection, clear of the given bars (logical window pixels);
// none without a usable selection.
std::optional<toolbar::SelectionBarLayout> selection_bar_layout(const capture_view::CaptureView& view,
                                                                const std::vector<core::RectF>& obstacles);

struct SelectionBarEvents {
    std::function<void(toolbar::CaptureAction)> run;
    std::shared_ptr<CaptureFinishRail> rail;
    toolbar::IconSource icons;
    toolbar::SharedCentreRegistry registry;
};

ui::Element render_selection_bar(const capture_view::CaptureView& view, const toolbar::SelectionBarLayout& layout,
                                 const SelectionBarEvents& events);

}  // namespace brivanta::capture_window
