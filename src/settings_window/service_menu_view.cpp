/*
 * Draws a selector box for each service kind and the menu of profiles belonging to it. One
 * optional kind records which menu is open, so opening one replaces the other. A click on the box
 * changes that state, while a click on a menu row only hands its id to the caller, which has to
 * store the choice and close the menu. Both elements read the chosen profile from the working
 * settings at each build.
 */
#include "settings_window/service_menu_view.hpp"

#include "settings/service_profiles.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/settings_controls.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

// The result refers into `working`, so it must not be kept beyond those settings. Any kind other
// than translate reads the formula profile.
const std::string& chosen_id(const settings::Settings& working, translate::ServiceKind kind) {
    return kind == translate::ServiceKind::translate ? working.translate_profile : working.formula_profile;
}

std::string option_id(translate::ServiceKind kind, std::string_view profile) {
    return kind == translate::ServiceKind::translate ? translate_service_id(profile) : formula_service_id(profile);
}

}  // namespace

ui::Element ServiceMenuView::selector(const settings::Settings& working, translate::ServiceKind kind,
                                      const WidgetContext& widgets, const ControlAction& opened,
                                      const ControlAction& changed) {
    const auto& palette = widgets.palette;
    // This is null both for an empty id and for an id that matches no profile; the box then reads
    // Off.
    const auto* profile = settings::find_service_profile(working, chosen_id(working, kind));
    const bool open = open_ == kind;
    // A missing key is looked for only when a profile was found and its service requires one. It
    // turns the border to the danger color, except while the menu is open, when the accent color
    // wins.
    const bool missing_key = profile && translate::profile_requires_key(*profile) && profile->api_key.empty();
    auto label = profile ? tight(ui::text(settings::pick_ui_text_pair(settings::service_profile_display_name(*profile))))
                               .no_wrap().grow(1)
                         : muted_text(std::string(pick_ui_text("关闭", "Off")), widgets, 13).grow(1);
    auto box = tight(ui::div()).flex_row().items(ui::Align::center).gap(8).w(ui::Length::px(220)).h(ui::Length::px(32))
                   .padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(6)).font_size(13).border(ui::Edges::all(1))
                   .border_color(ui::rgb(open ? palette.accent : missing_key ? palette.danger : palette.border))
                   .bg(ui::rgb(palette.surface)).child(std::move(label))
                   .child(toolbar::toolbar_icon(open ? toolbar::icon::kChevronUp : toolbar::icon::kChevron, palette.text_muted,
                                                settings_icons(), 16));
    const std::string id = kind == translate::ServiceKind::translate ? "settings-translation-translate-service"
                                                                     : "settings-translation-formula-service";
    // The handler keeps `this`, so the view must outlive the control.
    return control(std::move(box), id, widgets, [this, kind, opened, changed](ui::Window& window) {
        // The state is read again at the click, since it may have changed after the build. With
        // the translate menu open, a click on the formula box switches to formula, and a second
        // click there closes it.
        const bool opening = open_ != kind;
        // This must come before `open_` is set: if the callback closes menus through close(), it
        // would otherwise clear the one being opened.
        if (opening) opened(window);
        open_ = opening ? std::optional(kind) : std::nullopt;
        changed(window);
    });
}

ui::Element ServiceMenuView::menu(const settings::Settings& working, translate::ServiceKind kind,
                                  const WidgetContext& widgets, const RunControl& run) {
    const auto& palette = widgets.palette;
    const auto& chosen = chosen_id(working, kind);
    // Capturing by reference is fine for this helper because it is called only before menu()
    // returns.
    const auto row = [&](const std::string& profile, std::string name, std::string model) {
        // Off, the row with an empty id, is also marked when the stored id matches no profile. A
        // leftover id "x" thus checks Off here, in agreement with the selector's label.
        const bool selected = profile == chosen || (profile.empty() && !settings::find_service_profile(working, chosen));
        auto title = tight(ui::text(std::move(name))).no_wrap().font_weight(ui::FontWeight::semibold);
        if (selected) title = std::move(title).text_color(ui::rgb(palette.accent));
        auto line = tight(ui::div()).flex_row().items(ui::Align::center).gap(8).h(ui::Length::px(32))
                        .padding(ui::Edges::xy(10, 0)).rounded(ui::Corners::all(5)).font_size(13)
                        .hover_bg(ui::rgb(palette.hover)).child(std::move(title).shrink(0)).child(tight(ui::div()).grow(1));
        // Off has no model, and a long model name is cut at 110 pixels so that it cannot push the
        // check mark out of the row.
        if (!model.empty())
            line = std::move(line).child(muted_text(std::move(model), widgets).no_wrap().overflow_hidden().max_w(ui::Length::px(110)));
        if (selected) line = std::move(line).child(toolbar::toolbar_icon(toolbar::icon::kConfirm, palette.accent, settings_icons(), 14));
        const auto id = option_id(kind, profile);
        // The click comes after the helper's references have ended, so `run` and the id are copied
        // into the handler.
        return control(std::move(line), id, widgets, [run, id](ui::Window& window) { run(id, window); });
    };
    const std::string menu_id = kind == translate::ServiceKind::translate ? "settings-translation-translate-menu"
                                                                          : "settings-translation-formula-menu";
    auto column = tight(ui::div()).id_as(menu_id).flex_col().w(ui::Length::px(260)).p(4).rounded(ui::Corners::all(8))
                      .border(ui::Edges::all(1)).border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.surface));
    for (const auto& option : translate::collect_service_options(working, kind))
        column = std::move(column).child(row(option.id, settings::pick_ui_text_pair(option.name), option.model));
    // Off is added after the loop, so the menu has this row even when no profile is available. Its
    // control id is built from an empty profile id.
    column = std::move(column).child(row("", std::string(pick_ui_text("关闭", "Off")), ""));
    return probed(std::move(column), menu_id, widgets);
}

}  // namespace brivanta::settings_window
