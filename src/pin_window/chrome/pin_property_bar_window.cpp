#include "pin_window/chrome/pin_property_bar_window.hpp"

#include <bit>
#include <cmath>
#include <memory>
#include <optional>

#include "annotation/editor/editor.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/wheel.hpp"
#include "pin_window/chrome/pin_properties.hpp"
#include "pin_window/chrome/pin_property_bar.hpp"
#include "pin_window/chrome/pin_toolbar_layout.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_draw_trace.hpp"
#include "platform/window_attributes.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/capture_action.hpp"
#include "toolbar/color_picker_view.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/pin_property_bar.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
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

core::DesktopRect desktop(const platform::PhysicalRect& r) {
    return {r.x, r.y, static_cast<std::uint32_t>(std::max(r.width, 0)), static_cast<std::uint32_t>(std::max(r.height, 0))};
}

// Shown by the bar's window and its popup's, reaching the state only while the bar lives.
class BarView;
class PopupView;

}  // namespace

struct PinPropertyBarWindow::State final : std::enable_shared_from_this<State> {
    State(ui::App& a, PinHost& h) : app(a), host(h) {}

    ui::App& app;
    PinHost& host;
    ui::WindowHandle bar;
    bool bar_focusable = false;
    ui::WindowHandle popup_window;
    std::optional<OpenPopup> popup_shown;
    // The bar's open popup (the view's open-popup state of the capture window).
    OpenPopup popup;
    toolbar::SharedCentreRegistry registry = std::make_shared<toolbar::ElementCentreRegistry>();
    std::shared_ptr<toolbar::ColorPicker> picker;
    std::optional<Tool> tool;
    std::optional<core::DesktopRect> toolbar_rect;
    bool toolbar_above = false;
    // Opening the bar failed for the current tool: it is tried again once the tool changes.
    bool failed = false;
    float wheel_carry = 0;
    // The watermark's text box in the row, bound to the editor it was made for.
    std::unique_ptr<toolbar::WatermarkInput> watermark;
    const annotation::AnnotationEditor* watermark_editor = nullptr;
    bool sync_pending = false;
    ui::Task sync_task;
    ui::Task activation_task;

    ui::Window* bar_window() const { return app.window(bar); }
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
        if (sync_pending) return;
        sync_pending = true;
        sync_task = ui::timer_once(0, [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->sync_pending = false;
                self->sync();
            }
        });
    }
    void redraw() {
        if (ui::Window* w = bar_window()) w->refresh();
        if (ui::Window* w = app.window(popup_window)) w->refresh();
    }

    // ---- what the row and the popups do to the pin's editor
    void run_word(toolbar::CaptureAction word);
    // The row's commands on the selected objects; false for a command that is none of them.
    bool edit_selection(toolbar::CaptureCommand command, toolbar::CaptureAction word);
    void apply_style(const annotation::AnnotationStyle& style);
    void apply_color(toolbar::ColorTarget target, std::uint32_t colour);
    void open_color_picker(toolbar::ColorTarget target, std::uint32_t colour);
    void wheel_adjust(toolbar::WheelAdjustment adjustment, float notches);
    toolbar::PropertyRowEvents row_events();
    // The row's events with the watermark's text box, which lives in the bar's own window.
    toolbar::PropertyRowEvents bar_row_events(annotation::AnnotationEditor& editor, ui::Window& window);
    toolbar::PropertyPopupState popup_state(const annotation::AnnotationEditor& editor) const;
    toolbar::PropertyPopupEvents popup_events();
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
        if (!state) return root;
        const auto& palette = theme::theme_palette(state->app);
        root = ui::Element(std::move(root).bg(ui::rgb(palette.surface)).text_color(ui::rgb(palette.text_primary)));
        annotation::AnnotationEditor* editor = state->host.annotation_editor();
        const auto size = window.viewport_size();
        if (!editor) return ui::Element(std::move(root).child(ui::text(pin_property_bar_placeholder())));
        auto events = state->bar_row_events(*editor, window);
        const auto row = toolbar::editor_property_row_state(*editor, state->popup, state->light(), state->registry);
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
        auto popup = toolbar::render_property_popups(window, state->popup_state(*editor), state->popup_events(),
                                                     pin_property_popup_layout({size.width, size.height}),
                                                     pin_property_popup_anchor());
        if (popup) root = ui::Element(std::move(root).child(std::move(*popup)));
        return root;
    }

