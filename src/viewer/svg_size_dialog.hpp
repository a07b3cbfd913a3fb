#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/file_io/file_identity.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "viewer/image_viewer.hpp"

// The dialog that sets the size an SVG is rasterised at: a width and a height field over a dark
// overlay that keeps every press and wheel from the viewer underneath. Enter in a field or the
// Rasterize button applies it; Escape or Cancel closes it.
namespace brivanta::viewer {

class SvgSizeDialog {
public:
    // Opens on the shown SVG with its current size; none when the viewer offers no SVG size now.
    // `changed` runs after every edit of a field, `submit` on Enter in either.
    static std::optional<SvgSizeDialog> open(ImageViewer& viewer, std::function<void()> changed, std::function<void()> submit);

    // Rasterises again at the typed size while the shown file is still the one the dialog opened
    // on: true when the dialog is done. Otherwise its error says why and it stays open.
    bool apply(ImageViewer& viewer);
    void clear_error() { error_.reset(); }
    const ui::FocusHandle& first_focus() const { return width_->focus_handle(); }
    // The stop Tab (or Shift+Tab) moves to from the focused one, in the order width, height,
    // Cancel, Rasterize, round again; from none, the first (or last).
    const ui::FocusHandle& next_focus(const ui::Window& window, bool backwards) const;
    // The button Enter or Space presses: the focused one, if a button is focused.
    enum class Button : std::uint8_t { Cancel, Confirm };
    std::optional<Button> focused_button(const ui::Window& window) const;
    bool composing() const { return width_->model().composing() || height_->model().composing(); }

    ui::Element render(ui::Window& window, const theme::ThemePalette& palette, std::function<void(ui::EventContext&)> cancel,
                       std::function<void(ui::EventContext&)> confirm);

private:
    SvgSizeDialog() = default;
    std::filesystem::path path_;
    std::uint64_t generation_ = 0;
    core::FileIdentity identity_;
    std::optional<core::BilingualText> error_;
    std::shared_ptr<toolbar::TextField> width_;
    std::shared_ptr<toolbar::TextField> height_;
    ui::FocusHandle cancel_focus_;
    ui::FocusHandle confirm_focus_;
};

}  // namespace brivanta::viewer
