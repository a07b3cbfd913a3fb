/*
 * Builds the settings window and ties its pages to one shared draft of the settings and one status
 * line. SettingsNavigation decides which page or tab is up, and render() draws the navigation
 * column, the chosen content and the status from the current state. Clicks come back as callbacks
 * that change a page object or the draft, copy the outcome into draft_.status and ask for a
 * refresh. Besides clicks, a repeating timer, window activation and key presses during a hotkey
 * recording drive the view. A saved hotkey starts a second timer, which polls for the resident's
 * report until it arrives or the checks run out.
 */
#include "settings_window/settings_view.hpp"

#include "core/time.hpp"
#include "settings/command_binding.hpp"
#include "settings/config_recovery.hpp"
#include "settings/hotkey.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/help_page.hpp"
#include "settings_window/hotkey_status_report.hpp"
#include "settings_window/hotkeys_tab.hpp"
#include "settings_window/ime_guard.hpp"
#include "settings_window/resident_notices.hpp"
#include "settings_window/settings_controls.hpp"
#include "settings_window/settings_tab_pages.hpp"
#include "settings_window/settings_window_registry.hpp"
#include "settings_window/quick_actions_section.hpp"
#include "settings_window/save_tab.hpp"
#include "settings_window/toolbar_tab.hpp"
#include "toolbar/toolbar_store.hpp"
#include "ui/app.hpp"

