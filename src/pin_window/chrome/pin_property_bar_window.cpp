/*
 * Keeps up to two windows in step with a pin's annotation editor: the property bar beside the
 * toolbar, and a popup for the property menu open in it. State::sync is the centre: it reads the
 * editor and the last toolbar rectangle, closes, moves or opens the bar, then hands over to
 * sync_popup, which needs the bar and the tool already settled. The views draw from the shared
 * State through weak pointers. A change made in them comes back through the property hooks, which
 * redraw at once and queue another sync.
 */
#include "pin_window/chrome/pin_property_bar_window.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "pin_window/chrome/pin_properties.hpp"
#include "pin_window/chrome/pin_property_bar.hpp"
#include "pin_window/chrome/pin_toolbar_layout.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/editor_property_host.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/pin_property_bar.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/watermark_input.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;
using toolbar::OpenPopup;
using toolbar::PopupKind;

core::RectF rect_f(const platform::PhysicalRect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height)};
}

platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// A negative size becomes 0 before the cast; -1 would otherwise turn into 4294967295.
core::DesktopRect desktop(const platform::PhysicalRect& r) {
    return {r.x, r.y, static_cast<std::uint32_t>(std::max(r.width, 0)), static_cast<std::uint32_t>(std::max(r.height, 0))};
}

// Shown by the bar's window and its popup's, reaching the state only while the bar lives.
class BarView;
class PopupView;

}  // namespace

// Shared ownership lets the views, timers and tasks hold weak pointers, so a callback that runs
// after the owner is gone finds nothing and returns.
struct PinPropertyBarWindow::State final : std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h) : app(a), host(h) {}

    ui::App& app;
    PinHost& host;
    ui::WindowHandle bar;
    // The focusable option the open bar was made with; sync() compares it with what the current
    // tool needs.
    bool bar_focusable = false;
    ui::WindowHandle popup_window;
    // The popup the open window was made for. props->popup is what should be open, and
    // sync_popup() compares the two to choose between reuse and replacement.
    std::optional<OpenPopup> popup_shown;
    // The row's open popup, its colour picker and what it does to the pin's editor.
    std::shared_ptr<toolbar::EditorPropertyHost> props = toolbar::EditorPropertyHost::create(property_hooks());
    // The tool of the last sync, empty until the first one and after the owner's close().
    // sync_popup() dereferences it, so it must be set before that call.
    std::optional<Tool> tool;
    // Kept from the owner's last sync so that queued syncs can place the bar again without the
    // caller. Empty means that no bar may be open.
    std::optional<core::DesktopRect> toolbar_rect;
    bool toolbar_above = false;
    // Opening the bar failed for the current tool: it is tried again once the tool changes.
    bool failed = false;
    // The watermark's text box in the row, bound to the editor it was made for.
    std::unique_ptr<toolbar::WatermarkInput> watermark;
    const annotation::AnnotationEditor* watermark_editor = nullptr;
    bool sync_pending = false;
    ui::Task sync_task;
    ui::Task activation_task;

    ui::Window* bar_window() const { return app.window(bar); }
    // Falls back to 1 when the pin's window can no longer be found.
    float scale() const {
        const ui::Window* pin = app.window(host.pin_window());
        return pin ? pin->scale_factor() : 1.0f;
    }
    bool light() const { return theme::theme_is_light(app); }

    void sync();
    void close();
    void close_popup_window();
    void sync_popup(annotation::AnnotationEditor& editor);
    core::Result<void> open_bar(const core::DesktopRect& rect, bool focusable);
    void activate_popup();

    // A change made from the bar: the windows follow after the event that made it.
    void request_sync() {
        // Several changes before the timer fires share one sync. The delay matters because sync()
        // may close the very window whose handler reported the change.
        if (sync_pending) return;
        sync_pending = true;
        sync_task = ui::timer_once(0, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                // Cleared before the call, so a change raised during sync() queues a further pass
                // instead of being dropped.
                self->sync_pending = false;
                self->sync();
            }
        });
    }
    void redraw() {
        if (ui::Window* w = bar_window()) w->refresh();
        if (ui::Window* w = app.window(popup_window)) w->refresh();
    }

    // What the row and its popups reach of the pin.
    toolbar::EditorPropertyHooks property_hooks() {
        // The hooks capture plain `this`: they are built by a member initializer, when
        // weak_from_this() would still be empty.
        toolbar::EditorPropertyHooks hooks;
        hooks.editor = [this] { return host.annotation_editor(); };
        hooks.edited = [this] { host.annotation_edited(); };
        // The open windows repaint at once with the new values; opening, closing and moving them
        // waits for the queued sync.
        hooks.changed = [this] {
            redraw();
            request_sync();
        };
        hooks.select_tool = [this](Tool chosen) { return host.select_annotation_tool(chosen); };
        hooks.undo = [this](bool redo) {
            host.run_action(PinAction::of(redo ? PinCode::RedoAdjustment : PinCode::UndoAdjustment));
        };
        hooks.show_status = [this](core::BilingualText text) { host.show_status(std::move(text)); };
        hooks.unoffered = {"贴图属性栏不支持此命令", "The pin property bar does not offer this command"};
        return hooks;
    }
    // The row's events with the watermark's text box, which lives in the bar's own window.
    toolbar::PropertyRowEvents bar_row_events(annotation::AnnotationEditor& editor, ui::Window& window);
};

