#pragma once

#include <vector>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/executor.hpp"
#include "ui/window.hpp"

// The QR panel as the capture window draws it: a button on each code found in the selection and
// the card of one code, with the timers of the automatic scan and of the hover close. The panel's
// state is the view's; this keeps only the pending timers, which die with the window.
namespace brivanta::capture_window {

class QrPanelView {
public:
    // Starts the scan a new selection is due, and builds the buttons and the card (window
    // points). Both the view and the host outlive the elements.
    std::vector<ui::Element> render(capture_view::CaptureView& view, capture_view::CaptureHost& host, ui::Window& window,
                                    const theme::ThemePalette& palette);

    // Where the card's rows were painted last, by their ids.
    const toolbar::SharedCentreRegistry& registry() const { return registry_; }

private:
    void schedule(int delay_ms, std::function<void()> fn);
    std::vector<ui::Task> timers_;
    toolbar::SharedCentreRegistry registry_ = std::make_shared<toolbar::ElementCentreRegistry>();
};

}  // namespace brivanta::capture_window