private:
    std::weak_ptr<PinPropertyBarWindow::State> state_;
};

}  // namespace

void PinPropertyBarWindow::State::run_word(toolbar::CaptureAction word) {
    const auto command = toolbar::action_command(word);
    const auto argument = toolbar::action_argument(word);
    using enum toolbar::CaptureCommand;
    const bool offered = command && [&] {
        switch (*command) {
            case SelectTool:
                if (auto chosen = host.select_annotation_tool(static_cast<Tool>(argument & 0xFF)); !chosen)
                    host.show_status(chosen.error().message());
                return true;
            case TogglePopup: {
                const auto kind = static_cast<PopupKind>(argument & 0xFF);
                const auto sub_index = static_cast<std::uint8_t>(argument >> 8);
                popup = toolbar::popup_matches(popup, kind, sub_index) ? OpenPopup{} : OpenPopup{kind, sub_index};
                return true;
            }
            case PickColor:
                if (auto* editor = host.annotation_editor())
                    open_color_picker(toolbar::ColorTarget::Annotation, editor->working_style.color);
                return true;
            case Undo: host.run_action(PinAction::of(PinCode::UndoAdjustment)); return true;
            case Redo: host.run_action(PinAction::of(PinCode::RedoAdjustment)); return true;
            default: return edit_selection(*command, word);
        }
    }();
    if (!offered) host.show_status({"贴图属性栏不支持此命令", "The pin property bar does not offer this command"});
    redraw();
    request_sync();
}

bool PinPropertyBarWindow::State::edit_selection(toolbar::CaptureCommand command, toolbar::CaptureAction word) {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor) return false;
    switch (command) {
        case toolbar::CaptureCommand::DeleteSelection: annotation::editor_delete_selection(*editor); break;
        case toolbar::CaptureCommand::ClearAll: annotation::editor_clear_objects(*editor); break;
        case toolbar::CaptureCommand::Duplicate: annotation::editor_duplicate_selection(*editor); break;
        case toolbar::CaptureCommand::GroupObjects: annotation::editor_group(*editor, true); break;
        case toolbar::CaptureCommand::UngroupObjects: annotation::editor_group(*editor, false); break;
        case toolbar::CaptureCommand::EnterGroup: annotation::editor_enter_group(*editor); break;
        case toolbar::CaptureCommand::ExitGroup: annotation::editor_leave_group(*editor); break;
        case toolbar::CaptureCommand::RootGroup: annotation::editor_leave_all_groups(*editor); break;
        // The angle rides in the word's high half.
        case toolbar::CaptureCommand::RotateSelection:
            annotation::editor_rotate_selection(*editor, std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32)));
            break;
        case toolbar::CaptureCommand::BringToFront: annotation::editor_arrange(*editor, true); break;
        case toolbar::CaptureCommand::SendToBack: annotation::editor_arrange(*editor, false); break;
        default: return false;
    }
    host.annotation_edited();
    return true;
}

void PinPropertyBarWindow::State::apply_style(const annotation::AnnotationStyle& style) {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor) return;
    annotation::editor_apply_style(*editor, style);
    host.annotation_edited();
    redraw();
    request_sync();
}

void PinPropertyBarWindow::State::apply_color(toolbar::ColorTarget target, std::uint32_t colour) {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor) return;
    auto style = editor->working_style;
    switch (target) {
        case toolbar::ColorTarget::Annotation:
            annotation::editor_apply_color(*editor, colour & 0xFFFFFF);
            host.annotation_edited();
            redraw();
            return;
        case toolbar::ColorTarget::TextOutline: style.text.outline_color = colour & 0xFFFFFF; break;
        case toolbar::ColorTarget::TextBackground: style.text.background_color = colour & 0xFFFFFF; break;
        // A pin's annotations have no finish rail.
        case toolbar::ColorTarget::FinishBorder:
        case toolbar::ColorTarget::FinishShadow: return;
    }
    apply_style(style);
}