namespace {

class BarView final : public ui::View {
public:
    explicit BarView(std::weak_ptr<PinPropertyBarWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window& window) override {
        auto root = ui::div()
                        .id_as("pin-property-bar-root")
                        .w(ui::Length::full())
                        .h(ui::Length::full())
                        // A key that reaches the bar (its window takes the keyboard for a tool
                        // that types) and that nothing in it used belongs to the pin.
                        .on(ui::EventType::key_down, [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
                            const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                            auto live = weak.lock();
                            if (!key || !live) return;
                            live->host.take_key(*key);
                            cx.stop_propagation();
                        });
        auto state = state_.lock();
        // Once the state is gone an empty root is drawn until the window itself closes.
        if (!state) return root;
        const auto& palette = theme::theme_palette(state->app);
        root = ui::Element(std::move(root).bg(ui::rgb(palette.surface)).text_color(ui::rgb(palette.text_primary)));
        annotation::AnnotationEditor* editor = state->host.annotation_editor();
        const auto size = window.viewport_size();
        if (!editor) return ui::Element(std::move(root).child(ui::text(pin_property_bar_placeholder())));
        // This call also creates or updates the watermark's text box, so each paint of the bar
        // with an editor brings that box in line with the tool and the document.
        auto events = state->bar_row_events(*editor, window);
        const auto row = state->props->row_state(*editor, state->light());
        return ui::Element(std::move(root).child(
            toolbar::render_property_toolbar(row, events, {0, 0, size.width, size.height}, true, 0)));
    }

private:
    std::weak_ptr<PinPropertyBarWindow::State> state_;
};

class PopupView final : public ui::View {
public:
    explicit PopupView(std::weak_ptr<PinPropertyBarWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window& window) override {
        auto root = ui::div().id_as("pin-property-popup-root").w(ui::Length::full()).h(ui::Length::full());
        auto state = state_.lock();
        if (!state) return root;
        const auto& palette = theme::theme_palette(state->app);
        root = ui::Element(std::move(root).bg(ui::rgb(palette.surface)));
        annotation::AnnotationEditor* editor = state->host.annotation_editor();
        if (!editor) return root;
        const auto size = window.viewport_size();
        // The window's own size serves as the layout area, and the layout and anchor must be
        // passed as a pair: together they put the popup at the window's margin.
        auto popup = toolbar::render_property_popups(window, state->props->popup_state(*editor, state->light()), state->props->popup_events(),
                                                     pin_property_popup_layout({size.width, size.height}),
                                                     pin_property_popup_anchor());
        if (popup) root = ui::Element(std::move(root).child(std::move(*popup)));
        return root;
    }

private:
    std::weak_ptr<PinPropertyBarWindow::State> state_;
};

}  // namespace

