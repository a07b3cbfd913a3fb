#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "annotation/tool.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/chrome/pin_color_magnifier.hpp"
#include "pin_window/pin_action.hpp"
#include "platform/types.hpp"
#include "ui/input.hpp"
#include "ui/window.hpp"

namespace brivanta::ui {
class App;
}

namespace brivanta::annotation {
struct AnnotationEditor;
}

// The seam between a pin window and its chrome (pin menu, toolbar, property bar, tool picker,
// colour magnifier): the chrome sees a pin only as a `PinHost`, and the pin sees its chrome only
// as a `PinChrome`, made by the factory the program installs as an app global. Everything runs on
// the UI thread.
namespace brivanta::pin_window {

// The pin state a menu shows, read when it opens.
struct PinMenuSnapshot {
    bool flipped_horizontally = false;
    bool flipped_vertically = false;
    bool grayscale = false;
    bool inverted = false;
    bool locked = false;
    bool always_on_top = true;
    bool window_shadow = true;
    bool thumbnail = false;
    std::uint8_t opacity = 255;
    bool annotations_shown = true;
    bool click_through = false;
    settings::PinZoomAnchor wheel_anchor = settings::PinZoomAnchor::pointer;
    // What the recognised text offers now (pin_text_actions).
    bool text_selection_can_clear = false;
    bool text_selection_can_mark = false;
    bool lines_can_join = false;
    bool table_can_copy = false;
    // The annotation toolbar shows: its digits choose tools, so the menu hides theirs.
    bool annotation_mode = false;
};

// What a pin offers its chrome.
class PinHost {
public:
    virtual ~PinHost() = default;
    virtual ui::App& app() const = 0;
    virtual ui::WindowHandle pin_window() const = 0;
    virtual PinMenuSnapshot menu_snapshot() const = 0;
    // Carries out the action with the pin's guards and notices (never fails to the caller).
    virtual void run_action(PinAction action) = 0;
    // Shows a one-line notice on the pin.
    virtual void show_status(core::BilingualText text) = 0;
    // The image the pin shows now (after adjustments), shared.
    virtual std::shared_ptr<const image::BgraImage> current_frame() const = 0;
    // The pin's zoom (window pixels per image pixel).
    virtual float zoom() const = 0;

    // Annotation mode as the toolbar drives it. A pin that cannot draw answers none and refuses.
    // The annotation layer's tool while annotation mode is on.
    virtual std::optional<annotation::Tool> annotation_tool() const { return std::nullopt; }
    // Turns annotation mode on (with the layer's current tool) or off (the pointer moves the pin).
    virtual core::Result<void> set_annotation_mode(bool) {
        return core::Error::unavailable({"贴图不能标注", "This pin cannot be annotated"});
    }
    virtual core::Result<void> select_annotation_tool(annotation::Tool) {
        return core::Error::unavailable({"贴图不能标注", "This pin cannot be annotated"});
    }
    // Completes the LocalFill being drawn before a toolbar or picker command acts on the layer.
    virtual core::Result<void> complete_local_fill() { return core::ok(); }
    // Whether undo or redo has a step in any of the pin's histories.
    virtual bool annotation_history_enabled() const { return false; }
    // The annotation layer's editor while annotation mode is on: the property bar reads its working
    // style and selection and changes them.
    virtual annotation::AnnotationEditor* annotation_editor() { return nullptr; }
    // The property bar changed the editor (the selected objects' style): the pin draws anew.
    virtual void annotation_edited() {}
    // A key pressed in one of the pin's chrome windows: the pin takes it as its own, so its
    // shortcuts stay in force whichever of its windows has the keyboard.
    virtual void take_key(const ui::KeyDownEvent&) {}
};

// What a pin asks of its chrome. Each pin window owns one, made when the window opens.
class PinChrome {
public:
    virtual ~PinChrome() = default;
    // Opens the pin menu at `at` (logical pixels of the pin window).
    virtual core::Result<void> show_menu(ui::Point at) = 0;
    // Closes the menu and every other chrome window; true when something was open.
    virtual bool close_menu() = 0;
    // Offered every key and wheel event first; true when the chrome used it.
    virtual bool forward_key(const ui::KeyDownEvent& key) = 0;
    virtual bool forward_wheel(const ui::ScrollWheelEvent& wheel) = 0;
    // The pin's annotation toolbar: shown or hidden (the Chrome action, code 20).
    virtual core::Result<void> set_toolbar_shown(bool shown) = 0;
    // The pin window moved, was resized or changed its state: chrome windows follow it.
    virtual void pin_changed() = 0;
    // A press on the pin, outside the open property popup: the popup closes.
    virtual void dismiss_popup() = 0;
    // The annotation toolbar's native window while it is shown (what the pin's floating tools
    // keep clear of).
    virtual std::optional<platform::NativeWindow> toolbar_window() const { return std::nullopt; }
    // The pin menu is open (the keyboard then belongs to it).
    virtual bool menu_shown() const { return false; }
    // The colour magnifier beside the pointer while the pin picks colours: shown or moved with
    // new content (an error when it cannot be), and hidden.
    virtual core::Result<void> show_colour_magnifier(const MagnifierContent&) { return core::ok(); }
    virtual void hide_colour_magnifier() {}
    virtual bool colour_magnifier_shown() const { return false; }
};

// Installed by the program as an app global; without one a pin has no chrome and refuses the
// menu and the toolbar with a notice.
struct PinChromeFactory {
    std::function<std::unique_ptr<PinChrome>(PinHost& host)> make;
};

} // namespace brivanta::pin_window