void PinPropertyBarWindow::State::open_color_picker(toolbar::ColorTarget target, std::uint32_t colour) {
    toolbar::ColorPickerEvents events;
    events.apply = [weak = weak_from_this()](toolbar::ColorTarget applied, std::uint32_t picked) {
        auto self = weak.lock();
        if (!self) return;
        self->apply_color(applied, picked);
        if (self->popup.kind == PopupKind::CustomColor) self->popup = {};
        self->redraw();
        self->request_sync();
    };
    events.cancelled = [weak = weak_from_this()](toolbar::ColorTarget) {
        auto self = weak.lock();
        if (!self) return;
        if (self->popup.kind == PopupKind::CustomColor) self->popup = {};
        self->redraw();
        self->request_sync();
    };
    picker = toolbar::ColorPicker::create(target, colour & 0xFFFFFF, std::move(events), {});
    popup = {PopupKind::CustomColor, static_cast<std::uint8_t>(target)};
    redraw();
    request_sync();
}

void PinPropertyBarWindow::State::wheel_adjust(toolbar::WheelAdjustment adjustment, float notches) {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor || adjustment == toolbar::WheelAdjustment::Nothing || !std::isfinite(notches)) return;
    // Whole notches step the value; a smooth wheel's fraction waits for the next turn.
    wheel_carry += notches;
    const auto steps = static_cast<std::int32_t>(std::trunc(wheel_carry));
    if (steps == 0) return;
    wheel_carry -= static_cast<float>(steps);
    // The pointer is over the bar, not over the pin image: no object lies under it.
    const annotation::PixelPoint outside{-1'000'000, -1'000'000};
    if (annotation::editor_wheel_adjust(*editor, static_cast<annotation::StyleStepKind>(adjustment), steps,
                                        std::nullopt, outside, 0)) {
        host.annotation_edited();
        redraw();
        request_sync();
    }
}

toolbar::PropertyRowEvents PinPropertyBarWindow::State::row_events() {
    std::weak_ptr<State> weak = weak_from_this();
    const auto with = [weak](auto fn) {
        return [weak, fn](auto&&... args) {
            if (auto self = weak.lock()) fn(*self, std::forward<decltype(args)>(args)...);
        };
    };
    toolbar::PropertyRowEvents events;
    events.run = with([](State& s, toolbar::CaptureAction word) { s.run_word(word); });
    events.apply_style = with([](State& s, const annotation::AnnotationStyle& style) { s.apply_style(style); });
    events.wheel = with([](State& s, toolbar::WheelAdjustment a, float notches) { s.wheel_adjust(a, notches); });
    events.switch_tool = with([](State& s, Tool chosen) { s.run_word(toolbar::select_tool_action(chosen)); });
    events.set_highlighter_straight = with([](State& s, bool straight) {
        if (auto* editor = s.host.annotation_editor()) {
            auto style = editor->working_style;
            style.highlighter_shape = straight ? annotation::HighlighterShape::Line : annotation::HighlighterShape::Freehand;
            s.apply_style(style);
        }
    });
    events.open_color_picker = with([](State& s) {
        if (auto* editor = s.host.annotation_editor())
            s.open_color_picker(toolbar::ColorTarget::Annotation, editor->working_style.color);
    });
    events.icons = toolbar::embedded_icons();
    return events;
}

toolbar::PropertyRowEvents PinPropertyBarWindow::State::bar_row_events(annotation::AnnotationEditor& editor,
                                                                       ui::Window& window) {
    if (!watermark || watermark_editor != &editor) {
        std::weak_ptr<State> weak = weak_from_this();
        watermark = std::make_unique<toolbar::WatermarkInput>(editor, [weak] {
            if (auto self = weak.lock()) {
                self->host.annotation_edited();
                self->redraw();
            }
        });
        watermark_editor = &editor;
    }
    // Opens the box for the Watermark tool (with the keys of this window), follows the document,
    // or closes it for any other tool.
    watermark->sync(window);
    auto events = row_events();
    std::weak_ptr<State> weak = weak_from_this();
    events.clear_watermark = [weak] {
        auto self = weak.lock();
        ui::Window* bar_win = self ? self->bar_window() : nullptr;
        if (bar_win && self->watermark) self->watermark->clear(*bar_win);
    };
    events.watermark_input = [weak](float) -> std::optional<ui::Element> {
        auto self = weak.lock();
        ui::Window* bar_win = self ? self->bar_window() : nullptr;
        if (!bar_win || !self->watermark) return std::nullopt;
        return self->watermark->render(*bar_win, self->light());
    };
    return events;
}