// Starts from the row events of props and replaces the two that concern the watermark, since those
// need the text box kept here and the bar's window.
toolbar::PropertyRowEvents PinPropertyBarWindow::State::bar_row_events(annotation::AnnotationEditor& editor,
                                                                       ui::Window& window) {
    // The box is bound to one editor by reference, so another editor address calls for a new box.
    if (!watermark || watermark_editor != &editor) {
        std::weak_ptr<State> weak = weak_from_this();
        watermark = std::make_unique<toolbar::WatermarkInput>(editor, [weak] {
            if (auto self = weak.lock()) {
                // Typing reports the edit and repaints, but queues no sync: the text affects
                // neither the tool nor the selection count that sync() works from.
                self->host.annotation_edited();
                self->redraw();
            }
        });
        watermark_editor = &editor;
    }
    // Opens the box for the Watermark tool (with the keys of this window), follows the document,
    // or closes it for any other tool.
    watermark->sync(window);
    auto events = props->row_events();
    std::weak_ptr<State> weak = weak_from_this();
    // Both handlers look up the bar and the box when they run, because sync() may have closed or
    // remade them since the row was drawn.
    events.clear_watermark = [weak] {
        auto self = weak.lock();
        ui::Window* bar_win = self ? self->bar_window() : nullptr;
        if (bar_win && self->watermark) self->watermark->clear(*bar_win);
    };
    events.watermark_input = [weak](float) -> std::optional<ui::Element> {
        auto self = weak.lock();
        ui::Window* bar_win = self ? self->bar_window() : nullptr;
        // Without a bar or a box the row gets no input element.
        if (!bar_win || !self->watermark) return std::nullopt;
        return self->watermark->render(*bar_win, self->light());
    };
    return events;
}

// Makes the bar hidden, ties it to the pin and only then shows it, without activation, so that the
// pin keeps the keys. Fails when the pin's window is gone or the window cannot be opened; sync()
// then shows the message.
core::Result<void> PinPropertyBarWindow::State::open_bar(const core::DesktopRect& rect, bool focusable) {
    ui::Window* pin = app.window(host.pin_window());
    if (!pin) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
    ui::WindowOptions options;
    options.bounds = physical(rect);
    options.title = std::string(settings::pick_ui_text("Lumetra · 贴图属性栏", "Lumetra · Pin property bar"));
    options.taskbar = false;
    options.frameless = true;
    options.topmost = host.menu_snapshot().always_on_top;
    // Only the watermark's text is typed into the bar; every other bar leaves the keys to the pin.
    options.focusable = focusable;
    options.focus = false;
    options.show = false;
    // The view gets a weak pointer, so an open window does not keep the state alive.
    std::weak_ptr<State> weak = weak_from_this();
    BRIVANTA_TRY(bar, app.open_window(options, [weak](ui::Window&) { return std::make_shared<BarView>(weak); }));
    bar_focusable = focusable;
    ui::Window* window = bar_window();
    (void)platform::set_window_owner(window->native_window(), pin->native_window());
    if (app.has_global<PinContext>()) trace_initial_draw(*window, app.global<PinContext>().environment);
    window->show(false);
    return core::ok();
}

// Leaves props->popup alone: sync_popup() uses this to swap windows while the menu still counts as
// open. A caller that means to dismiss the menu has to clear props->popup as well.
void PinPropertyBarWindow::State::close_popup_window() {
    if (app.window(popup_window)) (void)app.close_window(popup_window);
    popup_window = {};
    popup_shown.reset();
}

// The popup goes first because the bar's window is its owner. The text box is dropped too, so the
// next bar builds its own. The tool, the toolbar rectangle and props->popup stay, which lets
// sync() close a bar and reopen it in the same pass.
void PinPropertyBarWindow::State::close() {
    close_popup_window();
    watermark.reset();
    watermark_editor = nullptr;
    if (bar_window()) (void)app.close_window(bar);
    bar = {};
}

