#pragma once

#include <memory>
#include <optional>

#include "core/geometry.hpp"
#include "pin_window/pin_host.hpp"
#include "ui/app.hpp"

// The tool picker behind the toolbar's "More drawing tools": every drawing tool in its four
// sections (`pin_tool_picker`) in a window under the toolbar's button. It may be activated, so
// Esc reaches it; choosing an item returns to the pin with that tool.
namespace brivanta::pin_window {

class PinToolPickerWindow {
public:
    PinToolPickerWindow(ui::App& app, PinHost& host);
    ~PinToolPickerWindow();
    PinToolPickerWindow(const PinToolPickerWindow&) = delete;
    PinToolPickerWindow& operator=(const PinToolPickerWindow&) = delete;

    // Opens the picker under the toolbar standing at `toolbar` (physical pixels); `button_x` is the
    // "more-tools" button's painted centre (logical, relative to the toolbar window).
    core::Result<void> open(const core::DesktopRect& toolbar, std::optional<float> button_x);
    // Moves an open picker along with the toolbar.
    void place(const core::DesktopRect& toolbar, std::optional<float> button_x);
    void close();
    bool is_open() const;

    // The picker's state, shared with its window's view (defined with the window).
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::pin_window
