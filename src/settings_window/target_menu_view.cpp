#include "settings_window/target_menu_view.hpp"

#include "settings/ui_language.hpp"
#include "settings_window/custom_target_row.hpp"
#include "settings_window/settings_controls.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "translate/service_choices.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

std::optional<TargetMenuKey> menu_key(std::string_view name) {
    using enum TargetMenuKey;
    if (name == "escape") return escape;
    if (name == "enter") return enter;
    if (name == "space") return space;
    if (name == "up") return up;
    if (name == "down") return down;
    if (name == "left") return left;
    if (name == "right") return right;
    return std::nullopt;
}

}  // namespace

ui::Element TargetMenuView::selector(const settings::Settings& working, const WidgetContext& widgets,
                                     const ControlAction& opened, const ControlAction& changed) {
    const auto& palette = widgets.palette;
    const bool translating = !working.translate_profile.empty();
    const auto choice = translate::parse_target_choice(working.translate_target);
    auto label = tight(ui::div()).flex_row().items(ui::Align::center).gap(6).grow(1);
    if (std::holds_alternative<translate::AutoTarget>(choice)) {
        label = std::move(label).child(tight(ui::text(std::string(pick_ui_text("自动", "Auto")))).no_wrap())
                    .child(muted_text(std::string(pick_ui_text("中英互译", "zh ⇄ en")), widgets, 13));
    } else if (const auto* language = std::get_if<settings::TranslationLanguage>(&choice)) {
        label = std::move(label).child(tight(ui::text(std::string(language->native_name))).no_wrap());
    } else {
        label = std::move(label).child(tight(ui::text(std::get<std::string>(choice))).no_wrap());
    }
    const bool open = translating && menu_.open;
    auto box = tight(ui::div()).flex_row().items(ui::Align::center).gap(8).h(ui::Length::px(32)).min_w(ui::Length::px(168))
                   .max_w(ui::Length::px(240)).padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(6)).font_size(13)
                   .border(ui::Edges::all(1)).border_color(ui::rgb(open ? palette.accent : palette.border))
                   .bg(ui::rgb(palette.surface)).child(std::move(label))
                   .child(toolbar::toolbar_icon(open ? toolbar::icon::kChevronUp : toolbar::icon::kChevron, palette.text_muted,
                                                settings_icons(), 16));
    // While text translation is off the row is dimmed and the selector opens nothing.
    if (!translating) return probed(std::move(box).id_as("settings-translation-target").opacity(0.6f),
                                    "settings-translation-target", widgets);
    return control(std::move(box), "settings-translation-target", widgets, [this, opened, changed](ui::Window& window) {
        menu_.highlight.reset();
        menu_.open = !menu_.open;
        if (menu_.open) {
            opened(window);
            window.focus(focus_);
        }
        changed(window);
    });
}

ui::Element TargetMenuView::menu(const settings::Settings& working, const WidgetContext& widgets, const RunControl& run) {
    const auto& palette = widgets.palette;
    const auto choice = translate::parse_target_choice(working.translate_target);
    const auto item = [&](int index, const std::string& id, ui::Element label, std::string side, bool selected) {
        auto row = tight(ui::div()).flex_row().items(ui::Align::center).gap(8).h(ui::Length::px(32))
                       .padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(5)).font_size(13)
                       .hover_bg(ui::rgb(palette.hover)).child(std::move(label).shrink(0)).child(tight(ui::div()).grow(1));
        if (menu_.highlight == index) row = std::move(row).bg(ui::rgb(palette.selected));
        // The second text of a language is at most 96 px; Auto's explanation takes what it needs.
        if (!side.empty()) {
            auto second = muted_text(std::move(side), widgets).no_wrap().overflow_hidden();
            row = std::move(row).child(index == 0 ? std::move(second) : std::move(second).max_w(ui::Length::px(96)));
        }
        if (selected) row = std::move(row).child(toolbar::toolbar_icon(toolbar::icon::kConfirm, palette.accent, settings_icons(), 14));
        return control(std::move(row), id, widgets, [run, id](ui::Window& window) { run(id, window); });
    };
    const auto name = [&](std::string text, bool selected) {
        auto label = tight(ui::text(std::move(text))).no_wrap();
        if (selected) label = std::move(label).font_weight(ui::FontWeight::semibold).text_color(ui::rgb(palette.accent));
        return label;
    };
    const auto divider = [&] { return ui::div().h(ui::Length::px(1)).margin(ui::Edges{6, 0, 6, 0}).bg(ui::rgb(palette.border)); };
    const bool automatic = std::holds_alternative<translate::AutoTarget>(choice);
    auto column = tight(ui::div()).id_as("settings-translation-target-menu").flex_col().w(ui::Length::px(344)).p(4)
                      .rounded(ui::Corners::all(8)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                      .bg(ui::rgb(palette.surface)).track_focus(focus_)
                      .child(item(0, translation_target_id("auto"), name(std::string(pick_ui_text("自动", "Auto")), automatic),
                                  std::string(pick_ui_text("中文译成英文，其它译成简体中文",
                                                           "Chinese → English, others → Simplified Chinese")),
                                  automatic))
                      .child(divider());
    const auto* known = std::get_if<settings::TranslationLanguage>(&choice);
    for (std::size_t pair = 0; pair < std::size(kTranslationTargets); pair += 2) {
        auto line = tight(ui::div()).flex_row();
        for (std::size_t at = pair; at < pair + 2 && at < std::size(kTranslationTargets); ++at) {
            const auto language = settings::find_translation_language(kTranslationTargets[at]);
            if (!language) continue;
            const bool selected = known && known->code == language->code;
            std::string side;
            if (settings::ui_language_is_english()) {
                if (language->english_name != language->native_name) side = std::string(language->english_name);
            } else if (!language->code.starts_with("zh")) {
                side = std::string(language->chinese_name);
            }
            line = std::move(line).child(tight(item(static_cast<int>(at) + 1, translation_target_id(language->code),
                                                    name(std::string(language->native_name), selected), side, selected))
                                             .w(ui::Length::px(168)));
        }
        column = std::move(column).child(std::move(line));
    }
    const auto* typed = std::get_if<std::string>(&choice);
    column = std::move(column).child(divider()).child(
        item(kTargetMenuOther, std::string(kOtherTargetId),
             typed ? name(*typed, true) : name(std::string(pick_ui_text("其它语言…", "Other language…")), false),
             std::string(pick_ui_text("输入名称或代码", "Name or code")), typed != nullptr));
    return probed(std::move(column), "settings-translation-target-menu", widgets)
        .on(ui::EventType::key_down, [this, run](const ui::InputEvent& event, ui::EventContext& context) {
            const auto* key = std::get_if<ui::KeyDownEvent>(&event);
            const auto mapped = key ? menu_key(key->key) : std::nullopt;
            if (!mapped) return;
            const auto outcome = handle_target_menu_key(menu_, *mapped);
            if (!outcome.consumed) return;
            context.stop_propagation();
            if (outcome.save) run(translation_target_id(*outcome.save), context.window());
            else if (outcome.open_custom) run(std::string(kOtherTargetId), context.window());
            else context.window().refresh();
        });
}

}  // namespace brivanta::settings_window
