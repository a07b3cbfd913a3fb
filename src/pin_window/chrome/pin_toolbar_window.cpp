/*
 * Keeps the toolbar's window in step with its pin and turns clicks into calls on the pin's host.
 * The shared State answers PinToolbarHost; the view builds its buttons from State::model() for
 * each frame and again for each click, so neither relies on stored button state. show() reads the
 * tools, then opens or moves the window, follow() repositions it and hide() only hides it. The
 * shown flag decides whether the property bar and picker are synced, and both are placed from the
 * same placement() as the toolbar.
 */
#include "pin_window/chrome/pin_toolbar_window.hpp"

#include <optional>
#include <vector>

#include "pin_window/chrome/pin_property_bar_window.hpp"
#include "pin_window/chrome/pin_tool_picker_window.hpp"
#include "pin_window/chrome/pin_toolbar.hpp"
#include "pin_window/chrome/pin_toolbar_layout.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::pin_window {
namespace {

// Equal to the default of PinToolbarView::current_tool, so a model without an annotation view
// marks no tool as current.
constexpr std::uint8_t kNoToolSelected = 25;

// Where the icons' drawings come from.
const toolbar::IconSource kIconSource = toolbar::embedded_icons();

// Matches on the button ids, so a renamed id must be changed here too. For an id without an entry,
// render() falls back to the edit icon.
std::optional<toolbar::ToolbarIcon> button_icon(const PinToolbarButton& button) {
    if (button.id == "move") return toolbar::icon::kGrip;
    if (button.id == "more-tools") return toolbar::icon::kMore;
    if (button.id == "undo") return toolbar::icon::kUndo;
    if (button.id == "redo") return toolbar::icon::kRedo;
    if (button.id == "copy") return toolbar::icon::kCopy;
    if (button.id == "save") return toolbar::icon::kSave;
    if (button.id == "done") return toolbar::icon::kConfirm;
    return std::nullopt;
}

} // namespace