// Runs in a fixed order: no editor or toolbar closes everything, a tool change drops the old
// popup, a tool without properties closes the bar, and only then is the bar placed or opened and
// the popup brought into line.
void PinPropertyBarWindow::State::sync() {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor || !toolbar_rect) {
        props->popup = {};
        failed = false;
        close();
        return;
    }
    const auto request = toolbar::property_bar_request(*editor);
    const Tool shown = request.tool;
    // The popups belong to the tool they were opened for.
    if (tool && *tool != shown) {
        // The picker is reset along with the popup, and clearing `failed` gives the new tool its
        // own attempt at opening the bar.
        close_popup_window();
        pin_property_bar::close_property_popup(props->popup);
        props->picker.reset();
        failed = false;
    }
    tool = shown;
    // Annotation mode is passed as true because an editor was found above.
    if (!pin_wants_property_bar(true, request.selection_count, shown)) {
        // Only a property popup is cleared here; an open popup of another kind stays recorded.
        if (toolbar::is_property_popup(props->popup.kind)) props->popup = {};
        failed = false;
        close();
        return;
    }
    const float s = pin_chrome_scale(scale());
    // The toolbar's centre picks the work area: x = 100 with a width of 600 asks at 400. A toolbar
    // that straddles two monitors thus counts for the one its middle lies on.
    const auto work = work_area_at(toolbar_rect->x + static_cast<std::int32_t>(toolbar_rect->width / 2),
                                   toolbar_rect->y + static_cast<std::int32_t>(toolbar_rect->height / 2));
    const auto extent = pin_property_bar::toolbar_popup_extent(rect_f(work), s, shown, request.selection_count,
                                                                        editor->text_edit.has_value());
    const auto rect = place_pin_property_bar(*toolbar_rect, desktop(work), s, {extent.width, extent.height}, toolbar_above);
    const bool focusable = pin_property_bar_takes_activation(shown);
    // Whether a window may take the keyboard is fixed when it is made, so a change makes it anew.
    if (bar_window() && bar_focusable != focusable) close();
    if (ui::Window* window = bar_window()) {
        // The bounds are set only when they differ, but the refresh is unconditional, since the
        // row's values can change while its size stays the same.
        if (window->physical_bounds() != physical(rect)) window->set_physical_bounds(physical(rect));
        window->refresh();
    } else if (!failed) {
        if (auto opened = open_bar(rect, focusable); !opened) {
            // Stops each later sync from trying again and repeating the message while the tool
            // stays the same.
            failed = true;
            host.show_status(opened.error().message());
            return;
        }
    }
    sync_popup(*editor);
}

// Makes the popup window match props->popup: closes it when no property menu is open or the bar is
// missing, moves and repaints it when it already shows that menu, and otherwise replaces it.
void PinPropertyBarWindow::State::sync_popup(annotation::AnnotationEditor& editor) {
    ui::Window* bar_win = bar_window();
    if (!bar_win || !toolbar::is_property_popup(props->popup.kind)) {
        close_popup_window();
        return;
    }
    // Kinds without a fixed size are the parameter controls' large panel.
    const auto fixed = toolbar::property_popup_size(props->popup_state(editor, light()), props->popup.kind);
    // An empty `fixed` selects the large panel: 300 × 232 of content, so a window of 324 × 256
    // logical px.
    const auto size = pin_property_popup_window_size(
        pin_property_popup_content_size(static_cast<std::uint8_t>(*tool), !fixed.has_value(), fixed));
    std::optional<float> anchor_x;
    if (const auto id = toolbar::popup_anchor_id(props->popup.kind, props->popup.sub_index)) {
        // A control with no recorded centre leaves anchor_x empty, and the popup then starts at
        // the bar's left edge.
        if (const auto found = props->registry->centres().find(*id); found != props->registry->centres().end())
            anchor_x = found->second.x;
    }
    const auto bar_rect = desktop(bar_win->physical_bounds());
    const auto work = work_area_at(bar_rect.x + static_cast<std::int32_t>(bar_rect.width / 2),
                                   bar_rect.y + static_cast<std::int32_t>(bar_rect.height / 2));
    // Takes the plain scale(), because place_pin_property_popup applies pin_chrome_scale itself.
    const auto rect = physical(place_pin_property_popup(bar_rect, desktop(work), scale(), size, anchor_x, toolbar_above));
    if (ui::Window* window = app.window(popup_window);
        window && popup_shown && toolbar::popup_matches(*popup_shown, props->popup.kind, props->popup.sub_index)) {
        // Keeping the window for the same menu also spares it the activation below, which is asked
        // for only after a new window opens.
        if (window->physical_bounds() != rect) window->set_physical_bounds(rect);
        window->refresh();
        return;
    }
    // Another menu gets a window of its own, so the old one and its record go before the new one
    // is made.
    close_popup_window();
    ui::WindowOptions options;
    options.bounds = rect;
    options.title = std::string(settings::pick_ui_text("Lumetra · 贴图参数", "Lumetra · Pin settings"));
    options.taskbar = false;
    options.frameless = true;
    options.topmost = host.menu_snapshot().always_on_top;
    // The parameter controls' value fields are typed into.
    options.focusable = true;
    options.focus = false;
    // Stays hidden until its owner is set, so it is never on screen without one.
    options.show = false;
    std::weak_ptr<State> weak = weak_from_this();
    auto opened = app.open_window(options, [weak](ui::Window&) { return std::make_shared<PopupView>(weak); });
    if (!opened) {
        // Clearing the request means the next sync does not try the same popup again; the user has
        // to open the menu anew.
        props->popup = {};
        host.show_status(opened.error().message());
        return;
    }
    popup_window = *opened;
    // Recorded only after the window has opened, so popup_shown describes a real window.
    popup_shown = props->popup;
    ui::Window* window = app.window(popup_window);
    (void)platform::set_window_owner(window->native_window(), bar_win->native_window());
    if (app.has_global<PinContext>()) trace_initial_draw(*window, app.global<PinContext>().environment);
    window->show(false);
    activate_popup();
}

