#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "capture_window/capture_size_input.hpp"
#include "core/bilingual_text.hpp"
#include "toolbar/text_field.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The selection size input popup ("selection-size-input"): four fields X, Y, W, H in global
// physical pixels over the checks of `CaptureSizeInput`; Enter or "selection-size-apply" applies,
// Escape or "selection-size-cancel" closes.
namespace brivanta::capture_window {

// What the popup asks of the capture view it was opened on.
struct SizeInputHost {
    // Applies a canvas rectangle to the selection: none on success (the view closed the popup),
    // else the refusal to show.
    std::function<std::optional<core::BilingualText>(const capture_view::SelectionSizeOrigin&, const PixelRect&)> apply;
    // Closes the popup on the view.
    std::function<void()> close;
    std::function<void()> redraw;
};

class SelectionSizeInput {
public:
    // The fields start at the selection's global position and size; `desktop_origin` is the
    // canvas's top-left in global pixels.
    SelectionSizeInput(const capture_view::SelectionSizeOrigin& origin, core::Point<std::int32_t> desktop_origin,
                       SizeInputHost host);
    // The fields call back into the popup, which therefore stays where it was made.
    SelectionSizeInput(const SelectionSizeInput&) = delete;
    SelectionSizeInput& operator=(const SelectionSizeInput&) = delete;

    const capture_view::SelectionSizeOrigin& origin() const { return origin_; }
    std::array<std::string, 4> texts() const;
    // Replaces a field's text, as typed (0 X, 1 Y, 2 W, 3 H): the error line clears.
    void set_text(std::size_t field, std::string text);
    // The error line, in both languages; none while clear.
    const std::optional<core::BilingualText>& error() const { return panel_.status(); }
    bool done() const { return panel_.closed(); }

    void apply();
    void cancel();
    // Enter and Escape without modifiers, not repeated and while no field composes; true for every
    // Enter and Escape, which never reach the capture view.
    bool key_down(const ui::KeyDownEvent& key);

    // The popup's column; the X field takes the focus the first time it is drawn.
    ui::Element render(ui::Window& window, const theme::ThemePalette& palette);

private:
    bool composing() const;
    // A field's own event: an edit clears the error line (Enter is the popup's key, see `key_down`).
    void field_event(toolbar::TextFieldEvent event);

    capture_view::SelectionSizeOrigin origin_;
    SizeInputHost host_;
    CaptureSizeInput panel_;
    std::array<std::shared_ptr<toolbar::TextField>, 4> fields_;
    // What the fields' callbacks reach the popup through: a field the window still holds after the
    // popup went finds it expired.
    std::shared_ptr<SelectionSizeInput*> self_ = std::make_shared<SelectionSizeInput*>(this);
    bool focused_ = false;
};

}  // namespace brivanta::capture_window