// The toolbar's state and its host: what a click may do to the pin.
struct PinToolbarWindow::State final : PinToolbarHost, std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h, std::function<void()> dismiss)
        : app(a), host(h), dismiss_menu(std::move(dismiss)), property_bar(a, h), picker(a, h) {}

    // Held by reference, as is the host: both must outlive the State, and the destructor of
    // PinToolbarWindow still uses the app.
    ui::App& app;
    PinHost& host;
    // A press on the toolbar is a press on the pin: its open menu closes.
    std::function<void()> dismiss_menu;
    // Looked up through the app at each use, because the window may not exist yet or may be gone;
    // show() opens a new one when the lookup finds none.
    ui::WindowHandle window;
    // Set by show() and cleared by hide(). While it is false, follow() and sync_property_bar() do
    // nothing, even though the hidden window may still exist.
    bool shown = false;
    // The user's drawing tools (toolbar.json), read when the toolbar opens.
    std::vector<annotation::Tool> tools = default_pin_toolbar_tools();
    PinPropertyBarWindow property_bar;
    PinToolPickerWindow picker;
    // Where the "more-tools" button was painted, for the picker under it.
    toolbar::SharedCentreRegistry centres = std::make_shared<toolbar::ElementCentreRegistry>();

    // Reads the host and the picker afresh on each call, so a tool or history change is seen
    // without any notification. Without an annotation tool the view gets annotation_mode false and
    // current_tool 25.
    PinToolbarView model() const {
        PinToolbarView view;
        const auto tool = host.annotation_tool();
        view.annotation_mode = tool.has_value();
        view.current_tool = tool ? static_cast<std::uint8_t>(*tool) : kNoToolSelected;
        view.tools = tools;
        view.history_enabled = host.annotation_history_enabled();
        view.picker_open = picker.is_open();
        return view;
    }

    // ---- PinToolbarHost
    void run_pin_action(PinAction action) override { host.run_action(action); }
    void set_status(const core::BilingualText& text) override { host.show_status(text); }
    core::Result<void> complete_local_fill() override { return host.complete_local_fill(); }
    core::Result<void> apply_annotation_mode(bool on) override { return host.set_annotation_mode(on); }
    // The same test that sets annotation_mode in model(), so the drawn buttons and the click
    // handling agree.
    bool has_annotation_view() const override { return host.annotation_tool().has_value(); }
    bool picker_open() const override { return picker.is_open(); }
    // Fails when the pin window is gone. The picker opens before the redraw, because model() takes
    // picker_open from it and the new frame has to show it open.
    core::Result<void> open_picker() override {
        const auto placed = placement();
        if (!placed) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
        BRIVANTA_TRY_VOID(picker.open(placed->rect, more_tools_x()));
        replace_toolbar();
        return core::ok();
    }
    void close_picker() override {
        if (!picker.is_open()) return;
        picker.close();
        // Redrawn after the close, so that the next frame's model reports the picker as closed.
        if (ui::Window* w = app.window(window)) w->refresh();
    }
    // The property popups live in the property bar's own window, which follows the tool.
    void close_property_menu() override {}

    // The position comes from the last painted frame through the registry; it is empty when the
    // button has no entry there yet.
    std::optional<float> more_tools_x() const {
        const auto centre = centres->find(kMoreToolsId);
        return centre ? std::optional(centre->x) : std::nullopt;
    }
    bool busy_or_locked() const override { return host.menu_snapshot().locked; }
    void select_tool(annotation::Tool tool) override {
        // The interface returns nothing here, so a failed selection is reported to the user as a
        // status text.
        if (auto chosen = host.select_annotation_tool(tool); !chosen) host.show_status(chosen.error().message());
    }
    // The pin clears its own redo snapshots when its annotations change.
    std::uint64_t document_revision() const override { return 0; }
    void clear_redo_snapshots() override {}
    // Redraws the existing windows instead of creating new ones. The property bar comes last, as
    // the change that called for the redraw may also have changed what it shows.
    void replace_toolbar() override {
        if (ui::Window* w = app.window(window)) w->refresh();
        if (ui::Window* pin = app.window(host.pin_window())) pin->refresh();
        sync_property_bar();
    }

    // The property bar goes beside the toolbar for the tool or selection now shown.
    void sync_property_bar() {
        // Keeps the property bar from appearing on its own beside a hidden toolbar.
        if (!shown) return;
        if (const auto placed = placement()) {
            property_bar.sync(placed->rect, placed->above);
            picker.place(placed->rect, more_tools_x());
        }
    }

    // The registry key shared by render(), which records the button's centre, and more_tools_x(),
    // which looks it up; both must use this one constant.
    static constexpr std::string_view kMoreToolsId = "pin-toolbar-more-tools";

    // Puts the placement into the type of the window's own bounds, so that follow() can compare
    // the two directly.
    static platform::PhysicalRect physical(const PinToolbarPlacement& placed) {
        return {placed.rect.x, placed.rect.y, static_cast<std::int32_t>(placed.rect.width),
                static_cast<std::int32_t>(placed.rect.height)};
    }

    // Recomputed from the live pin on each call, never cached, so moves, resizes and scale changes
    // are picked up. Empty when the pin window no longer exists.
    std::optional<PinToolbarPlacement> placement() const {
        const ui::Window* pin = app.window(host.pin_window());
        if (!pin) return std::nullopt;
        const auto bounds = pin->physical_bounds();
        // The pin's centre chooses the work area: a pin at x 1800, 400 wide, asks at 2000 and so
        // belongs to a monitor that starts at 1920.
        const auto work = work_area_at(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        const float scale = pin->scale_factor();
        // The tool count decides the width and the number of rows, so tools has to be current
        // before this runs.
        const core::SizeF logical = pin_toolbar_logical_size(tools.size(), static_cast<std::uint32_t>(work.width), scale);
        const DesktopRect work_rect{work.x, work.y, static_cast<std::uint32_t>(work.width), static_cast<std::uint32_t>(work.height)};
        return place_pin_toolbar(
            {bounds.x, bounds.y, static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height)},
            work_rect, scale, logical, pin_toolbar_popup_reserve(work_rect, scale));
    }

    // The toolbar is kept above others exactly while its pin is.
    void follow_topmost() const {
        const ui::Window* pin = app.window(host.pin_window());
        const ui::Window* own = app.window(window);
        if (!pin || !own) return;
        const bool wanted = host.menu_snapshot().always_on_top;
        // A state that cannot be read counts as the opposite of the wanted one, so the flag is
        // then set anyway. A window already in the wanted state is left alone.
        if (platform::window_is_topmost(own->native_window()).value_or(!wanted) != wanted) {
            (void)platform::set_window_topmost(own->native_window(), wanted);
        }
    }
};

