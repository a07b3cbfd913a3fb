/*
 * Draws the card for editing one quick action and turns clicks and typing into changes of its
 * working copy. Opening fills the two inputs from that copy; after that, chips and drop-downs
 * change the copy directly, while the typed name and id stay in the inputs until Apply passes them
 * on. Each render builds the elements anew from the copy and installs the handler the inputs call.
 * Enter and Apply run through the caller's guard, and other edits clear the list's status and then
 * report a change.
 */
#include "settings_window/quick_action_editor.hpp"

#include "settings/quick_action_recipe.hpp"
#include "settings/ui_language.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;
using settings::pick_ui_text_pair;

// Sources are numbered 0 to 4. This count and the next must stay at 10 or below, because the chip
// ids are read back through a single digit.
constexpr std::uint8_t kSourceCount = 5;
constexpr std::uint8_t kStepCount = 9;  // "None" and the eight steps

// Tested by id alone: an action counts as built-in when defaults exist under its id, however much
// its other fields were changed.
bool is_built_in(std::string_view id) { return settings::default_quick_action(id).has_value(); }

ui::Element labelled(std::string label, ui::Element field, const WidgetContext& widgets) {
    return tight(ui::div()).flex_col().gap(6).child(muted_text(std::move(label), widgets, 13)).child(std::move(field));
}

// An empty slot reads "None" on its button and among the options.
std::string step_text(std::uint8_t step) {
    return step == 0 ? std::string(pick_ui_text("无", "None")) : pick_ui_text_pair(settings::quick_action_step_label(step));
}

// The digit after `prefix` in a control's id.
std::uint8_t value_after(std::string_view id, std::string_view prefix) {
    return static_cast<std::uint8_t>(id.size() > prefix.size() ? id[prefix.size()] - '0' : 0);
}

}  // namespace

// Both inputs hold callbacks that capture `this`, so the editor must stay at one address while
// they can fire, and the list must outlive it. The callbacks go through field_event_ instead of
// holding a handler themselves, which lets each render swap the handler without creating the
// inputs again and losing their text.
QuickActionEditor::QuickActionEditor(QuickActionsList& list) : list_(list) {
    const auto owner = [this] {
        toolbar::TextFieldOwner result;
        // The inputs call back only while the card is drawn.
        result.on_event = [this](toolbar::TextFieldEvent event) {
            if (field_event_) field_event_(event);
        };
        return result;
    };
    name_ = toolbar::TextField::create(toolbar::TextFieldModel::form("", {"动作名称", "Action name"}), owner());
    id_ = toolbar::TextField::create(toolbar::TextFieldModel::form("", {"动作 ID", "Action ID"}), owner());
}

bool QuickActionEditor::composing() const { return name_->model().composing() || id_->model().composing(); }

// When the card can't open, the inputs and the list's status are left as they are. The status is
// cleared only after success, so a message about an earlier action doesn't stand over the new
// card.
void QuickActionEditor::begin(std::optional<std::string> id) {
    if (!card_.begin(list_, id ? std::optional<std::string_view>(*id) : std::nullopt)) return;
    const auto& pending = *card_.pending();
    name_->model().set_text(pending.name);
    id_->model().set_text(pending.id);
    list_.clear_status();
}

// The result can be dropped: a refusal leaves the card pending, so the next render still shows it,
// and the reason is in the list's status.
void QuickActionEditor::apply() { (void)card_.apply(list_, name_->model().text(), id_->model().text()); }

// The card of a new action has no editing id, which equals no string, so resetting or deleting any
// row leaves it open.
void QuickActionEditor::closed(std::string_view id) {
    if (card_.editing_id() == id) card_.revert();
}