toolbar::PropertyPopupState PinPropertyBarWindow::State::popup_state(const annotation::AnnotationEditor& editor) const {
    auto state = toolbar::editor_property_popup_state(
        editor, toolbar::editor_property_row_state(editor, popup, light(), registry));
    state.picker = picker;
    return state;
}

toolbar::PropertyPopupEvents PinPropertyBarWindow::State::popup_events() {
    std::weak_ptr<State> weak = weak_from_this();
    toolbar::PropertyPopupEvents events;
    events.row = row_events();
    events.apply_color = [weak](std::uint32_t colour) {
        if (auto self = weak.lock()) self->apply_color(toolbar::ColorTarget::Annotation, colour);
    };
    events.open_color_picker = [weak](toolbar::ColorTarget target, std::uint32_t colour) {
        if (auto self = weak.lock()) self->open_color_picker(target, colour);
    };
    events.parameter.registry = registry;
    // A committed value is one history step for the selected objects (a radius through the
    // editor's radius edits, its four corners included).
    events.parameter.host.apply = [weak](const parameter_control::ParameterSpec& spec, float value, const auto&,
                                         const auto&, const auto& corners) -> parameter_control::ApplyOutcome {
        auto self = weak.lock();
        annotation::AnnotationEditor* editor = self ? self->host.annotation_editor() : nullptr;
        if (!editor) return {false, std::nullopt};
        const auto applied = toolbar::apply_parameter_commit(*editor, spec, value, corners);
        if (!applied) return {false, applied.error().message()};
        if (*applied) {
            self->host.annotation_edited();
            self->redraw();
            self->request_sync();
        }
        return {true, std::nullopt};
    };
    events.parameter.host.closed = [weak](PopupKind, std::uint8_t) {
        auto self = weak.lock();
        if (!self) return;
        self->popup = {};
        self->redraw();
        self->request_sync();
    };
    return events;
}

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
    std::weak_ptr<State> weak = weak_from_this();
    BRIVANTA_TRY(bar, app.open_window(options, [weak](ui::Window&) { return std::make_shared<BarView>(weak); }));
    bar_focusable = focusable;
    ui::Window* window = bar_window();
    (void)platform::set_window_owner(window->native_window(), pin->native_window());
    if (app.has_global<PinContext>()) trace_initial_draw(*window, app.global<PinContext>().environment);
    window->show(false);
    return core::ok();
}

void PinPropertyBarWindow::State::close_popup_window() {
    if (app.window(popup_window)) (void)app.close_window(popup_window);
    popup_window = {};
    popup_shown.reset();
}

void PinPropertyBarWindow::State::close() {
    close_popup_window();
    watermark.reset();
    watermark_editor = nullptr;
    if (bar_window()) (void)app.close_window(bar);
    bar = {};
}

void PinPropertyBarWindow::State::sync() {
    annotation::AnnotationEditor* editor = host.annotation_editor();
    if (!editor || !toolbar_rect) {
        popup = {};
        failed = false;
        close();
        return;
    }
    const auto request = toolbar::property_bar_request(*editor);
    const Tool shown = request.tool;
    // The popups belong to the tool they were opened for.
    if (tool && *tool != shown) {
        close_popup_window();
        pin_property_bar::close_property_popup(popup);
        picker.reset();
        failed = false;
    }
    tool = shown;
    if (!pin_wants_property_bar(true, request.selection_count, shown)) {
        if (toolbar::is_property_popup(popup.kind)) popup = {};
        failed = false;
        close();
        return;
    }
    const float s = pin_chrome_scale(scale());
    const auto work = work_area_at(toolbar_rect->x + static_cast<std::int32_t>(toolbar_rect->width / 2),
                                   toolbar_rect->y + static_cast<std::int32_t>(toolbar_rect->height / 2));
    const auto extent = pin_property_bar::toolbar_popup_extent(rect_f(work), s, shown, request.selection_count,
                                                                        editor->text_edit.has_value());
    const auto rect = place_pin_property_bar(*toolbar_rect, desktop(work), s, {extent.width, extent.height}, toolbar_above);
    const bool focusable = pin_property_bar_takes_activation(shown);
    // Whether a window may take the keyboard is fixed when it is made, so a change makes it anew.
    if (bar_window() && bar_focusable != focusable) close();
    if (ui::Window* window = bar_window()) {
        if (window->physical_bounds() != physical(rect)) window->set_physical_bounds(physical(rect));
        window->refresh();
    } else if (!failed) {
        if (auto opened = open_bar(rect, focusable); !opened) {
            failed = true;
            host.show_status(opened.error().message());
            return;
        }
    }
    sync_popup(*editor);
}

