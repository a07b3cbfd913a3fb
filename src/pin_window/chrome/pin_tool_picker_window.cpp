/*
 * Shows the tool picker in a window of its own, owned by the pin's window, and passes what happens
 * in it on to the pin. One shared State carries the window handle, the open flag and the focus,
 * and also serves as the host that a chosen item acts on. The view holds State weakly and rebuilds
 * its elements from it on each render. Opening replaces a window left from before, while closing
 * is deferred to a zero-delay timer so that the window outlives the event that closed it.
 */
#include "pin_window/chrome/pin_tool_picker_window.hpp"

#include "pin_window/chrome/pin_tool_picker.hpp"
#include "pin_window/chrome/pin_toolbar_layout.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::pin_window {
namespace {

platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

std::string pick(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }

}  // namespace

// Must be owned by a shared_ptr: close_picker takes weak_from_this for its timer, and the view
// locks a weak reference before each use.
struct PinToolPickerWindow::State final : PinToolPickerHost, std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h) : app(a), host(h) {}

    ui::App& app;
    PinHost& host;
    ui::WindowHandle window;
    // Goes false as soon as a close is requested, while the window itself may still exist until
    // the timer runs; the two are therefore tested separately.
    bool open = false;
    ui::FocusHandle focus;
    ui::Task close_task;

    std::optional<core::DesktopRect> placement(const core::DesktopRect& toolbar, std::optional<float> button_x) const {
        const ui::Window* pin = app.window(host.pin_window());
        if (!pin) return std::nullopt;
        // The work area is looked up at the toolbar's centre, so a toolbar spanning two monitors
        // counts for the one holding its middle. A toolbar at x 100 with width 400 is looked up at
        // x 300.
        const auto work = work_area_at(toolbar.x + static_cast<std::int32_t>(toolbar.width / 2),
                                       toolbar.y + static_cast<std::int32_t>(toolbar.height / 2));
        // Clamped before the cast: a width of -1 would otherwise turn into 4294967295.
        const core::DesktopRect work_rect{work.x, work.y, static_cast<std::uint32_t>(std::max(work.width, 0)),
                                          static_cast<std::uint32_t>(std::max(work.height, 0))};
        // The scale is that of the pin's window, not of the picker, which need not exist yet.
        return place_pin_tool_picker(toolbar, work_rect, pin->scale_factor(), button_x);
    }

    // ---- PinToolPickerHost
    core::Result<void> complete_local_fill() override { return host.complete_local_fill(); }
    void set_status(const core::BilingualText& text) override { host.show_status(text); }
    // The window goes after the event that closed it; the pin takes the keyboard back.
    void close_picker() override {
        // A second request does nothing, so it cannot replace the queued timer or overwrite what
        // that timer recorded about the keyboard.
        if (!open) return;
        open = false;
        const ui::Window* picker = app.window(window);
        // Read now, because once the window is closed it can no longer tell whether it was active.
        const bool had_keys = picker && picker->is_active();
        // The close runs from a click or key handler of this very window, so it waits for the
        // timer. The weak reference lets the timer find State gone and do nothing.
        close_task = ui::timer_once(0, [weak = weak_from_this(), had_keys] {
            auto self = weak.lock();
            if (!self) return;
            if (self->app.window(self->window)) (void)self->app.close_window(self->window);
            // The pin is activated only if the picker was active at the request, so a close made
            // while another window is in use does not pull the keyboard away from it.
            if (ui::Window* pin = self->app.window(self->host.pin_window()); pin && had_keys) pin->activate();
        });
    }
    void crop_a_copy() override { host.run_action(PinAction::of(PinCode::Crop)); }
    core::Result<void> apply_annotation_mode(bool on) override { return host.set_annotation_mode(on); }
    void select_tool(annotation::Tool tool) override {
        if (auto chosen = host.select_annotation_tool(tool); !chosen) host.show_status(chosen.error().message());
    }
};

