/*
 * Shows the toolbar, property row, popups and selection bar over the capture canvas and turns
 * their input into view actions, editor changes or toolbar moves. Each render works out the
 * placement from the selection, stores it, and builds the layer with callbacks into this object.
 * Commands come as packed words: run_word handles those the bars own and passes the others to the
 * run callback. Popups share the view's one popup slot, and the colour picker remembers the
 * editing state it was opened on. Drags, popups and hit rectangles use the placement stored by the
 * last render.
 */
#include "capture_window/capture_bars.hpp"

#include <QGuiApplication>
#include <QStyleHints>
#include <bit>
#include <cmath>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/wheel.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/selection_size.hpp"
#include "capture_window/selection_bar.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/editor_property_row.hpp"
#include "toolbar/theme.hpp"
#include "toolbar/toolbar_config.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::capture_window {

namespace {

using annotation::Tool;
using toolbar::PopupKind;

core::RectF rect_f(const image::PixelRect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height)};
}

}  // namespace

// Unpacks a toolbar word. Bits 8 to 15 become the action's second member and bits 16 to 23 its
// third, so a word ending in 0x0502 above its low byte gives 0x02 and then 0x05. None when the
// word stands for no command.
std::optional<capture_view::CaptureAction> capture_action_of(toolbar::CaptureAction word) {
    const auto kind = toolbar::action_command(word);
    if (!kind) return std::nullopt;
    capture_view::CaptureAction action{*kind, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16)};
    // The upper 32 bits are a float's bit pattern and are copied, not converted: 0x3F800000
    // becomes 1.0, not 1065353216. Other kinds leave the value at its default.
    if (*kind == capture_view::CaptureActionKind::RotateSelection)
        action.value = std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32));
    return action;
}

// The callbacks made here hold `this`, so the object has to stay at its address for as long as the
// rail, the watermark input or a picker may call back.
CaptureBars::CaptureBars(capture_view::CaptureView& view, toolbar::ToolbarConfig config,
                         std::function<void(const capture_view::CaptureAction&)> run, std::function<void()> redraw,
                         std::function<void()> capture_pointer)
    : view_(view),
      run_(std::move(run)),
      redraw_(std::move(redraw)),
      capture_pointer_(std::move(capture_pointer)),
      watermark_(view.editing.writable_editor(), [this] {
          view_.scene.invalidate();
          redraw_();
      }),
      config_(std::move(config)) {
    FinishRailActions actions;
    actions.redraw = [this] { redraw_(); };
    actions.close_popup = [this] { run_word(toolbar::toggle_popup_action(PopupKind::None)); };
    actions.open_color_dialog = [this](int target, std::uint32_t argb) {
        // The rail names its colours by number: 4 is the shadow, and any other number is taken as
        // the border.
        open_color_picker(target == 4 ? toolbar::ColorTarget::FinishShadow : toolbar::ColorTarget::FinishBorder, argb);
    };
    actions.focus_canvas = [](ui::Window& window) { window.blur(); };
    rail_ = std::make_shared<CaptureFinishRail>(view_, std::move(actions));
}

// A snapshot of what a picked colour would act on. A new piece of state that decides which objects
// or which picture get the colour has to be added here and to the comparison in
// picker_state_unchanged.
CaptureBars::PickerState CaptureBars::picker_state() const {
    const auto& editor = view_.editing.editor();
    return {editor.tool,
            editor.working_style,
            annotation::editor_selection_ids(editor),
            editor.document.revision,
            editor.document.change_stamp,
            editor.text_edit.has_value(),
            capture_view::selection_rect(view_),
            view_.frozen.source_stamp()};
}

// Without a snapshot the answer is no, so no colour is applied before a picker has been opened.
// Every member of the snapshot is compared; one difference is enough to refuse the colour.
bool CaptureBars::picker_state_unchanged() const {
    if (!picker_opened_on_) return false;
    const auto now = picker_state();
    const auto& then = *picker_opened_on_;
    return now.tool == then.tool && annotation::annotation_style_equals(now.style, then.style) &&
           now.selection == then.selection && now.revision == then.revision && now.change_stamp == then.change_stamp &&
           now.text_edit == then.text_edit && now.area == then.area && now.source_stamp == then.source_stamp;
}

// The area covered by the bars as of the last render, in the coordinates of the placement, and
// empty while they are hidden. render passes it on to the selection bar's layout, so shown_ and
// placement_ must be set before that.
std::vector<core::RectF> CaptureBars::rectangles() const {
    if (!shown_) return {};
    std::vector<core::RectF> rects{placement_.toolbar};
    // The Edit tool and Crop show no property row.
    if (placement_.tool != Tool::Edit && placement_.tool != Tool::Crop) rects.push_back(placement_.property_bar);
    return rects;
}