std::optional<ui::Element> QuickActionEditor::render(ui::Window& window, const WidgetContext& widgets,
                                                     const std::function<void(ui::Window&, std::function<void()>)>& guarded,
                                                     const ControlAction& changed) {
    // Without a working copy the handler goes too, so a late event from an input does nothing.
    if (!card_.pending()) {
        field_event_ = {};
        return std::nullopt;
    }
    const auto& palette = widgets.palette;
    const auto& pending = *card_.pending();
    // Keeps the window's handle and looks the window up when the event arrives, as the handler is
    // stored past this call and the window may be gone by then. The two callbacks are copied for
    // the same reason.
    field_event_ = [this, guarded, changed, app = &window.app(), handle = window.handle()](toolbar::TextFieldEvent event) {
        auto* target = app->window(handle);
        if (!target) return;
        // Enter ends here, so the status that Apply has just written isn't cleared by the lines
        // below, which serve ordinary edits.
        if (event == toolbar::TextFieldEvent::Submit) return guarded(*target, [this] { apply(); });
        list_.clear_status();
        changed(*target);
    };
    // The setters of the working copy clear the status and are not guarded.
    const auto set = [this, changed](std::function<void(QuickActionCard&)> change) {
        return [this, changed, change = std::move(change)](ui::Window& target) {
            change(card_);
            list_.clear_status();
            changed(target);
        };
    };
    // The same for chips, whose handler also gets the id of the chip clicked. The returned handler
    // holds its own copy of `set`, since it outlives this render; the inner lambda may use
    // references because it is called at once.
    const auto choose = [&set](std::function<void(QuickActionCard&, const std::string&)> change) {
        return [set, change = std::move(change)](const std::string& id, ui::Window& target) {
            set([&](QuickActionCard& card) { change(card, id); })(target);
        };
    };

    // The choice follows the id in the working copy, not the text typed so far, so typing a
    // built-in id for a new action doesn't turn the input into fixed text. For a built-in action
    // the hidden input still holds the id that begin() put there.
    ui::Element id_field = is_built_in(pending.id)
        ? tight(ui::div()).flex_row().items(ui::Align::center).h(ui::Length::px(36)).padding(ui::Edges::xy(10, 0))
              .rounded(ui::Corners::all(6)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
              .bg(ui::rgb(palette.hover)).text_color(ui::rgb(palette.text_muted)).child(ui::text(pending.id))
        : probed(id_->render(window, "quick-id-field", palette), "quick-id-field", widgets);

    std::vector<Segment> sources;
    for (std::uint8_t source = 0; source < kSourceCount; ++source)
        sources.push_back({"quick-source-" + std::to_string(source),
                           pick_ui_text_pair(settings::quick_action_source_label(source)), pending.recipe.source == source});

    auto steps = tight(ui::div()).flex_col().gap(8);
    for (std::size_t slot = 0; slot < pending.recipe.steps.size(); ++slot) {
        const auto step = pending.recipe.steps[slot];
        // The slot counts from 0 in ids and from 1 in the label: the second slot is "quick-step-1"
        // but reads "Step 2".
        const auto id = "quick-step-" + std::to_string(slot);
        auto button = ui::div().flex_row().items(ui::Align::center).h(ui::Length::px(32)).padding(ui::Edges::xy(12, 0))
                          .rounded(ui::Corners::all(6)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                          .bg(ui::rgb(palette.surface)).hover_bg(ui::rgb(palette.hover)).font_size(13)
                          .child(ui::text(step_text(step) + " ▾"));
        auto line = tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
                        .child(muted_text(std::string(pick_ui_text("步骤 ", "Step ")) + std::to_string(slot + 1), widgets, 13)
                                   .w(ui::Length::px(56)))
                        .child(control(std::move(button), id, widgets,
                                       set([slot](QuickActionCard& card) { card.toggle_picker(slot); })));
        steps = std::move(steps).child(std::move(line));
        // Options follow only the slot whose drop-down is open. With none open the picker is
        // empty, which differs from every slot, so each one is skipped.
        if (card_.picker() != slot) continue;
        std::vector<Segment> options;
        for (std::uint8_t value = 0; value < kStepCount; ++value)
            options.push_back({id + "-" + std::to_string(value), step_text(value),
                               step == value});
        // The options sit directly under their slot's line. The slot and the prefix are captured
        // by value because the click comes after this loop has ended; for slot 1, "quick-step-1-4"
        // sets step 4, and "quick-step-1-0" empties the slot.
        steps = std::move(steps).child(segmented(std::move(options), widgets,
                                                 choose([slot, prefix = id + "-"](QuickActionCard& card, const std::string& chosen) {
                                                     card.set_step(slot, value_after(chosen, prefix));
                                                 })).flex_wrap());
    }

    auto card = tight(ui::div()).flex_col().gap(14).padding(ui::Edges::all(16)).rounded(ui::Corners::all(8))
                    .border(ui::Edges::all(1)).border_color(ui::rgb(palette.accent)).bg(ui::rgb(palette.control))
                    .child(tight(ui::text(std::string(pick_ui_text("编辑快捷动作", "Edit quick action"))))
                               .font_size(15).font_weight(ui::FontWeight::semibold))
                    .child(labelled(std::string(pick_ui_text("动作名称", "Action name")),
                                    probed(name_->render(window, "quick-name-field", palette), "quick-name-field", widgets),
                                    widgets))
                    .child(labelled(std::string(pick_ui_text("命令行 ID", "Command line ID")), std::move(id_field), widgets))
                    .child(muted_text(std::string(pick_ui_text("仅字母、数字、连字符和下划线；内置 ID 固定。",
                                                               "Letters, digits, hyphens and underscores; built-in IDs are fixed.")),
                                      widgets))
                    .child(labelled(std::string(pick_ui_text("采集源", "Capture source")),
                                    segmented(std::move(sources), widgets,
                                              choose([](QuickActionCard& c, const std::string& chosen) {
                                                  c.set_source(value_after(chosen, "quick-source-"));
                                              })).flex_wrap(),
                                    widgets))
                    .child(control(tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
                                       .child(ui::text(std::string(pick_ui_text("先编辑再执行", "Edit first"))).grow(1))
                                       .child(switch_track(pending.recipe.edit_first, widgets)),
                                   "quick-edit-first", widgets, set([](QuickActionCard& c) { c.flip_edit_first(); })))
                    .child(std::move(steps))
                    .child(tight(ui::div()).flex_row().items(ui::Align::center).gap(12)
                               .child(ui::text(std::string(pick_ui_text("写入历史", "History"))).grow(1))
                               .child(segmented({{"quick-history-0", std::string(pick_ui_text("跟随设置", "Follow setting")),
                                                  !pending.recipe.skip_history},
                                                 {"quick-history-1", std::string(pick_ui_text("不写入", "Never")),
                                                  pending.recipe.skip_history}},
                                                widgets, choose([](QuickActionCard& c, const std::string& chosen) {
                                                    // The two chips end in 0 and 1, so the last
                                                    // character alone tells whether history is skipped.
                                                    c.set_skip_history(chosen.ends_with('1'));
                                                }))));
    // The broken rule is shown while the user is still choosing, but Apply stays clickable.
    if (const auto error = card_.recipe_error())
        card = std::move(card).child(ui::text(pick_ui_text_pair(*error)).font_size(12).text_color(ui::rgb(palette.danger)));
    // Turns a plain action into a click handler that goes through the guard, as Enter does.
    const auto run = [guarded](std::function<void()> action) {
        return [guarded, action = std::move(action)](ui::Window& target) { guarded(target, action); };
    };
    return std::move(card).child(
        tight(ui::div()).flex_row().gap(8).justify(ui::Justify::end)
            // Revert leaves the status line as it is.
            .child(action_button("quick-revert", std::string(pick_ui_text("取消修改", "Revert")), false, widgets,
                                 [this, guarded](ui::Window& target) {
                                     // With a composition open, the click is handed to the guard
                                     // with an empty action and the card stays, so this click
                                     // drops no edits. Otherwise the card closes at once, and the
                                     // window is refreshed here because `changed` isn't called on
                                     // this path.
                                     if (composing()) return guarded(target, [] {});
                                     revert();
                                     target.refresh();
                                 }))
            .child(action_button("quick-apply", std::string(pick_ui_text("应用", "Apply")), true, widgets,
                                 run([this] { apply(); }))
                       .font_weight(ui::FontWeight::semibold)));
}

}  // namespace brivanta::settings_window