namespace {

class PickerView final : public ui::View {
public:
    explicit PickerView(std::weak_ptr<PinToolPickerWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window&) override {
        auto root = ui::div().id_as("pin-tool-picker-root").flex_col().w(ui::Length::full()).h(ui::Length::full());
        auto state = state_.lock();
        // With State gone the view still has to return an element, so it gives the empty root.
        if (!state) return root;
        const auto& palette = theme::theme_palette(state->app);
        const auto tool = state->host.annotation_tool();
        // An empty annotation_tool means the pin is not annotating; the highlight then becomes
        // kNoTool.
        const std::uint8_t highlighted =
            picker_highlighted_tool(tool.has_value(), tool ? static_cast<std::uint8_t>(*tool) : kNoTool);

        auto close = ui::div()
                         .id_as("close-picker")
                         .size(24, 24)
                         .items(ui::Align::center)
                         .justify(ui::Justify::center)
                         .rounded(ui::Corners::all(6))
                         .child(toolbar::toolbar_icon(toolbar::icon::kClose, palette.text_primary, toolbar::embedded_icons()));
        // The handler captures a weak reference, since the element may outlive State; the event
        // stops here in either case.
        close.click = [weak = state_](const ui::MouseUpEvent&, ui::EventContext& cx) {
            if (auto live = weak.lock()) live->close_picker();
            cx.stop_propagation();
        };
        auto header = ui::div()
                          .flex_row()
                          .h(ui::Length::px(36))
                          .padding(ui::Edges::xy(10, 0))
                          .items(ui::Align::center)
                          .justify(ui::Justify::space_between)
                          .border(ui::Edges{0, 0, 1, 0})
                          .border_color(ui::rgb(palette.border))
                          .child(ui::text(pick("更多绘制工具", "More drawing tools")))
                          .child(std::move(close));

        auto scroll = ui::div().id_as("pin-tool-picker-scroll").flex_col().grow(1).overflow_y_scroll().padding({0, 6, 6, 6});
        for (const PickerSection& section : pin_tool_picker_sections()) {
            // The builder calls yield a new value from the moved element, so each result is
            // assigned back before the next child is added.
            scroll = ui::Element(std::move(scroll).child(
                ui::div().padding(ui::Edges::xy(0, 6)).text_color(ui::rgb(palette.text_muted)).child(ui::text(pick(section.title_zh, section.title_en)))));
            auto group = ui::div().flex_row().flex_wrap().gap(4);
            for (const PickerItem& item : section.items) {
                // kNoTool and kPickerCropCopy are both 25. Without the second test the crop item
                // would be drawn active whenever the pin is not annotating.
                const bool active = item.code == highlighted && item.code != kPickerCropCopy;
                const std::uint32_t colour = active ? palette.accent : palette.text_primary;
                // The crop code is not a Tool, so it gets its own icon and is never cast.
                auto face = item.code == kPickerCropCopy
                                ? toolbar::toolbar_icon(toolbar::icon::kCrop, colour, toolbar::embedded_icons())
                                : toolbar::tool_icon(static_cast<annotation::Tool>(item.code), colour,
                                                     toolbar::embedded_icons());
                auto button = ui::div()
                                  .id_as(std::string(item.id))
                                  .flex_row()
                                  .items(ui::Align::center)
                                  .gap(6)
                                  .w(ui::Length::px(108))
                                  .h(ui::Length::px(32))
                                  .padding(ui::Edges::xy(6, 0))
                                  .rounded(ui::Corners::all(6))
                                  .child(std::move(face))
                                  .child(ui::text(pick(item.label_zh, item.label_en)));
                if (active) button = ui::Element(std::move(button).bg(ui::rgb(palette.selected)));
                // The code is copied into the handler, so the click does not depend on the loop's
                // item. State itself is the host that choose_picker_item works on.
                button.click = [weak = state_, code = item.code](const ui::MouseUpEvent&, ui::EventContext& cx) {
                    if (auto live = weak.lock()) choose_picker_item(*live, code);
                    cx.stop_propagation();
                };
                group = ui::Element(std::move(group).child(std::move(button)));
            }
            scroll = ui::Element(std::move(scroll).child(std::move(group)));
        }

        auto footer = ui::div()
                          .h(ui::Length::px(26))
                          .padding(ui::Edges::xy(10, 0))
                          .flex_row()
                          .items(ui::Align::center)
                          .justify(ui::Justify::center)
                          .font_size(10)
                          .text_color(ui::rgb(palette.text_muted))
                          .child(ui::text(pick("选中后返回贴图 · Esc 收起 · 参数在下方属性栏调整",
                                               "Returns to the pin after choosing · Esc closes · adjust settings in the "
                                               "property bar below")));
        return ui::Element(std::move(root)
            .bg(ui::rgb(palette.surface))
            .border(ui::Edges::all(1))
            .border_color(ui::rgb(palette.border))
            .text_color(ui::rgb(palette.text_primary))
            .font_size(12)
            .track_focus(state->focus)
            .on(ui::EventType::key_down,
                [weak = state_](const ui::InputEvent& event, ui::EventContext& cx) {
                    // Esc closes the picker alone; every other key is the pin's.
                    const auto* key = std::get_if<ui::KeyDownEvent>(&event);
                    auto live = weak.lock();
                    // An event that is not a key press, or one arriving after State is gone, is
                    // left to propagate.
                    if (!key || !live) return;
                    if (key->key == "escape") {
                        live->close_picker();
                    } else {
                        // The picker holds the keyboard while it is active, so other keys are
                        // handed over here for the pin to act on.
                        live->host.take_key(*key);
                    }
                    cx.stop_propagation();
                })
            .child(std::move(header))
            .child(std::move(scroll))
            .child(std::move(footer)));
    }

private:
    std::weak_ptr<PinToolPickerWindow::State> state_;
};

}  // namespace