namespace {

// Holds the State weakly, so the window's view does not keep the State alive, with its property
// bar and picker, after the PinToolbarWindow is gone.
class ToolbarView final : public ui::View {
public:
    explicit ToolbarView(std::weak_ptr<PinToolbarWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window&) override {
        auto state = state_.lock();
        // These sizes must agree with pin_toolbar_logical_size: padding 7 and border 1 on both
        // sides make its 16, with gaps of 2 and buttons of 32. If they differ, the rows wrap at
        // another place than the window's height allows for.
        auto row = ui::div().id_as("pin-toolbar-root").flex_row().flex_wrap().padding(ui::Edges::all(7)).gap(2).w(ui::Length::full()).h(ui::Length::full());
        // Without the State there is no palette or model to draw from, so the row stays empty.
        if (!state) return row;
        const auto& palette = theme::theme_palette(state->app);
        row = ui::Element(std::move(row)
                              .bg(ui::rgb(palette.surface))
                              .rounded(ui::Corners::all(8))
                              .border(ui::Edges::all(1))
                              .border_color(ui::rgb(palette.border))
                              .text_color(ui::rgb(palette.text_primary))
                              .font_family("Microsoft YaHei UI")
                              .font_size(12)
                              // A press on the toolbar is a press on the pin: the open menu and the
                              // property popup close.
                              .capture(ui::EventType::mouse_down,
                                       [weak = state_](const ui::InputEvent&, ui::EventContext&) {
                                           // The element owns this handler, so it locks the State
                                           // for each press and does nothing once that is gone.
                                           // dismiss_menu is tested because calling an empty
                                           // std::function throws.
                                           auto live = weak.lock();
                                           if (!live) return;
                                           live->property_bar.close_popup();
                                           if (live->dismiss_menu) live->dismiss_menu();
                                       }));
        for (const PinToolbarButton& button : build_pin_toolbar_buttons(state->model())) {
            // The line is 1 px wide with 3 px on either side, the 7 px that the layout counts for
            // a separator; its height of 20 and two margins of 6 fill the 32 px row.
            if (button.separator_before) {
                row = ui::Element(std::move(row).child(
                    ui::div().size(1, 20).margin(ui::Edges{6, 3, 6, 3}).bg(ui::rgb(palette.border))));
            }
            const std::uint32_t colour = button.active ? palette.accent : palette.text_primary;
            // Drawing tools take their icon from the tool value, the other buttons from their id.
            ui::Element face = button.command == PinToolbarButton::Command::tool
                                   ? toolbar::tool_icon(button.tool, colour, kIconSource)
                                   : toolbar::toolbar_icon(button_icon(button).value_or(toolbar::icon::kEdit), colour,
                                                           kIconSource);
            auto element = ui::div()
                               .id_as("pin-toolbar-" + button.id)
                               .group_name("pin-toolbar-button")
                               .size(32, 32)
                               .items(ui::Align::center)
                               .justify(ui::Justify::center)
                               .rounded(ui::Corners::all(6))
                               .child(std::move(face));
            // Positioned absolutely, so the digit lies over the button's corner and leaves the 32
            // px layout unchanged.
            if (!button.badge.empty()) {
                element = ui::Element(std::move(element).child(ui::div()
                                                                  .absolute()
                                                                  .right(2)
                                                                  .bottom(1)
                                                                  .font_size(9)
                                                                  .font_weight(ui::FontWeight::semibold)
                                                                  .text_color(ui::rgb(palette.text_muted))
                                                                  .child(ui::text(button.badge))));
            }
            if (button.active) element = ui::Element(std::move(element).bg(ui::rgb(palette.selected)));
            // Affects only the look. The click handler below is attached either way, and the
            // enabled flag reaches handle_pin_toolbar_click with the button.
            if (button.enabled) {
                element = ui::Element(std::move(element).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(palette.hover)));
            } else {
                element = ui::Element(std::move(element).opacity(0.3f));
            }
            // The picker opens under the "more-tools" button where it was painted.
            if (button.id == "more-tools") element = toolbar::anchored(std::move(element), PinToolbarWindow::State::kMoreToolsId,
                                                                                      state->centres);
            element = ui::Element(std::move(element).tooltip_text(button.label));
            // A click acts on the pin as it is now, which may have changed since this frame.
            element.click = [weak = state_, id = button.id](const ui::MouseUpEvent&, ui::EventContext&) {
                // The strong reference keeps the State alive until the click has finished, even if
                // the action it runs destroys the toolbar object.
                auto live = weak.lock();
                if (!live) return;
                // Only the id is kept from the painted frame; the button handed on is the current
                // one with that id. If its tool has since left the list, the click does nothing.
                // Returning at the first match runs one action per click.
                for (const PinToolbarButton& now : build_pin_toolbar_buttons(live->model())) {
                    if (now.id == id) return handle_pin_toolbar_click(*live, now);
                }
            };
            row = ui::Element(std::move(row).child(std::move(element)));
        }
        return row;
    }

private:
    std::weak_ptr<PinToolbarWindow::State> state_;
};

} // namespace