// The popup's fields are typed into, so it takes the keys, but only from its own pin: while
// another program is in front it stays unfocused.
void PinPropertyBarWindow::State::activate_popup() {
    // Runs as a task of its own, so everything is looked up again by handle: the popup or the
    // whole state may have gone in the meantime.
    activation_task = ui::spawn([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        ui::Window* shown = self->app.window(self->popup_window);
        if (!shown) return;
        const auto focused = self->app.focus_window();
        // Every window here is this process's and this UI thread's, and the popup's owner chain
        // leads to the pin: what remains to ask is which window has the keys now.
        PopupFocusFacts facts;
        facts.guard_thread = 1;
        facts.guard_process = facts.current_process = 1;
        facts.popup_exists = true;
        // The pin can close before the task runs, and the popup then takes no focus.
        facts.owner_exists = self->app.window(self->host.pin_window()) != nullptr;
        facts.both_on_guard_thread = true;
        facts.owner_is_root_owner = true;
        // The bar counts as the pin here, since the pin owns it. With no focused window this is
        // false, and the popup stays without the keys.
        facts.foreground_root_is_owner = focused && (*focused == self->host.pin_window() || *focused == self->bar);
        if (popup_may_take_focus(facts)) shown->activate();
    });
}

PinPropertyBarWindow::PinPropertyBarWindow(ui::App& app, PinHost& host) : state_(std::make_shared<State>(app, host)) {}

// The app holds the windows and the state only their handles, so dropping the state alone would
// leave them open and empty.
PinPropertyBarWindow::~PinPropertyBarWindow() { state_->close(); }

// Both values are stored before the sync because State::sync reads them, now and in each queued
// run that follows.
void PinPropertyBarWindow::sync(const core::DesktopRect& toolbar, bool toolbar_above) {
    state_->toolbar_rect = toolbar;
    state_->toolbar_above = toolbar_above;
    state_->sync();
}

// Dismisses the menu but keeps the bar. The request is cleared before the window closes, so a
// later sync does not bring it back, and the redraw lets the row show the menu as closed.
void PinPropertyBarWindow::close_popup() {
    State& s = *state_;
    if (!toolbar::is_property_popup(s.props->popup.kind)) return;
    pin_property_bar::close_property_popup(s.props->popup);
    s.close_popup_window();
    s.redraw();
}

void PinPropertyBarWindow::close() {
    // Resetting the rectangle matters for a sync that is still queued: it finds no toolbar and
    // closes, where it would otherwise open the bar again.
    state_->toolbar_rect.reset();
    state_->props->popup = {};
    state_->props->picker.reset();
    // With the tool and the failure forgotten, the next sync starts fresh and tries to open the
    // bar even if the last attempt failed.
    state_->tool.reset();
    state_->failed = false;
    state_->close();
}

}  // namespace brivanta::pin_window