PinToolPickerWindow::PinToolPickerWindow(ui::App& app, PinHost& host) : state_(std::make_shared<State>(app, host)) {}

// Closes the window directly instead of through the timer, which holds State only weakly and could
// find it already gone.
PinToolPickerWindow::~PinToolPickerWindow() {
    if (state_->app.window(state_->window)) (void)state_->app.close_window(state_->window);
}

bool PinToolPickerWindow::is_open() const { return state_->open; }

core::Result<void> PinToolPickerWindow::open(const core::DesktopRect& toolbar, std::optional<float> button_x) {
    State& s = *state_;
    // The rectangle is worked out before anything changes, so a missing pin window returns an
    // error and leaves an existing picker as it was.
    const auto rect = s.placement(toolbar, button_x);
    ui::Window* pin = s.app.window(s.host.pin_window());
    if (!rect || !pin) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
    // A close still queued reads `window` when it runs, not when it was requested. Its task is
    // dropped before the new handle is stored, so that it does not close the new window.
    s.close_task = {};
    if (s.app.window(s.window)) (void)s.app.close_window(s.window);
    ui::WindowOptions options;
    options.bounds = physical(*rect);
    options.title = pick("Lumetra · 更多绘制工具", "Lumetra · More drawing tools");
    options.taskbar = false;
    options.frameless = true;
    // Follows the pin's own setting at the time of opening; place does not update it.
    options.topmost = s.host.menu_snapshot().always_on_top;
    // It may be activated, so that Esc reaches it.
    options.focusable = true;
    options.focus = true;
    // Created hidden: the owner and the focus are set first, and the window is shown last.
    options.show = false;
    std::weak_ptr<State> weak = state_;
    // The view gets a weak reference, so the window does not keep State alive. If opening fails
    // the macro returns the error, and the lines below can rely on the handle.
    BRIVANTA_TRY(s.window, s.app.open_window(options, [weak](ui::Window&) { return std::make_shared<PickerView>(weak); }));
    ui::Window* window = s.app.window(s.window);
    (void)platform::set_window_owner(window->native_window(), pin->native_window());
    // The trace needs the environment from PinContext, so it is skipped where that global is not
    // set.
    if (s.app.has_global<PinContext>()) trace_initial_draw(*window, s.app.global<PinContext>().environment);
    window->focus(s.focus);
    window->show(true);
    s.open = true;
    return core::ok();
}

void PinToolPickerWindow::place(const core::DesktopRect& toolbar, std::optional<float> button_x) {
    ui::Window* window = state_->app.window(state_->window);
    // While a close is pending `open` is already false, so the vanishing window is not moved.
    if (!state_->open || !window) return;
    // Bounds that have not changed are not set again, so repeated calls with the same toolbar
    // position cost no window move.
    if (const auto rect = state_->placement(toolbar, button_x); rect && physical(*rect) != window->physical_bounds())
        window->set_physical_bounds(physical(*rect));
}

// Takes the same deferred path as Esc and the close button, so is_open turns false at once and the
// window goes afterwards.
void PinToolPickerWindow::close() { state_->close_picker(); }

}  // namespace brivanta::pin_window
