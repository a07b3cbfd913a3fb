#pragma once

#include <optional>
#include <span>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "core/geometry.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The formula panel as the capture window draws it beside the selection: the title with Retry
// and Close, the Preview and Source tabs, the body (the typeset preview, or the editable source
// with its hint), the copy buttons and the status line. Rebuilt every frame from the view's panel
// state; closed first when the content it was opened for changed, typeset again when the theme
// changed.
namespace brivanta::capture_window {

class FormulaPanelView {
public:
    std::optional<ui::Element> render(capture_view::CaptureView& view, capture_view::CaptureHost& host, ui::Window& window,
                                      const theme::ThemePalette& palette, std::span<const core::RectF> toolbar_rects);
    // Where the panel's buttons were painted last, by their ids.
    const toolbar::SharedCentreRegistry& registry() const { return registry_; }

private:
    toolbar::SharedCentreRegistry registry_ = std::make_shared<toolbar::ElementCentreRegistry>();
};

}  // namespace brivanta::capture_window
