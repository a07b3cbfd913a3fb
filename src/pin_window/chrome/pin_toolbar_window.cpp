#include "pin_window/chrome/pin_toolbar_window.hpp"

#include <optional>
#include <vector>

#include "pin_window/chrome/pin_command_pack.hpp"
#include "pin_window/chrome/pin_property_bar_window.hpp"
#include "pin_window/chrome/pin_tool_picker_window.hpp"
#include "pin_window/chrome/pin_toolbar.hpp"
#include "pin_window/chrome/pin_toolbar_layout.hpp"
#include "pin_window/pin_bounds.hpp"
#include "platform/window_attributes.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::pin_window {
namespace {

constexpr std::uint8_t kNoToolSelected = 25;

// Where the icons' drawings come from.
const toolbar::IconSource kIconSource = toolbar::embedded_icons();

std::optional<toolbar::ToolbarIcon> button_icon(const PinToolbarButton& button) {
    if (button.id == "move") return toolbar::icon::kGrip;
    if (button.id == "more-tools") return toolbar::icon::kMore;
    if (button.id == "undo") return toolbar::icon::kUndo;
    if (button.id == "redo") return toolbar::icon::kRedo;
    if (button.id == "copy") return toolbar::icon::kDuplicate;
    if (button.id == "save") return toolbar::icon::kSave;
    if (button.id == "done") return toolbar::icon::kConfirm;
    return std::nullopt;
}

} // namespace

// The toolbar's state and its host: what a click may do to the pin.
struct PinToolbarWindow::State final : PinToolbarHost, std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h) : app(a), host(h), property_bar(a, h), picker(a, h) {}

    ui::App& app;
    PinHost& host;
    ui::WindowHandle window;
    bool shown = false;
    PinPropertyBarWindow property_bar;
    PinToolPickerWindow picker;
    // Where the "more-tools" button was painted, for the picker under it.
    toolbar::SharedCentreRegistry centres = std::make_shared<toolbar::ElementCentreRegistry>();

    PinToolbarView model() const {
        PinToolbarView view;
        const auto tool = host.annotation_tool();
        view.annotation_mode = tool.has_value();
        view.current_tool = tool ? static_cast<std::uint8_t>(*tool) : kNoToolSelected;
        view.tools = default_pin_toolbar_tools();
        view.history_enabled = host.annotation_history_enabled();
        view.picker_open = picker.is_open();
        return view;
    }

    // ---- PinToolbarHost
    void run_pin_action(const PinCommand& action) override { host.run_action(pack_pin_command(action)); }
    void set_status(const core::BilingualText& text) override { host.show_status(text); }
    core::Result<void> complete_local_fill() override { return core::ok(); }
    core::Result<void> apply_annotation_mode(bool on) override { return host.set_annotation_mode(on); }
    bool has_annotation_view() const override { return host.annotation_tool().has_value(); }
    bool picker_open() const override { return picker.is_open(); }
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
        if (ui::Window* w = app.window(window)) w->refresh();
    }
    // The property popups live in the property bar's own window, which follows the tool.
    void close_property_menu() override {}

    std::optional<float> more_tools_x() const {
        const auto centre = centres->find(kMoreToolsId);
        return centre ? std::optional(centre->x) : std::nullopt;
    }
    bool busy_or_locked() const override { return host.menu_snapshot().locked; }
    void select_tool(annotation::Tool tool) override {
        if (auto chosen = host.select_annotation_tool(tool); !chosen) host.show_status(chosen.error().message());
    }
    // The pin clears its own redo snapshots when its annotations change.
    std::uint64_t document_revision() const override { return 0; }
    void clear_redo_snapshots() override {}
    void replace_toolbar() override {
        if (ui::Window* w = app.window(window)) w->refresh();
        if (ui::Window* pin = app.window(host.pin_window())) pin->refresh();
        sync_property_bar();
    }

    // The property bar goes beside the toolbar for the tool or selection now shown.
    void sync_property_bar() {
        if (!shown) return;
        if (const auto placed = placement()) {
            property_bar.sync(placed->rect, placed->above);
            picker.place(placed->rect, more_tools_x());
        }
    }

    static constexpr std::string_view kMoreToolsId = "pin-toolbar-more-tools";

    static platform::PhysicalRect physical(const PinToolbarPlacement& placed) {
        return {placed.rect.x, placed.rect.y, static_cast<std::int32_t>(placed.rect.width),
                static_cast<std::int32_t>(placed.rect.height)};
    }

    std::optional<PinToolbarPlacement> placement() const {
        const ui::Window* pin = app.window(host.pin_window());
        if (!pin) return std::nullopt;
        const auto bounds = pin->physical_bounds();
        const auto work = work_area_at(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        const float scale = pin->scale_factor();
        const core::SizeF logical =
            pin_toolbar_logical_size(default_pin_toolbar_tools().size(), static_cast<std::uint32_t>(work.width), scale);
        return place_pin_toolbar(
            {bounds.x, bounds.y, static_cast<std::uint32_t>(bounds.width), static_cast<std::uint32_t>(bounds.height)},
            {work.x, work.y, static_cast<std::uint32_t>(work.width), static_cast<std::uint32_t>(work.height)}, scale,
            logical, 0);
    }
};