// The common entry for commands from the toolbar, the property row, the selection bar and the
// digit keys. Picking a colour and following the selection end here because they work on state the
// bars own; a word without a view action is dropped.
void CaptureBars::run_word(toolbar::CaptureAction word) {
    if (toolbar::action_command(word) == toolbar::CaptureCommand::PickColor) {
        open_color_picker(toolbar::ColorTarget::Annotation, view_.editing.editor().working_style.color);
        return;
    }
    if (toolbar::action_command(word) == toolbar::CaptureCommand::ToolbarFollow) {
        follow_selection();
        view_.popup.close();
        redraw_();
        return;
    }
    const auto action = capture_action_of(word);
    if (!action) return;
    // The tool is remembered for its group before the action runs, because digit_key and the
    // toolbar state take the group's tool from group_tools_.
    if (action->kind == capture_view::CaptureActionKind::SelectTool) {
        const auto tool = static_cast<Tool>(action->payload);
        if (const auto group = toolbar::group_of_tool(tool); group != toolbar::ToolGroup::None)
            group_tools_[static_cast<std::size_t>(group)] = action->payload;
    }
    // A popup opening closes the flyout: the two never show together.
    if (action->kind == capture_view::CaptureActionKind::TogglePopup ||
        action->kind == capture_view::CaptureActionKind::ToggleMore)
        toolbar::close_flyout(flyout_);
    run_(*action);
}

// Maps the keys 1 to 9 to the toolbar buttons in their configured order. False leaves the key to
// other handlers; true means it is used up, even when no tool was chosen.
bool CaptureBars::digit_key(const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    if (m.control || m.alt || m.shift || m.platform || m.function || key.key.size() != 1 || key.key[0] < '1' ||
        key.key[0] > '9')
        return false;
    // While a job holds the view, text is being typed or a popup is open, a digit belongs to
    // someone else and must not switch the tool. Without a selection there is no toolbar whose
    // buttons could be counted.
    if (view_.session.closing() || view_.jobs.saving() || view_.jobs.refresh() || view_.jobs.handing_over() ||
        view_.input_holds.toolbar_dragged() || view_.input_holds.watermark_focused() || view_.editing.editor().text_edit ||
        view_.popup.is_open() || !capture_view::selection_rect(view_))
        return false;
    // A held key is used up without acting, or each repeat would run the choice within the group
    // again.
    if (key.is_repeat) return true;
    const auto buttons = toolbar::toolbar_buttons_for_tools(config_);
    const auto index = static_cast<std::size_t>(key.key[0] - '1');
    // With five buttons, key 7 gives index 6, which is past the end: the key is used up and
    // nothing happens.
    if (index >= buttons.size()) return true;
    // Smart mosaic belongs to a fresh screen capture, which this window always shows.
    const auto tool = toolbar::next_tool_in_group(buttons[index], view_.editing.editor().tool, group_tools_, true, Tool::Edit);
    run_word(toolbar::select_tool_action(tool));
    return true;
}

bool CaptureBars::escape_key(const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    if (key.key != "escape" || m.control || m.alt || m.shift || m.platform || m.function) return false;
    // Only a pinned flyout takes Escape. For one opened by hovering the key is passed on, so
    // Escape keeps its other meaning there.
    if (flyout_.open == toolbar::kNoFlyout || !flyout_.pinned) return false;
    toolbar::close_flyout(flyout_);
    return true;
}

// Opens the picker for one colour target, or closes it when that target's picker is already
// showing. The target is also stored as the popup's sub-index, from which the property popup later
// tells the border's picker from the shadow's.
void CaptureBars::open_color_picker(toolbar::ColorTarget target, std::uint32_t colour) {
    if (view_.jobs.saving() || view_.jobs.recognising() || view_.jobs.refresh()) return;
    const auto sub_index = static_cast<std::uint8_t>(target);
    // The same button again closes the picker and returns to the popup it came from.
    if (picker_ && !picker_->model().closed() && picker_->model().target() == target &&
        view_.popup.current() == toolbar::OpenPopup{PopupKind::CustomColor, sub_index}) {
        // Reached only when the popup slot still shows this target. The picker object is kept
        // after its popup closes, so the object alone does not prove that it is on screen.
        picker_->cancel();
        return_from_picker(target);
        return;
    }
    toolbar::ColorPickerEvents events;
    // The dialog's OK hands the colour over and closes it, back to the popup it came from.
    events.apply = [this](toolbar::ColorTarget applied, std::uint32_t picked) {
        // A colour picked for an editing state that has since changed would land on the wrong
        // objects: it is refused and the picker stays open.
        if (view_.jobs.saving() || view_.jobs.recognising() || view_.jobs.refresh() || !picker_state_unchanged()) {
            capture_view::set_status(view_, {"编辑状态已改变，颜色未应用", "Editing state changed; color not applied"});
            redraw_();
            return;
        }
        apply_color(applied, picked);
        // Goes back only while the picker's popup still holds the slot, so that a popup opened in
        // the meantime is not pushed aside.
        if (view_.popup.is(PopupKind::CustomColor)) return_from_picker(applied);
    };
    // Cancel (or Escape) applies nothing and goes back, like OK, to the popup it came from.
    events.cancelled = [this](toolbar::ColorTarget cancelled) {
        if (view_.popup.is(PopupKind::CustomColor)) return_from_picker(cancelled);
    };
    // The picker works with 24-bit colours, so the top byte is cut off: 0xFF336699 goes in as
    // 0x336699. apply_color puts the opaque byte back for the finish colours.
    picker_ = toolbar::ColorPicker::create(target, colour & 0xFFFFFF, std::move(events), {});
    // Taken anew for each opening, so that a colour is judged against the state in which its own
    // picker was opened and not against an older one.
    picker_opened_on_ = picker_state();
    toolbar::close_flyout(flyout_);
    view_.popup.show(PopupKind::CustomColor, sub_index);
    redraw_();
}