namespace brivanta::settings_window {
namespace {

using settings::pick_ui_text;

// The longest a page request from another start normally waits before tick() picks it up: the view
// looks four times a second.
constexpr int kTickMs = 250;
// The tabs whose contents this window shows, in navigation order.
constexpr SettingsTab kShownTabs[] = {SettingsTab::general, SettingsTab::capture, SettingsTab::pin,
                                      SettingsTab::translation, SettingsTab::hotkeys, SettingsTab::save,
                                      SettingsTab::toolbar};

// A reading of zero or below becomes 0, because casting a negative value to unsigned would wrap:
// -1 would turn into 18446744073709551615.
std::uint64_t counter_now() {
    const auto now = core::qpc_now();
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

}  // namespace

namespace {

// The pins and library pages are not built: a request for them shows the settings page.
bool shown_here(SettingsPage page) { return page == SettingsPage::settings || page == SettingsPage::help; }

}  // namespace

// A given tab wins over the page: (help, save) opens the settings page on Save, while (help, none)
// opens Help with General remembered behind it. (pins, none) falls back to the settings page on
// General. Afterwards page_ is settings or help and tab_ is never `none`.
SettingsNavigation::SettingsNavigation(SettingsPage page, SettingsTab tab)
    : page_(!shown_here(page) || tab != SettingsTab::none ? SettingsPage::settings : page),
      tab_(tab == SettingsTab::none ? SettingsTab::general : tab) {}

// Unlike the constructor, this refuses a page that is not shown here and stays put. tab_ is
// untouched, so coming back from Help finds the tab that was open before.
bool SettingsNavigation::switch_page(SettingsPage page) {
    if (!shown_here(page) || page == page_) return false;
    page_ = page;
    return true;
}

// The remembered tab counts as a move while Help is up: with tab_ at Save, asking for Save from
// Help returns true and brings the settings page back. The same request on the settings page
// returns false.
bool SettingsNavigation::switch_tab(SettingsTab tab) {
    if (tab == SettingsTab::none || (page_ == SettingsPage::settings && tab == tab_)) return false;
    page_ = SettingsPage::settings;
    tab_ = tab;
    return true;
}

// Members are initialized in the order the class declares them, not the order written here.
// services_ comes first because the parameter is moved into it and the later initializers read the
// member; draft_ must exist before image_translation_ takes its working settings. The notify
// callbacks hold their own copy of the environment, but custom_target_ keeps this view and a
// reference to the window, so both must outlive it.
SettingsView::SettingsView(ui::Window& window, SettingsViewServices services, SettingsPage page, SettingsTab tab)
    : services_(std::move(services)),
      native_(window.native_window()),
      navigation_(page, tab),
      draft_{settings::load_settings(services_.places), std::nullopt},
      quick_actions_(services_.places, [env = services_.environment] { notify_resident_settings_changed(env); }),
      quick_editor_(quick_actions_),
      hotkeys_({services_.places, [env = services_.environment] { notify_resident_settings_changed(env); },
                [env = services_.environment, native = native_](bool start) {
                    notify_resident_hotkey_recording(env, native, start);
                },
                counter_now, &quick_actions_}),
      toolbar_(toolbar::load_toolbar_config(services_.places.data_dir),
               [dir = services_.places.data_dir](const toolbar::ToolbarConfig& config) {
                   return toolbar::save_toolbar_config(dir, config);
               }),
      save_(services_.places),
      save_fields_(save_),
      image_translation_(services_.places, draft_.working,
                         [env = services_.environment] { notify_resident_settings_changed(env); }),
      service_profiles_(services_.places, services_.environment),
      custom_target_(services_.places, [this, &window] { return effects(window); }) {
    (void)mark_settings_window(native_, services_.places.data_dir);
    // The timer keeps the app and the window's handle, not pointers to the view or window, and
    // gets both afresh through update_root at each tick.
    ui::App* app = &window.app();
    const auto handle = window.handle();
    // Page requests handed over by another start take effect within a tick, active or not.
    tick_ = ui::timer_repeat(kTickMs, [app, handle] {
        (void)app->update_root<SettingsView>(handle, [](SettingsView& view, ui::Window& w) { view.tick(w); });
    });
    // The callback captures this view, so the subscription is a member. Being declared last, it is
    // the first member destroyed, before the state the callback uses.
    activation_ = window.observe_activation([this](bool active, ui::Window& w) { on_activation(active, w); });
}

// render() attaches this focus handle to the root element, whose key handler feeds the recorder.
bool SettingsView::recorder_has_focus(const ui::Window& window) const { return recorder_focus_.is_focused(window); }

// The body runs before any member is destroyed, so a recording still going is stopped while
// hotkeys_ and the callbacks it holds are intact. The unmarking uses the same window and data
// directory as the marking in the constructor.
SettingsView::~SettingsView() {
    hotkeys_.stop_recording();
    unmark_settings_window(native_, services_.places.data_dir);
}

// Bundles what an applied choice may trigger: telling the resident, redrawing the app's windows
// and switching the theme. The callbacks hold the app and partly this view, so the bundle must not
// be used after either is gone.
settings::ChoiceEffects SettingsView::effects(ui::Window& window) {
    ui::App* app = &window.app();
    return {settings::language_environment(services_.environment),
            [env = services_.environment] { notify_resident_settings_changed(env); },
            [app] { app->refresh_windows(); },
            [app, this] {
                // The draft is read when this runs, not when the bundle is built, so the new theme
                // has to be in draft_.working before the call.
                theme::refresh_theme_state(static_cast<theme::ThemeMode>(draft_.working.theme), *app);
            }};
}

// Asking for the page already shown returns before anything else, so it does not cancel a
// recording. A status already on screen stays when the page changes, which differs from
// show_tab().
void SettingsView::show_page(SettingsPage page, ui::Window& window) {
    if (!navigation_.switch_page(page)) return;
    if (hotkeys_.is_recording()) stop_recording_notice("已取消录制，保留原有快捷键。", "Recording canceled; the previous hotkey is kept.");
    window.refresh();
}

// The old status is cleared before the recording check: in the other order the cancellation notice
// would be wiped as soon as it was set.
void SettingsView::show_tab(SettingsTab tab, ui::Window& window) {
    if (!navigation_.switch_tab(tab)) return;
    draft_.status.reset();
    if (hotkeys_.is_recording()) stop_recording_notice("已取消录制，保留原有快捷键。", "Recording canceled; the previous hotkey is kept.");
    window.refresh();
}

// The given text goes straight into the draft and replaces any status there; what hotkeys_ itself
// reports about stopping is not shown.
void SettingsView::stop_recording_notice(const char* zh, const char* en) {
    hotkeys_.stop_recording();
    draft_.status = core::BilingualText{zh, en};
}

// Runs a choice control by its element id. Ids that affect an open menu are dealt with first, then
// the id goes on to run_settings_control, which works on the draft.
void SettingsView::run_control(const std::string& id, ui::Window& window) {
    // Choosing another language only swaps the menu for the typed-language row. It returns before
    // run_settings_control, so no choice is applied yet.
    if (id == kOtherTargetId) {
        target_menu_.state().open = false;
        custom_target_.open(draft_.working, window);
        window.refresh();
        return;
    }
    // Picking a service closes its menu here, since menu state lives in this view and not in the
    // draft.
    if (id.starts_with("settings-translation-translate-option-") || id.starts_with("settings-translation-formula-option-"))
        service_menu_.close();
    // A language chosen from the menu closes it and the typed-language row.
    if (id.starts_with("settings-translation-target-")) {
        target_menu_.state().open = false;
        custom_target_.close();
    }
    (void)run_settings_control(draft_, services_.places, id, effects(window));
    // The refresh covers all of the app's windows and happens whatever run_control's choice
    // returned, so a closed menu also disappears when the choice itself changed nothing.
    window.app().refresh_windows();
}

// The window is activated even if show_page() finds the page already up, so a repeated request
// still brings the window forward.
void SettingsView::tick(ui::Window& window) {
    if (const auto page = take_page_request(native_)) {
        show_page(*page, window);
        window.activate();
    }
}

void SettingsView::on_activation(bool active, ui::Window& window) {
    if (!active) {
        // A recording ends when the window loses activation. The status line is left as it was, as
        // no text is copied into the draft here.
        if (hotkeys_.is_recording()) {
            hotkeys_.cancel_recording();
            window.refresh();
        }
        return;
    }
    // This goes straight to navigation_ instead of show_page(), because the refresh at the end of
    // this function redraws anyway.
    if (const auto page = take_page_request(native_)) navigation_.switch_page(*page);
    // What another process changed meanwhile shows on return.
    const auto stored = settings::load_settings(services_.places);
    // These four fields alone are taken from the stored settings; all other fields of the working
    // draft keep the values this window already has.
    draft_.working.pin_zoom_anchor = stored.pin_zoom_anchor;
    draft_.working.theme = stored.theme;
    draft_.working.language = stored.language;
    draft_.working.ocr_profile = stored.ocr_profile;
    theme::refresh_theme_state(static_cast<theme::ThemeMode>(stored.theme), window.app());
    // Texts are picked by language while rendering, so a true result redraws all windows of the
    // app and not just this one.
    if (settings::resolve_ui_language(stored.language, settings::language_environment(services_.environment)))
        window.app().refresh_windows();
    window.refresh();
}

// Turns one key press into the recorded hotkey, a refusal or a cancellation. Auto-repeat events
// are dropped, so holding a key down does not submit it again and again.
void SettingsView::on_key(const ui::KeyDownEvent& key, ui::Window& window) {
    if (!hotkeys_.is_recording() || key.is_repeat) return;
    // Modifiers arrive as key presses of their own. For Ctrl+Shift+A the presses of Ctrl and Shift
    // return in the loop below with the recording still on, and only A goes on to be parsed, with
    // kCtrl and kShift set.
    static constexpr std::string_view kModifierNames[] = {"control", "ctrl", "alt", "shift", "win", "super", "cmd", "meta"};
    for (const auto name : kModifierNames)
        if (key.key == name) return;
    // Modifiers are not looked at here, so Ctrl+Escape cancels as well and no combination with
    // Escape can be recorded.
    if (key.key == "escape") {
        hotkeys_.cancel_recording();
        draft_.status = hotkeys_.status();
        window.refresh();
        return;
    }
    // The parentheses are needed: ?: binds more loosely than |, so without them the four terms
    // would collapse into one nested condition.
    const std::uint32_t bits = (key.modifiers.control ? settings::kCtrl : 0) | (key.modifiers.alt ? settings::kAlt : 0) |
                               (key.modifiers.shift ? settings::kShift : 0) |
                               (key.modifiers.platform ? settings::kWin : 0);
    const auto hotkey = settings::parse_hotkey_key(key.key, bits);
    // A refused combination does not end the recording; the next key press comes through on_key()
    // again and can still succeed.
    if (!hotkey) {
        const auto& text = hotkey.error().message();
        // A quick action's recording shows the bare refusal.
        draft_.status = hotkeys_.recording_quick_action()
                            ? text
                            : core::BilingualText{text.zh + "；请重新按组合键，Esc 取消。",
                                                  text.en + "; press another combination, or Esc to cancel."};
    } else {
        // The hotkey is applied first because await_registration() looks at the pending save that
        // this step may leave behind.
        hotkeys_.apply_recorded_hotkey(hotkey->modifiers, hotkey->key);
        draft_.status = hotkeys_.status();
        await_registration(window);
    }
    window.refresh();
}

// Starts one polling timer per save, told apart by the save's stamp. Without a pending save, or
// when that stamp is already awaited, it returns, so callers may call it after every edit without
// restarting the count. awaited_stamp_ is 0 while no wait is running.
void SettingsView::await_registration(ui::Window& window) {
    const auto& pending = hotkeys_.pending();
    if (!pending || pending->stamp == awaited_stamp_) return;
    awaited_stamp_ = pending->stamp;
    ui::App* app = &window.app();
    const auto handle = window.handle();
    // The count belongs to this timer's callback, so each new wait starts from zero instead of
    // inheriting checks used up by an earlier save.
    auto checks = std::make_shared<int>(0);
    const std::uint64_t stamp = awaited_stamp_;
    registration_wait_ = ui::timer_repeat(kRegistrationCheckMs, [app, handle, checks, stamp] {
        (void)app->update_root<SettingsView>(handle, [&](SettingsView& view, ui::Window& w) {
            // A tick left over from an earlier wait finds another stamp here and does nothing, so
            // it cannot settle or time out the newer save.
            if (view.awaited_stamp_ != stamp) return;
            const auto& waiting = view.hotkeys_.pending();
            // The wait is over when no save is pending any more, or when the status read for this
            // saved value and stamp settles it.
            const bool done = !waiting || view.hotkeys_.check_registration(read_hotkey_status(
                                             view.services_.places.data_dir, waiting->saved, waiting->stamp));
            // The counter rises only on a check that settled nothing, since && skips the increment
            // once done is true. The wait is given up on unsettled check number
            // kRegistrationChecks, about kRegistrationChecks times kRegistrationCheckMs after it
            // began.
            if (!done && ++*checks >= kRegistrationChecks) view.hotkeys_.registration_timed_out(stamp);
            // pending() is asked again because the timeout above may have ended the wait even
            // though done is still false.
            if (done || !view.hotkeys_.pending()) {
                view.draft_.status = view.hotkeys_.status();
                view.awaited_stamp_ = 0;
                // Drops the timer from within its own callback; after this only the parameter w is
                // used, none of the captured values.
                view.registration_wait_ = {};
            }
            w.refresh();
        });
    });
}

// Builds the column from kShownTabs with Help added at the end. Entries hold only their target and
// this view, and lead through show_tab() or show_page(), so a click also gets their handling of a
// running recording.
ui::Element SettingsView::navigation_column(const WidgetContext& widgets) {
    const auto& palette = widgets.palette;
    auto entry = [&](const std::string& id, std::string label, bool selected, ControlAction action) {
        auto item = tight(ui::div()).flex_row().items(ui::Align::center).padding(ui::Edges::xy(12, 8)).rounded(ui::Corners::all(6))
                        .font_size(14).child(ui::text(std::move(label)).no_wrap());
        if (selected) item = std::move(item).bg(ui::rgb(palette.selected)).font_weight(ui::FontWeight::semibold);
        else item = std::move(item).hover_bg(ui::rgb(palette.hover));
        return control(std::move(item), id, widgets, std::move(action));
    };
    auto column = ui::div().flex_col().gap(2).w(ui::Length::px(200)).min_w(ui::Length::px(200)).min_h(ui::Length::px(0)).padding(ui::Edges{12, 8, 12, 8})
                      .bg(ui::rgb(palette.control)).border(ui::Edges{0, 1, 0, 0}).border_color(ui::rgb(palette.border))
                      .child(ui::div().h(ui::Length::px(48)).flex_row().items(ui::Align::center).padding(ui::Edges::xy(12, 0))
                                 .child(ui::text("Lumetra").font_size(16).font_weight(ui::FontWeight::semibold)))
                      .child(ui::div().padding(ui::Edges{12, 12, 4, 12}).child(
                          muted_text(std::string(pick_ui_text("设置", "Settings")), widgets)));
    for (const auto tab : kShownTabs) {
        const auto& info = settings_tab_info(tab);
        // While Help is up no tab is highlighted, although navigation_ still remembers one.
        const bool selected = navigation_.page() == SettingsPage::settings && navigation_.tab() == tab;
        column = std::move(column).child(entry(std::string(info.element_id), settings::pick_ui_text_pair(info.title), selected,
                                               [this, tab](ui::Window& window) { show_tab(tab, window); }));
    }
    // The empty growing element takes up the free height and so pushes Help to the bottom of the
    // column.
    column = std::move(column).child(ui::div().grow(1)).child(
        entry("main-page-help", std::string(pick_ui_text("帮助", "Help")), navigation_.page() == SettingsPage::help,
              [this](ui::Window& window) { show_page(SettingsPage::help, window); }));
    return column;
}

// Builds the body of the current page from the page objects, which outlive each render; the
// elements themselves are made anew. Callbacks act on the window they are handed, while
// frame_window serves the parts that need a window during building.
ui::Element SettingsView::content(ui::Window& frame_window, const WidgetContext& widgets) {
    // Help reads the stored settings at each render instead of the draft.
    if (navigation_.page() == SettingsPage::help) return help_page(settings::load_settings(services_.places), widgets);
    const auto run = [this](const std::string& id, ui::Window& window) { run_control(id, window); };
    const ChoicePageInput input{draft_.working, draft_.working.theme, widgets, run};
    switch (navigation_.tab()) {
        case SettingsTab::capture:
            return capture_tab(input, finish_action_row(quick_actions_, widgets, [this](ui::Window& window) {
                                   draft_.status = quick_actions_.status();
                                   window.refresh();
                               }));
        case SettingsTab::pin: return pin_tab(input);
        case SettingsTab::translation: {
            const auto redraw = [](ui::Window& target) { target.refresh(); };
            // The IME guard of every action on the tab spans all its inputs.
            const auto composing = [this] {
                return image_translation_.composing() || service_profiles_.composing() || custom_target_.composing();
            };
            auto image_rows = image_translation_.rows(frame_window, draft_, widgets, composing, redraw);
            // Restored defaults close the target menu and the typed-language row.
            if (shown_restores_ != image_translation_.model().restores()) {
                // Remembering the count makes this run once per restore. Otherwise the condition
                // would stay true and shut the menus at every later render. It also has to come
                // before the parts below, which ask whether the menus are open.
                shown_restores_ = image_translation_.model().restores();
                target_menu_.state().open = false;
                service_menu_.close();
                custom_target_.close();
            }
            auto services = service_profiles_.sections(frame_window, draft_, widgets, composing, redraw);
            // service_menu_ reports a single open kind, so at most one of the two service menus is
            // produced; the other kind yields nullopt.
            const auto kind_menu = [&](translate::ServiceKind kind) {
                return service_menu_.open() == kind ? std::optional(service_menu_.menu(draft_.working, kind, widgets, run))
                                                    : std::nullopt;
            };
            // The service selectors get this callback to close the target menu, and the target
            // selector gets one that closes the service menu, so that the dropdowns do not stand
            // open together.
            const auto opened = [this](ui::Window&) { target_menu_.state().open = false; };
            TranslationTabParts parts{service_menu_.selector(draft_.working, translate::ServiceKind::translate, widgets, opened, redraw),
                                      kind_menu(translate::ServiceKind::translate),
                                      service_menu_.selector(draft_.working, translate::ServiceKind::formula, widgets, opened, redraw),
                                      kind_menu(translate::ServiceKind::formula),
                                      target_menu_.selector(draft_.working, widgets,
                                                            [this](ui::Window&) { service_menu_.close(); }, redraw),
                                      target_menu_.is_open() ? std::optional(target_menu_.menu(draft_.working, widgets, run))
                                                             : std::nullopt,
                                      custom_target_.row(frame_window, draft_, widgets, composing, redraw),
                                      std::move(image_rows), std::move(services)};
            return translation_tab(input, std::move(parts));
        }
        case SettingsTab::save:
            return save_tab(save_, save_fields_, frame_window, widgets, [this](ui::Window& window) {
                draft_.status = save_.status();
                window.refresh();
            });
        case SettingsTab::toolbar:
            return toolbar_tab(toolbar_, widgets, [this](ui::Window& window) {
                draft_.status = toolbar_.status();
                window.refresh();
            });
        case SettingsTab::hotkeys: {
            // Shared ending of the three binding edits below. It must run after the edit, since it
            // reads the status and the pending save that the edit left in hotkeys_.
            const auto after = [this](ui::Window& window) {
                draft_.status = hotkeys_.status();
                await_registration(window);
                window.refresh();
            };
            HotkeysTabActions actions{
                [this, after](settings::AppCommand command, ui::Window& window) {
                    hotkeys_.start_recording(command);
                    // Focus moves to the recorder so that the keys pressed next reach it and not
                    // an input that was focused before.
                    window.focus(recorder_focus_);
                    after(window);
                },
                [this, after](settings::AppCommand command, ui::Window& window) {
                    hotkeys_.clear_binding(command);
                    after(window);
                },
                [this, after](settings::AppCommand command, ui::Window& window) {
                    hotkeys_.reset_binding(command);
                    after(window);
                }};
            return hotkeys_tab(hotkeys_, widgets, actions, quick_actions(frame_window, widgets));
        }
        // Covers General; `none` cannot come up, because SettingsNavigation never stores it.
        default: return general_tab(input);
    }
}

// Builds the quick actions part of the Hotkeys tab. Edits of the list report through
// quick_actions_.status(), while recording and clearing a hotkey report through hotkeys_.status(),
// so each callback has to copy from the right one.
ui::Element SettingsView::quick_actions(ui::Window& frame_window, const WidgetContext& widgets) {
    // Every command of the section and the card waits while an input of the card composes.
    const auto guarded = [this](ui::Window& window, std::function<void()> action) {
        if (quick_editor_.composing()) {
            draft_.status = ime_guard_text();
        } else {
            action();
            draft_.status = quick_actions_.status();
        }
        window.refresh();
    };
    const auto changed = [this](ui::Window& window) {
        draft_.status = quick_actions_.status();
        window.refresh();
    };
    QuickActionRowActions actions{
        [this, guarded](const std::string& id, QuickActionsList::Flag flag, ui::Window& window) {
            // Capturing id by reference works because guarded() runs the action before it returns.
            // If the action were ever deferred, id would have to be captured by value.
            guarded(window, [this, &id, flag] { quick_actions_.toggle(id, flag); });
        },
        [this](const std::string& id, ui::Window& window) {
            // The composing check is repeated here instead of using guarded(), which would finish
            // by showing the list's status in place of the recorder's.
            if (quick_editor_.composing()) {
                draft_.status = ime_guard_text();
            } else {
                hotkeys_.start_quick_action_recording(id);
                window.focus(recorder_focus_);
                draft_.status = hotkeys_.status();
            }
            window.refresh();
        },
        [this](const std::string& id, ui::Window& window) {
            if (quick_editor_.composing()) {
                draft_.status = ime_guard_text();
            } else {
                hotkeys_.clear_quick_action_hotkey(id);
                draft_.status = hotkeys_.status();
            }
            window.refresh();
        },
        [this, guarded](std::optional<std::string> id, ui::Window& window) {
            guarded(window, [this, &id] {
                // A running recording is stopped before the card opens, because the root's key
                // handler takes key presses while one is on and the card's inputs need them.
                hotkeys_.stop_recording();
                quick_editor_.begin(id);
            });
        },
        [this, guarded](const std::string& id, ui::Window& window) {
            guarded(window, [this, &id] {
                hotkeys_.stop_recording();
                // The editor is told to close this action's card only if the reset or deletion
                // succeeded; after a failure it stays as it is.
                if (quick_actions_.reset_or_delete(id)) quick_editor_.closed(id);
            });
        }};
    return quick_actions_section(quick_actions_, hotkeys_.recording_quick_action(), widgets, actions,
                                 quick_editor_.render(frame_window, widgets, guarded, changed));
}

// Draws the whole window from current state, so a change shows only after a refresh. It has side
// effects too: it takes recovery notices, clears the probes and, through content(), may close
// menus.
ui::Element SettingsView::render(ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    if (auto notices = settings::take_store_recovery_notices(); !notices.empty()) {
        std::string joined;
        // The separator goes only between notices: two notices A and B become "A；B", and a single
        // one stays bare. The result replaces any status already in the draft.
        for (const auto& notice : notices) joined += (joined.empty() ? "" : "；") + notice;
        draft_.status = core::BilingualText::untranslated(joined);
    }
    // Old positions go before the new elements are built, so a control that is no longer drawn
    // cannot be found at its former place. Positions come back as the elements are painted, not
    // during this function.
    probes_.clear();
    const WidgetContext widgets{palette, probes_};
    std::string title;
    std::string subtitle;
    if (navigation_.page() == SettingsPage::help) {
        title = pick_ui_text("帮助与快捷键", "Help & shortcuts");
        subtitle = pick_ui_text("常用操作与快捷键；绘制工具的数字随工具栏顺序变化",
                                "Common actions and shortcuts; tool numbers follow the toolbar order");
    } else {
        const auto& info = settings_tab_info(navigation_.tab());
        title = settings::pick_ui_text_pair(info.title);
        subtitle = settings::pick_ui_text_pair(info.subtitle);
    }
    // Each tab and Help get an id of their own, so no two share one scrolling element. Tab codes
    // run from 0 to 6, giving "settings-scroll-5" for Save, and 104 lies outside that range.
    const auto scroll_id = "settings-scroll-" + std::to_string(navigation_.page() == SettingsPage::help
                                                                    ? 104
                                                                    : static_cast<int>(navigation_.tab()));
    auto main = tight(ui::div()).flex_col().grow(1).basis(ui::Length::px(0))
                    .child(tight(ui::div()).flex_col().gap(4).padding(ui::Edges{20, 32, 12, 32})
                               .child(tight(ui::text(title)).font_size(24).font_weight(ui::FontWeight::semibold).no_wrap())
                               .child(muted_text(subtitle, widgets, 13)))
                    .child(tight(ui::div()).id_as(scroll_id).overflow_y_scroll().grow(1).basis(ui::Length::px(0)).padding(ui::Edges{4, 32, 32, 32})
                               .on_paint([probes = &probes_](const ui::Bounds& bounds, ui::Window&) {
                                   // The visible part of the scrolling page, for the self-tests
                                   // that scroll a control into it before they click.
                                   probes->record("settings-content-top-left", bounds.origin);
                                   probes->record("settings-content-bottom-right", {bounds.right(), bounds.bottom()});
                                   probes->record("settings-content", bounds.center());
                               })
                               .child(content(window, widgets)));
    // The status sits beside the scrolling element and not inside it, so it stays in view however
    // far the page is scrolled.
    if (draft_.status) {
        main = std::move(main).child(tight(ui::div()).id_as("settings-status").padding(ui::Edges::xy(32, 10))
                                         .border(ui::Edges{1, 0, 0, 0}).border_color(ui::rgb(palette.border))
                                         .child(ui::text(settings::pick_ui_text_pair(*draft_.status)).font_size(13)));
    }
    return ui::div().flex_row().size(window.viewport_size().width, window.viewport_size().height)
        .bg(ui::rgb(palette.surface)).text_color(ui::rgb(palette.text_primary)).font_size(14)
        .track_focus(recorder_focus_)
        .on(ui::EventType::key_down,
            [this](const ui::InputEvent& event, ui::EventContext& context) {
                // Keys are intercepted only while recording; otherwise the event passes on
                // untouched. Stopping propagation keeps a recorded combination from also acting as
                // an ordinary key press further along.
                if (const auto* key = std::get_if<ui::KeyDownEvent>(&event); key && hotkeys_.is_recording()) {
                    context.stop_propagation();
                    on_key(*key, context.window());
                }
            })
        .child(navigation_column(widgets))
        .child(std::move(main));
}

}  // namespace brivanta::settings_window