namespace {

class ToolbarView final : public ui::View {
public:
    explicit ToolbarView(std::weak_ptr<PinToolbarWindow::State> state) : state_(std::move(state)) {}

    ui::Element render(ui::Window&) override {
        auto state = state_.lock();
        auto row = ui::div().flex_row().flex_wrap().padding(ui::Edges::all(10)).gap(2).w(ui::Length::full()).h(ui::Length::full());
        if (!state) return row;
        const auto& palette = theme::theme_palette(state->app);
        row = ui::Element(std::move(row)
                              .bg(ui::rgb(palette.surface))
                              .rounded(ui::Corners::all(8))
                              // A press on the toolbar is outside the property popup: it closes.
                              .capture(ui::EventType::mouse_down,
                                       [weak = state_](const ui::InputEvent&, ui::EventContext&) {
                                           if (auto live = weak.lock()) live->property_bar.close_popup();
                                       }));
        for (const PinToolbarButton& button : build_pin_toolbar_buttons(state->model())) {
            if (button.separator_before) row = ui::Element(std::move(row).child(ui::div().size(7, 32)));
            const std::uint32_t colour = button.active ? palette.accent : palette.text_primary;
            ui::Element face = button.command == PinToolbarButton::Command::tool
                                   ? toolbar::tool_icon(button.tool, colour, kIconSource)
                                   : toolbar::toolbar_icon(button_icon(button).value_or(toolbar::icon::kEdit), colour,
                                                           kIconSource);
            auto element = ui::div()
                               .id_as("pin-toolbar-" + button.id)
                               .size(32, 32)
                               .items(ui::Align::center)
                               .justify(ui::Justify::center)
                               .rounded(ui::Corners::all(6))
                               .child(std::move(face));
            if (button.active) element = ui::Element(std::move(element).bg(ui::rgb(palette.selected)));
            if (!button.enabled) element = ui::Element(std::move(element).opacity(0.45f));
            // The picker opens under the "more-tools" button where it was painted.
            if (button.id == "more-tools") element = toolbar::anchored(std::move(element), PinToolbarWindow::State::kMoreToolsId,
                                                                                      state->centres);
            element = ui::Element(std::move(element).tooltip_text(button.label));
            // A click acts on the pin as it is now, which may have changed since this frame.
            element.click = [weak = state_, id = button.id](const ui::MouseUpEvent&, ui::EventContext&) {
                auto live = weak.lock();
                if (!live) return;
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

PinToolbarWindow::PinToolbarWindow(ui::App& app, PinHost& host) : state_(std::make_shared<State>(app, host)) {}

PinToolbarWindow::~PinToolbarWindow() {
    if (state_->app.window(state_->window)) (void)state_->app.close_window(state_->window);
}

core::Result<void> PinToolbarWindow::show() {
    State& s = *state_;
    const auto placed = s.placement();
    ui::Window* pin = s.app.window(s.host.pin_window());
    if (!placed || !pin) return core::Error::unavailable({"贴图窗口已关闭", "The pin window is closed"});
    const auto rect = State::physical(*placed);
    ui::Window* window = s.app.window(s.window);
    if (!window) {
        ui::WindowOptions options;
        options.bounds = rect;
        options.title = "贴图工具栏";
        options.frameless = true;
        options.topmost = true;
        // The pin keeps the keys: its shortcuts stay in force while the toolbar shows.
        options.focusable = false;
        options.focus = false;
        options.show = false;
        std::weak_ptr<State> weak = state_;
        BRIVANTA_TRY(s.window, s.app.open_window(options, [weak](ui::Window&) { return std::make_shared<ToolbarView>(weak); }));
        window = s.app.window(s.window);
        (void)platform::set_window_owner(window->native_window(), pin->native_window());
    } else {
        window->set_physical_bounds(rect);
    }
    s.shown = true;
    window->show(false);
    window->refresh();
    s.sync_property_bar();
    return core::ok();
}

void PinToolbarWindow::hide() {
    state_->shown = false;
    state_->property_bar.close();
    state_->picker.close();
    if (ui::Window* window = state_->app.window(state_->window)) window->hide();
}

void PinToolbarWindow::close_property_popup() { state_->property_bar.close_popup(); }

std::optional<platform::NativeWindow> PinToolbarWindow::shown_native_window() const {
    const ui::Window* window = state_->app.window(state_->window);
    if (!state_->shown || !window) return std::nullopt;
    return window->native_window();
}

void PinToolbarWindow::follow() {
    if (!state_->shown) return;
    ui::Window* window = state_->app.window(state_->window);
    if (!window) return;
    if (const auto placed = state_->placement(); placed && State::physical(*placed) != window->physical_bounds())
        window->set_physical_bounds(State::physical(*placed));
    window->refresh();
    state_->sync_property_bar();
}

} // namespace brivanta::pin_window