// Chooses the popup by the colour's target: border and shadow share the finish popup. The
// annotation colour has no popup to go back to, so showing None clears the slot.
void CaptureBars::return_from_picker(toolbar::ColorTarget target) {
    const auto back = target == toolbar::ColorTarget::TextOutline      ? PopupKind::TextOutlineStyle
                      : target == toolbar::ColorTarget::TextBackground ? PopupKind::TextBackgroundStyle
                      : target == toolbar::ColorTarget::FinishBorder || target == toolbar::ColorTarget::FinishShadow
                          ? PopupKind::Finish
                          : PopupKind::None;
    view_.popup.show(back);
    redraw_();
}

// Sends the colour to the place that owns it: the editor's colour, a field of the text style, or
// the view's finish style. The text cases start from a copy of the working style, so its other
// fields keep their values.
void CaptureBars::apply_color(toolbar::ColorTarget target, std::uint32_t colour) {
    auto style = view_.editing.editor().working_style;
    switch (target) {
        case toolbar::ColorTarget::Annotation: annotation::editor_apply_color(view_.editing.writable_editor(), colour & 0xFFFFFF); break;
        case toolbar::ColorTarget::TextOutline:
            style.text.outline_color = colour & 0xFFFFFF;
            apply_style(style);
            break;
        case toolbar::ColorTarget::TextBackground:
            style.text.background_color = colour & 0xFFFFFF;
            apply_style(style);
            break;
        // The finish colours are the capture view's finish style; a picked colour is opaque.
        case toolbar::ColorTarget::FinishBorder: capture_view::set_selection_finish_color(view_, 1, 0xFF000000 | colour); break;
        // The second argument names the part, 0 for the shadow here and 1 for the border above.
        // Adding the alpha byte turns 0x336699 into 0xFF336699.
        case toolbar::ColorTarget::FinishShadow: capture_view::set_selection_finish_color(view_, 0, 0xFF000000 | colour); break;
    }
    view_.scene.invalidate();
    redraw_();
}

// A style can change annotations already drawn, so the scene is invalidated before the redraw.
// set_smart_effect only redraws, because it concerns regions not yet picked.
void CaptureBars::apply_style(const annotation::AnnotationStyle& style) {
    annotation::editor_apply_style(view_.editing.writable_editor(), style);
    view_.scene.invalidate();
    redraw_();
}

// Collects notches until they make whole steps. Three turns of 0.4 add up to 1.2: the first two do
// nothing, the third makes one step and leaves 0.2. A turn the other way is added with its sign
// and so takes back part of what was waiting.
void CaptureBars::wheel_adjust(toolbar::WheelAdjustment adjustment, float notches) {
    if (adjustment == toolbar::WheelAdjustment::Nothing || !std::isfinite(notches)) return;
    // The adjustments name the editor's style steps one for one; a smooth wheel's fraction waits
    // for the next turn.
    wheel_carry_ += notches;
    // Truncation goes toward zero, so -1.6 gives one step down and leaves -0.6. Rounding down
    // would already give two.
    const auto steps = static_cast<std::int32_t>(std::trunc(wheel_carry_));
    if (steps == 0) return;
    wheel_carry_ -= static_cast<float>(steps);
    const annotation::PixelPoint pointer{view_.pointer.position().x, view_.pointer.position().y};
    // The editor says whether anything changed; if not, neither the scene nor the window is
    // refreshed.
    if (annotation::editor_wheel_adjust(view_.editing.writable_editor(), static_cast<annotation::StyleStepKind>(adjustment), steps,
                                        std::nullopt, pointer, capture_view::capture_hit_tolerance(view_))) {
        view_.scene.invalidate();
        redraw_();
    }
}