void PinPropertyBarWindow::State::sync_popup(annotation::AnnotationEditor& editor) {
    ui::Window* bar_win = bar_window();
    if (!bar_win || !toolbar::is_property_popup(popup.kind)) {
        close_popup_window();
        return;
    }
    // Kinds without a fixed size are the parameter controls' large panel.
    const auto fixed = toolbar::property_popup_size(popup_state(editor), popup.kind);
    const auto size = pin_property_popup_window_size(
        pin_property_popup_content_size(static_cast<std::uint8_t>(*tool), !fixed.has_value(), fixed));
    std::optional<float> anchor_x;
    if (const auto id = toolbar::popup_anchor_id(popup.kind, popup.sub_index)) {
        if (const auto found = registry->centres().find(*id); found != registry->centres().end())
            anchor_x = found->second.x;
    }
    const auto bar_rect = desktop(bar_win->physical_bounds());
    const auto work = work_area_at(bar_rect.x + static_cast<std::int32_t>(bar_rect.width / 2),
                                   bar_rect.y + static_cast<std::int32_t>(bar_rect.height / 2));
    const auto rect = physical(place_pin_property_popup(bar_rect, desktop(work), scale(), size, anchor_x, toolbar_above));
    if (ui::Window* window = app.window(popup_window);
        window && popup_shown && toolbar::popup_matches(*popup_shown, popup.kind, popup.sub_index)) {
        if (window->physical_bounds() != rect) window->set_physical_bounds(rect);
        window->refresh();
        return;
    }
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
    options.show = false;
    std::weak_ptr<State> weak = weak_from_this();
    auto opened = app.open_window(options, [weak](ui::Window&) { return std::make_shared<PopupView>(weak); });
    if (!opened) {
        popup = {};
        host.show_status(opened.error().message());
        return;
    }
    popup_window = *opened;
    popup_shown = popup;
    ui::Window* window = app.window(popup_window);
    (void)platform::set_window_owner(window->native_window(), bar_win->native_window());
    if (app.has_global<PinContext>()) trace_initial_draw(*window, app.global<PinContext>().environment);
    window->show(false);
    activate_popup();
}

// The popup's fields are typed into, so it takes the keys, but only from its own pin: while
// another program is in front it stays unfocused.
void PinPropertyBarWindow::State::activate_popup() {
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
        facts.owner_exists = self->app.window(self->host.pin_window()) != nullptr;
        facts.both_on_guard_thread = true;
        facts.owner_is_root_owner = true;
        facts.foreground_root_is_owner = focused && (*focused == self->host.pin_window() || *focused == self->bar);
        if (popup_may_take_focus(facts)) shown->activate();
    });
}

PinPropertyBarWindow::PinPropertyBarWindow(ui::App& app, PinHost& host) : state_(std::make_shared<State>(app, host)) {}

PinPropertyBarWindow::~PinPropertyBarWindow() { state_->close(); }

void PinPropertyBarWindow::sync(const core::DesktopRect& toolbar, bool toolbar_above) {
    state_->toolbar_rect = toolbar;
    state_->toolbar_above = toolbar_above;
    state_->sync();
}

void PinPropertyBarWindow::close_popup() {
    State& s = *state_;
    if (!toolbar::is_property_popup(s.popup.kind)) return;
    pin_property_bar::close_property_popup(s.popup);
    s.close_popup_window();
    s.redraw();
}

void PinPropertyBarWindow::close() {
    state_->toolbar_rect.reset();
    state_->popup = {};
    state_->picker.reset();
    state_->tool.reset();
    state_->failed = false;
    state_->close();
}

}  // namespace brivanta::pin_window