// Opens no window; that waits for the first show(). The State is shared because the view needs a
// weak reference to it.
PinToolbarWindow::PinToolbarWindow(ui::App& app, PinHost& host, std::function<void()> dismiss_menu)
    : state_(std::make_shared<State>(app, host, std::move(dismiss_menu))) {}

// Closes the window while the State still exists; the lookup covers a toolbar never opened or
// already closed.
PinToolbarWindow::~PinToolbarWindow() {
    if (state_->app.window(state_->window)) (void)state_->app.close_window(state_->window);
}

core::Result<void> PinToolbarWindow::show() {
    State& s = *state_;
    // Without a PinContext the toolbar keeps the tools it has, at first the defaults. This comes
    // before placement(), which sizes the toolbar from their number.
    if (s.app.has_global<PinContext>()) {
        s.tools = toolbar::normalize_toolbar_tools(toolbar::load_toolbar_config(s.app.global<PinContext>().data_dir).tools);
    }
    const auto placed = s.placement();
    ui::Window* pin = s.app.window(s.host.pin_window());
    // Returns before any window is opened or moved, and shown keeps its earlier value.
    if (!placed || !pin) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
    const auto rect = State::physical(*placed);
    ui::Window* window = s.app.window(s.window);
    // hide() leaves the window in existence, so later calls take the other branch and only move
    // it.
    if (!window) {
        ui::WindowOptions options;
        options.bounds = rect;
        options.title = std::string(settings::pick_ui_text("Lumetra · 贴图标注工具栏", "Lumetra · Pin annotation toolbar"));
        options.taskbar = false;
        options.frameless = true;
        options.topmost = s.host.menu_snapshot().always_on_top;
        // The pin keeps the keys: its shortcuts stay in force while the toolbar shows.
        options.focusable = false;
        options.focus = false;
        // Created hidden, so that its owner and topmost state are set before it first appears.
        options.show = false;
        std::weak_ptr<State> weak = state_;
        BRIVANTA_TRY(s.window, s.app.open_window(options, [weak](ui::Window&) { return std::make_shared<ToolbarView>(weak); }));
        // The pin is made the owner once, right after creation; a reused window keeps that owner.
        window = s.app.window(s.window);
        (void)platform::set_window_owner(window->native_window(), pin->native_window());
        if (s.app.has_global<PinContext>()) trace_initial_draw(*window, s.app.global<PinContext>().environment);
    } else {
        window->set_physical_bounds(rect);
    }
    // Needed for a reused window, since the pin's always-on-top setting may have changed while the
    // toolbar was hidden.
    s.follow_topmost();
    // Must precede sync_property_bar(), which returns at once while this is false.
    s.shown = true;
    window->show(false);
    window->refresh();
    s.sync_property_bar();
    return core::ok();
}

void PinToolbarWindow::hide() {
    // Cleared first, so a sync that runs while the bar and picker close cannot bring them back.
    state_->shown = false;
    state_->property_bar.close();
    state_->picker.close();
    if (ui::Window* window = state_->app.window(state_->window)) window->hide();
}

void PinToolbarWindow::close_property_popup() { state_->property_bar.close_popup(); }

std::optional<platform::NativeWindow> PinToolbarWindow::shown_native_window() const {
    const ui::Window* window = state_->app.window(state_->window);
    // Both tests are needed: a hidden toolbar may still have a window, and a shown one may have
    // lost it.
    if (!state_->shown || !window) return std::nullopt;
    return window->native_window();
}

void PinToolbarWindow::follow() {
    if (!state_->shown) return;
    ui::Window* window = state_->app.window(state_->window);
    if (!window) return;
    // Moves the window only when its bounds differ. With the pin gone there is no placement and
    // the window stays where it is.
    if (const auto placed = state_->placement(); placed && State::physical(*placed) != window->physical_bounds())
        window->set_physical_bounds(State::physical(*placed));
    state_->follow_topmost();
    // Redrawn even without a move, because the pin's tool, history or picker state may have
    // changed.
    window->refresh();
    state_->sync_property_bar();
}

} // namespace brivanta::pin_window