// The smart redaction's effect for the regions still to be picked; only while the SmartMosaic
// tool works on a calm editor, as the smart redaction's own controls allow.
void CaptureBars::set_smart_effect(bool blur) {
    auto& editor = view_.editing.writable_editor();
    if (editor.tool != Tool::SmartMosaic || !annotation::editor_is_calm(editor) || view_.jobs.saving()) return;
    const Tool kind = blur ? Tool::Blur : Tool::Mosaic;
    // Choosing the effect already set costs no redraw.
    if (editor.smart_mosaic_effect.tool == kind) return;
    editor.smart_mosaic_effect.tool = kind;
    redraw_();
}

// Feeds clicks and hovering on a group's button into the flyout state. A click acts at once, while
// entering and leaving may hand back a timer, so a pointer that merely passes by need not open or
// close anything.
void CaptureBars::flyout_input(toolbar::FlyoutInput input, std::uint8_t group) {
    switch (input) {
        case toolbar::FlyoutInput::ChevronClick:
            // A click pins the flyout open; an open popup closes first.
            view_.popup.close();
            toolbar::flyout_chevron_click(flyout_, group);
            break;
        case toolbar::FlyoutInput::Enter: {
            // Hovering may open a flyout only while no popup is open, no press is held and the
            // editor has no gesture. Otherwise a drag crossing the toolbar would open one on its
            // way.
            const bool may_open = !view_.popup.is_open() && !view_.pointer_press.active() &&
                                  std::holds_alternative<std::monostate>(view_.editing.editor().gesture);
            start_flyout_timer(toolbar::flyout_button_enter(flyout_, group, may_open));
            break;
        }
        case toolbar::FlyoutInput::Leave: start_flyout_timer(toolbar::flyout_button_leave(flyout_, group)); break;
    }
    redraw_();
}

// The screen a selection belongs to is the one holding its centre. With screens meeting at x 1920,
// a selection from 1800 with width 400 has its centre at 2000 and belongs to the right one.
// Without a selection, or with the centre on no screen, the frozen capture's own screen is used.
std::size_t CaptureBars::selection_screen() const {
    const auto area = capture_view::selection_rect(view_);
    if (!area) return view_.frozen.screen_index();
    const core::Point<std::int32_t> centre{static_cast<std::int32_t>(area->x + area->width / 2),
                                           static_cast<std::int32_t>(area->y + area->height / 2)};
    return capture_view::screen_index_at(view_, centre).value_or(view_.frozen.screen_index());
}

// Starts a toolbar drag, or gives up the toolbar's own position on a double click. Popup and
// flyout are closed first, because they are placed by the toolbar that is about to move.
void CaptureBars::grip_pressed(const ui::MouseDownEvent& down) {
    if (view_.jobs.refresh() || down.button != ui::MouseButton::left) return;
    capture_view::capture_view_cancel_transient(view_);
    view_.popup.close();
    toolbar::close_flyout(flyout_);
    home_outline_.reset();
    // The first press of a double click has already begun a drag, so that drag is dropped together
    // with the position.
    if (down.click_count >= 2) {
        // A double click on the grip sends the toolbar back to following the selection.
        drag_.reset();
        anchor_ = {};
    } else {
        const auto threshold = static_cast<float>(QGuiApplication::styleHints()->startDragDistance());
        // Hands over the toolbar's place, its anchor and the selection's screen as they are at the
        // press; drag_to works from these. The platform's drag distance is given for both
        // thresholds.
        drag_ = toolbar::begin_toolbar_drag(down.position.x, down.position.y, placement_.toolbar.x, placement_.toolbar.y,
                                            anchor_, selection_screen(), view_.session.scale_factor(), threshold, threshold);
        if (capture_pointer_) capture_pointer_();
    }
    redraw_();
}

// Handles one pointer move of a toolbar drag, or its end when `release` is set. It does nothing
// without a drag, so callers may pass on moves freely.
void CaptureBars::drag_to(ui::Point pointer, bool release) {
    if (!drag_) return;
    // The pointer is scaled to the pixels of the selection and the screens: at 1.5 the point 100,
    // 40 becomes 150, 60. A factor of zero or less counts as 1.
    const float scale = view_.session.scale_factor() > 0 ? view_.session.scale_factor() : 1.0f;
    const float x = pointer.x * scale, y = pointer.y * scale;
    const core::Point<std::int32_t> pixel{static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
    // A pointer on no screen, as in a gap between two of them, stays with the drag's screen.
    const auto pointer_screen = capture_view::screen_index_at(view_, pixel).value_or(drag_->screen);
    // Home is where the toolbar would stand if it followed the selection. None means that the
    // selection is gone, and the drag ends with it.
    const auto home = capture_bars_placement(view_, config_);
    if (!home) {
        drag_.reset();
        return;
    }
    // Lets the drag code ask where the toolbar would stand for an anchor it is trying. It holds
    // `home` by reference, so it must not be kept beyond this call.
    const toolbar::PlaceToolbar place = [this, &home](const toolbar::ToolbarAnchor& anchor) {
        return capture_bars_placement(view_, config_, anchor).value_or(*home);
    };
    const auto home_screen = selection_screen();
    const auto result = release ? toolbar::finish_toolbar_drag(*drag_, x, y, pointer_screen, home->toolbar, home_screen, place)
                                : toolbar::toolbar_drag_step(*drag_, x, y, pointer_screen, home->toolbar, home_screen, place);
    // Only the anchor is stored here; the next render turns it into a placement. That keeps the
    // dragged toolbar and the one drawn afterwards on the same calculation.
    anchor_ = result.anchor;
    // The outline shows the home place only while the drag is snapped to it, and a release takes
    // it away.
    home_outline_ = result.snapped && !release ? std::optional(result.home) : std::nullopt;
    if (release) drag_.reset();
    redraw_();
}

// Breaks a drag off but keeps the anchor, so the toolbar stays where the last move put it.
// follow_selection is the one that resets the anchor.
void CaptureBars::end_drag() {
    drag_.reset();
    home_outline_.reset();
    redraw_();
}

// Resets the anchor along with the drag, which makes the next placement go by the selection. It
// does not redraw; run_word does that after closing the popup.
void CaptureBars::follow_selection() {
    drag_.reset();
    home_outline_.reset();
    anchor_ = {};
}

void CaptureBars::start_flyout_timer(const std::optional<toolbar::FlyoutTimer>& timer) {
    // None asks for no new wait, and a timer already running is left to run.
    if (!timer) return;
    // The newest timer replaces the older one; its generation makes any that still fire harmless.
    flyout_timer_ = ui::timer_once(timer->delay_ms, [this, generation = timer->generation] {
        toolbar::flyout_timer_fired(flyout_, generation);
        redraw_();
    });
}

// Gathers what one frame of the layer shows from the view, the editor and the bars' own fields.
// placement_ must already be this frame's, and render adds the selection bar afterwards.
toolbar::CaptureLayerState CaptureBars::layer_state() const {
    const auto& editor = view_.editing.editor();
    toolbar::CaptureLayerState state;
    auto& bar = state.toolbar;
    bar.light = view_.switches.light_appearance();
    bar.current_tool = editor.tool;
    bar.config = config_;
    bar.group_tools = group_tools_;
    bar.popup = view_.popup.current();
    bar.flyout = flyout_;
    bar.undo_available = !editor.document.undo_stack.empty();
    bar.redo_available = !editor.document.redo_stack.empty();
    bar.registry = registry_;
    // Takes the popup set just above, so the row and the toolbar agree on which popup is open.
    state.properties = toolbar::editor_property_row_state(editor, bar.popup, view_.switches.light_appearance(), registry_);
    state.placement = placement_;
    state.shown_tool = state.properties.request.tool;
    state.magnifier = view_.switches.magnifier();
    state.guides = view_.switches.guides_enabled();
    state.cursor = view_.frozen.include_cursor();
    state.highlight = home_outline_;
    // The group commands the editor allows for the selection and its group scope.
    state.command_available = [this](toolbar::CaptureCommand command) {
        // Reads the editor when the question is asked, not when the state was built, so the answer
        // fits the selection of that moment.
        const auto& e = view_.editing.editor();
        switch (command) {
            case toolbar::CaptureCommand::GroupObjects: return annotation::editor_can_group(e);
            case toolbar::CaptureCommand::UngroupObjects: return annotation::editor_can_ungroup(e);
            case toolbar::CaptureCommand::EnterGroup: return annotation::editor_selection_group(e).has_value();
            // Leaving a group and going to the root both need an open group scope, so they are
            // allowed together.
            case toolbar::CaptureCommand::ExitGroup:
            case toolbar::CaptureCommand::RootGroup: return !annotation::editor_current_scope(e).empty();
            default: return true;
        }
    };
    return state;
}

// Adds the listeners to one panel and hands it back. The mark only sets a flag and does not stop
// the event, so it does not replace the panel's own handling.
ui::Element CaptureBars::marked(ui::Element panel) {
    // The canvas under the bars listens for presses too: a pointer event that reached a panel is
    // marked so the canvas leaves it to the panel.
    const auto mark = [this](const ui::InputEvent&, ui::EventContext&) { pointer_hit_ = true; };
    return std::move(panel)
        .on(ui::EventType::mouse_down, mark)
        .on(ui::EventType::mouse_up, mark)
        .on(ui::EventType::mouse_move, mark)
        .on(ui::EventType::scroll_wheel, mark);
}

// Ties the layer's callbacks to this object. They hold `this`, and some hold the window by
// reference, so the layer must not be used after either is gone. Commands share one closure that
// ends in run_word.
toolbar::CaptureLayerEvents CaptureBars::layer_events(ui::Window& window) {
    const toolbar::IconSource icons = toolbar::embedded_icons();
    const auto run = [this](toolbar::CaptureAction word) { run_word(word); };
    toolbar::CaptureLayerEvents events;
    events.toolbar.run = run;
    events.toolbar.flyout = [this](toolbar::FlyoutInput input, std::uint8_t group) { flyout_input(input, group); };
    events.toolbar.grip_pressed = [this](const ui::MouseDownEvent& down) { grip_pressed(down); };
    events.toolbar.icons = icons;
    auto& row = events.properties;
    row.run = run;
    row.apply_style = [this](const annotation::AnnotationStyle& style) { apply_style(style); };
    row.switch_tool = [run](Tool tool) { run(toolbar::select_tool_action(tool)); };
    row.wheel = [this](toolbar::WheelAdjustment adjustment, float notches) { wheel_adjust(adjustment, notches); };
    // Changes one field in a copy of the working style and applies the whole, so the other style
    // settings stay as they are.
    row.set_highlighter_straight = [this](bool straight) {
        auto style = view_.editing.editor().working_style;
        style.highlighter_shape = straight ? annotation::HighlighterShape::Line : annotation::HighlighterShape::Freehand;
        apply_style(style);
    };
    row.open_color_picker = [this] {
        open_color_picker(toolbar::ColorTarget::Annotation, view_.editing.editor().working_style.color);
    };
    row.set_smart_blur = [this](bool blur) { set_smart_effect(blur); };
    // Done leaves the smart redaction for the pointer tool, as Enter does.
    row.leave_smart_selection = [run] { run(toolbar::select_tool_action(Tool::Edit)); };
    row.clear_watermark = [this, &window] { watermark_.clear(window); };
    row.watermark_input = [this, &window](float) { return watermark_.render(window, view_.switches.light_appearance()); };
    row.apply_lasso = [run] { run(toolbar::capture_action(toolbar::CaptureCommand::ApplyLasso)); };
    row.clear_lasso = [run] { run(toolbar::capture_action(toolbar::CaptureCommand::ClearLasso)); };
    row.icons = icons;
    events.close_flyout = [this] { toolbar::close_flyout(flyout_); };
    // Entering the panel counts at once, while leaving it may start a timer, which gives the
    // pointer time to cross back to the button.
    events.flyout_pointer = [this](bool inside) {
        if (inside)
            toolbar::flyout_panel_enter(flyout_);
        else
            start_flyout_timer(toolbar::flyout_panel_leave(flyout_));
    };
    // Uses the layout render has just stored, so the bar is drawn in the place worked out to keep
    // clear of the toolbar.
    events.selection_bar = [this, icons, run]() -> std::optional<ui::Element> {
        if (!selection_bar_) return std::nullopt;
        return render_selection_bar(view_, *selection_bar_, {run, rail_, icons, registry_});
    };
    // The bars' own popups come first; when selection_popup gives none, the property popups are
    // drawn. `row` is captured as a copy, because the name refers to a member of the local
    // `events`, which ends with this function.
    events.property_popup = [this, &window, row](const toolbar::ToolbarLayout& layout,
                                                 std::optional<core::PointF> anchor) -> std::optional<ui::Element> {
        if (auto popup = selection_popup(layout, anchor, window)) return popup;
        auto state = toolbar::editor_property_popup_state(view_.editing.editor(), layer_state().properties);
        // The popup gets the compaction level of the row's placement, so that both go by the same
        // one.
        state.compaction_level = placement_.compaction_level;
        state.picker = picker_;
        // The finish colours' picker stands beside the selection bar while there is one, else
        // at the rail's custom button.
        if (const auto target = view_.popup.page(); view_.popup.is(PopupKind::CustomColor) &&
                                                       (target == 3 || target == 4)) {
            // The selection bar gives the picker a whole rectangle, while the rail gives only the
            // point of its custom button. If the rail has no point under that name, the anchor
            // stays unset.
            if (selection_bar_) {
                state.picker_rect = toolbar::place_popup_beside_anchor(
                    selection_bar_->bar, selection_bar_->bounds, toolbar::kColorPickerWidth, toolbar::kColorPickerHeight);
            } else {
                const auto points = rail_->element_points();
                if (const auto at = points->find(target == 3 ? "finish-border-custom" : "finish-shadow-custom"); at != points->end())
                    state.picker_anchor = core::PointF{at->second.x, at->second.y};
            }
        }
        toolbar::PropertyPopupEvents popup_events;
        popup_events.row = row;
        popup_events.apply_color = [this](std::uint32_t colour) { apply_color(toolbar::ColorTarget::Annotation, colour); };
        popup_events.open_color_picker = [this](toolbar::ColorTarget target, std::uint32_t colour) {
            open_color_picker(target, colour);
        };
        popup_events.parameter.registry = registry_;
        // A committed value is one style change: one history step for the selected objects.
        popup_events.parameter.host.apply = [this](const parameter_control::ParameterSpec& spec, float value, const auto&,
                                                   const auto&, const auto& corners) -> parameter_control::ApplyOutcome {
            // There are three endings: an error goes back as a refusal with its message, a value
            // that changes nothing is accepted without a redraw, and a real change refreshes scene
            // and window.
            const auto applied = toolbar::apply_parameter_commit(view_.editing.writable_editor(), spec, value, corners);
            if (!applied) return {false, applied.error().message()};
            if (*applied) {
                view_.scene.invalidate();
                redraw_();
            }
            return {true, std::nullopt};
        };
        popup_events.parameter.host.closed = [this](PopupKind, std::uint8_t) {
            view_.popup.close();
            redraw_();
        };
        return toolbar::render_property_popups(window, state, popup_events, layout, anchor);
    };
    return events;
}

// Draws the size and finish popups, which hang on the selection bar when there is one and on the
// toolbar otherwise. None for other kinds sends the caller on to the property popups.
std::optional<ui::Element> CaptureBars::selection_popup(const toolbar::ToolbarLayout& layout,
                                                        std::optional<core::PointF> anchor, ui::Window& window) {
    const auto kind = view_.popup.kind();
    // The help overlay is the window's own, centred on the screen (it shows without an area too).
    if (kind == PopupKind::SelectionSize) {
        constexpr float width = 312, height = 252;
        const auto rect = selection_bar_
                              ? toolbar::place_popup_beside_anchor(selection_bar_->bar, selection_bar_->bounds, width, height)
                              : toolbar::place_toolbar_popup(layout, width, height, anchor, false);
        const auto& palette = theme::palette_for(view_.switches.light_appearance());
        auto popup = toolbar::popup_frame("selection-size-popup", rect, palette);
        // The input exists only while the view holds a size entry for this popup. Without one, a
        // hint fills the same frame.
        if (size_input_) {
            popup = ui::Element(std::move(popup).p(12).child(size_input_->render(window, palette)));
        } else {
            const auto text = settings::pick_ui_text("请先选择截图区域", "Select a capture region first");
            popup = ui::Element(std::move(popup)
                                    .items(ui::Align::center)
                                    .justify(ui::Justify::center)
                                    .font_size(12)
                                    .text_color(ui::rgb(palette.text_muted))
                                    .child(ui::text(std::string(text))));
        }
        return toolbar::anchored(std::move(popup), "toolbar-popup", registry_);
    }
    if (kind != PopupKind::Finish) return std::nullopt;
    const auto area = capture_view::selection_rect(view_);
    // The finish popup is given the area's width and height, so nothing is drawn without a
    // selection, even if the slot still names it.
    if (!area) return std::nullopt;
    constexpr float kFinishWidth = 296;
    // Clamping works on a copy; the finish style stored in the view is not changed by drawing the
    // popup.
    auto clamped = view_.output.finish_style();
    const save_panel::FinishRailState rail_state{view_.output.finish_preset(),
                                                 selection_finish::copy_clamped_selection_finish_style(clamped), false,
                                                 capture_view::selection_finish_editable(view_),
                                                 rail_->finish_parameters_shown()};
    // The height depends on which finish parameters are shown and must be known before placing,
    // since both placements take the full size.
    const float height = save_panel::finish_popup_content_height(rail_state);
    // Beside the selection bar the popup is aligned with the finish button: a bar at x 200 with an
    // offset of 60 gives 260.
    const auto rect = selection_bar_ ? toolbar::place_selection_bar_popup(*selection_bar_, kFinishWidth, height,
                                                                          selection_bar_->bar.x + selection_bar_->finish_offset)
                                     : toolbar::place_toolbar_popup(layout, kFinishWidth, height, anchor, true);
    auto popup = ui::div()
                     .absolute()
                     .left(rect.x)
                     .top(rect.y)
                     .size(rect.width, rect.height)
                     .child(save_panel::render_selection_finish_popup(rail_, area->width, area->height, window));
    return toolbar::anchored(std::move(popup), "toolbar-popup", registry_);
}

// Works out where the toolbar and property row go without storing anything. drag_to calls it
// several times with trial anchors, so it has to stay free of side effects. None means exactly
// that there is no selection.
std::optional<toolbar::ToolbarPlacement> capture_bars_placement(const capture_view::CaptureView& view,
                                                                const toolbar::ToolbarConfig& config,
                                                                const toolbar::ToolbarAnchor& anchor) {
    const auto area = capture_view::selection_rect(view);
    if (!area) return std::nullopt;
    const auto request = toolbar::property_bar_request(view.editing.editor());
    toolbar::ToolbarPlacementInput input;
    input.shown_tool = request.tool;
    input.selection_count = request.selection_count;
    input.text_edit_open = view.editing.editor().text_edit.has_value();
    input.buttons = toolbar::toolbar_buttons_for_tools(config);
    std::size_t screen = view.frozen.screen_index();
    // A position set by dragging names its own screen. Otherwise the screen under the selection's
    // centre counts, by the same rule as in selection_screen; the two must stay alike, or a drag
    // would start from another screen than the one drawn on.
    if (anchor.explicit_position) {
        screen = static_cast<std::size_t>(anchor.screen);
    } else {
        const core::Point<std::int32_t> centre{static_cast<std::int32_t>(area->x + area->width / 2),
                                               static_cast<std::int32_t>(area->y + area->height / 2)};
        screen = capture_view::screen_index_at(view, centre).value_or(view.frozen.screen_index());
    }
    // An index past the list of screens falls back to the whole canvas, so the toolbar still gets
    // bounds to stay in.
    input.screen = screen < view.frozen.screens().size() ? rect_f(view.frozen.screens()[screen]) : rect_f(capture_view::canvas_rect(view));
    return toolbar::capture_toolbar_placement(input, rect_f(*area), view.session.scale_factor(), anchor);
}

// Brings the size input in line with the view once per frame. It is dropped when the popup or the
// view's size entry goes, and made anew when the entry's origin changes.
void CaptureBars::sync_size_input() {
    const bool open = view_.popup.is(PopupKind::SelectionSize) && view_.selection.size_input();
    if (!open) {
        size_input_.reset();
        return;
    }
    // The same origin keeps the same object, so what has been typed is not lost with every frame.
    if (size_input_ && size_input_->origin() == *view_.selection.size_input()) return;
    SizeInputHost host;
    host.apply = [this](const capture_view::SelectionSizeOrigin& origin, const PixelRect& rect) {
        return capture_view::apply_selection_size(view_, origin, rect);
    };
    host.close = [this] { capture_view::close_selection_size(view_); };
    host.redraw = redraw_;
    size_input_ = std::make_shared<SelectionSizeInput>(*view_.selection.size_input(), view_.frozen.desktop_origin(), std::move(host));
}

// Builds one frame of the bars, and the order counts. The placement comes first because
// rectangles() needs it for the selection bar's layout; the input fields are synchronised before
// the state and the callbacks that draw them are made.
std::optional<ui::Element> CaptureBars::render(ui::Window& window) {
    // The view keeps the process theme's light flag of this frame, which every bar, popup and
    // the painter read.
    view_.switches.set_light_appearance(theme::theme_is_light(window.app()));
    // The bars follow the area through its drags too, so a click right after a drag finds them
    // where they are drawn.
    shown_ = false;
    // Each early return leaves shown_ false, so rectangles() is empty and hidden bars claim no
    // part of the canvas.
    if (view_.session.closing() || view_.jobs.refresh() || view_.switches.toolbar_hidden()) return std::nullopt;
    const auto placement = capture_bars_placement(view_, config_, anchor_);
    if (!placement) return std::nullopt;
    shown_ = true;
    // This copy is what a grip press and the popups work with until the next frame, so they go by
    // what was drawn.
    placement_ = *placement;
    sync_size_input();
    watermark_.sync(window);
    // A tool chosen by its letter key is its group's last-used tool too.
    if (const auto group = toolbar::group_of_tool(view_.editing.editor().tool); group != toolbar::ToolGroup::None)
        group_tools_[static_cast<std::size_t>(group)] = static_cast<std::uint8_t>(view_.editing.editor().tool);
    // The selection bar keeps clear of the toolbar and the property row.
    selection_bar_ = selection_bar_layout(view_, rectangles());
    auto state = layer_state();
    state.selection_bar = selection_bar_;
    auto layer = toolbar::render_capture_toolbar_layer(state, layer_events(window));
    // The children are marked one by one and not the layer as a whole, so a press between two
    // panels still belongs to the canvas.
    for (auto& panel : layer.children) panel = marked(std::move(panel));
    return layer;
}

}  // namespace brivanta::capture_window
