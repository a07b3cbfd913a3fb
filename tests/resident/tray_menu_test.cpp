/*
 * Checks the tray menu from plain data to real widgets. build_tray_menu turns settings and quick
 * actions into a list of entries, fill_tray_menu puts that list into a QMenu, and menu_command
 * turns an entry's id back into a command. The interface language is state outside the menu's
 * arguments, so tests that compare whole labels choose it first, before the entries are built. Two
 * smaller parts cover how tray clicks are sorted and what is recorded when a worker process ends.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

#include <fstream>

#include "resident/tray_icon.hpp"
#include "resident/tray_menu_model.hpp"
#include "resident/worker_exit.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action.hpp"
#include "settings/ui_language.hpp"
#include "support/offscreen_widgets.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::resident {
namespace {

settings::Settings defaults() { return settings::default_settings(settings::SettingsPlaces{"/nonexistent", "/nonexistent"}); }

// Flattens the top level into numbers, so that one comparison checks both order and kind. An item
// gives its id, and other kinds give 1000 plus their enum value, so reordering MenuEntry::Kind
// changes the expected lists. Children of a submenu are not visited.
std::vector<std::uint32_t> ids_of(const std::vector<MenuEntry>& entries) {
    std::vector<std::uint32_t> ids;
    for (const auto& entry : entries) ids.push_back(entry.kind == MenuEntry::Kind::item ? entry.id : 1000 + static_cast<std::uint32_t>(entry.kind));
    return ids;
}

TEST(TrayMenu, TopLevelOrderWithAndWithoutTrayQuickActions) {
    const auto settings = defaults();
    const auto plain = build_tray_menu(settings, {});
    // 1001 separator, 1002 submenu.
    EXPECT_EQ(ids_of(plain), (std::vector<std::uint32_t>{1, 1002, 1001, 8, 1002, 1001, 6, 7, 3, 1001, 4}));
    EXPECT_TRUE(plain[0].bold);
    // The label is its text, a tab and the hotkey. Comparing from the tab onward keeps the check
    // free of the interface language; with no tab, find returns npos and substr throws.
    EXPECT_EQ(plain[0].label.substr(plain[0].label.find('\t')), "\tCtrl+1");

    // The fifth value decides whether the tray lists the action: false here, true for the next
    // one. A missing hotkey does not hide an action, since the test below lists one that has none.
    settings::QuickAction hidden{"hidden", "Hidden", std::nullopt, {}, false, true};
    settings::QuickAction shown{"shown", "Shown", settings::Hotkey{settings::kCtrl | settings::kShift, 0x51}, {}, true, true};
    const auto with_quick = build_tray_menu(settings, {hidden, shown});
    // The quick-action submenu sits at index 2, where the plain menu has its first separator.
    // Without any action for the tray it is left out, not shown empty.
    ASSERT_EQ(with_quick[2].kind, MenuEntry::Kind::submenu);
    ASSERT_EQ(with_quick[2].children.size(), 1u);
    // Position in the whole list counts the entries the tray leaves out.
    EXPECT_EQ(with_quick[2].children[0].id, kMenuFirstQuickAction + 1);
    EXPECT_EQ(with_quick[2].children[0].label.substr(0, 6), "Shown\t");
}

// The stored recipes of the built-in actions keep their Chinese names; an English interface shows
// the English name of each one the user has not renamed, and names the user gave as they are.
TEST(TrayMenu, QuickActionsShowTheirNamesInTheInterfaceLanguage) {
    const auto built_in = [](const char* id) { return *settings::default_quick_action(id); };
    // Keeps the built-in id and changes only the name, so an id match alone must not be enough to
    // translate the label.
    auto renamed = built_in("qr-copy");
    renamed.name = "扫码";
    // A name of a built-in action on an action of the user's own is the user's name.
    settings::QuickAction own{"custom-1", "框选即贴图", std::nullopt, built_in("pin").recipe, true, true};
    const std::vector<settings::QuickAction> actions{built_in("ocr-copy"), built_in("copy"), renamed, own};
    // Builds the menu anew on each call, because the labels take their language while the entries
    // are built.
    const auto quick_labels = [&] {
        std::vector<std::string> labels;
        const auto menu = build_tray_menu(defaults(), actions);
        for (const auto& entry : menu[2].children) labels.push_back(entry.label);
        return labels;
    };
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(quick_labels(), (std::vector<std::string>{"OCR → copy", "Select & copy", "扫码", "框选即贴图"}));
    // The setting outlasts the test, so Chinese stays in force until something chooses another
    // language.
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(quick_labels(), (std::vector<std::string>{"识别并复制文字", "框选即复制", "扫码", "框选即贴图"}));
}

// Qt takes "&" in a menu text for the mark of a keyboard shortcut: "Help & shortcuts" would show
// as "Help _shortcuts" and "Select & copy" lose its ampersand. Every label shows as written.
TEST(TrayMenu, LabelsShowAsWrittenWithoutShortcutMarks) {
    // QMenu is a widget, and Qt needs its application object before a widget is made, so this has
    // to come first.
    testing::start_offscreen_widgets();
    settings::resolve_ui_language(settings::UiLanguage::english);
    const auto entries = build_tray_menu(defaults(), {*settings::default_quick_action("copy")});
    QMenu menu;
    fill_tray_menu(menu, entries, settings::Theme::light);
    std::vector<std::string> shown;
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // submenus.
    const std::function<void(const QMenu&)> walk = [&](const QMenu& level) {
        for (const auto* action : level.actions()) {
            if (action->isSeparator()) continue;
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
            // iconText falls back to the action's text with shortcut marks taken out, so a doubled
            // "&&" comes back as one "&" while a single mark would vanish.
            shown.push_back(action->iconText().toStdString());
            if (action->menu()) walk(*action->menu());
        }
    };
    walk(menu);
    EXPECT_NE(std::ranges::find(shown, "Help & shortcuts"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Select & copy"), shown.end());
    EXPECT_NE(std::ranges::find(shown, "Pin image file…"), shown.end());
}

TEST(TrayMenu, IdsMapToTheirCommands) {
    const std::pair<std::uint32_t, settings::AppCommand> table[] = {
        {1, settings::AppCommand::capture_region},   {2, settings::AppCommand::capture_current_screen},
        {5, settings::AppCommand::capture_all_screens}, {8, settings::AppCommand::pin_clipboard},
        {13, settings::AppCommand::pin_restore_interaction}, {19, settings::AppCommand::pin_group_next},
        {20, settings::AppCommand::pin_group_previous},
    };
    for (const auto& [id, command] : table) EXPECT_EQ(menu_command(id), command) << id;
    // Ids 3 and 4 are entries of the menu above and still have no AppCommand, so a caller must
    // handle an empty result even for an id the menu can send.
    for (const std::uint32_t other : {0u, 3u, 4u, 11u, 14u, 15u, 17u, 256u}) EXPECT_FALSE(menu_command(other)) << other;
}

TEST(TrayIcon, PlainClicksCaptureAndTheContextClickOpensTheMenu) {
    EXPECT_EQ(classify_tray_activation(QSystemTrayIcon::Trigger), TrayClick::capture);
    EXPECT_EQ(classify_tray_activation(QSystemTrayIcon::Context), TrayClick::menu);
    EXPECT_EQ(classify_tray_activation(QSystemTrayIcon::DoubleClick), TrayClick::ignore);
    EXPECT_EQ(classify_tray_activation(QSystemTrayIcon::MiddleClick), TrayClick::ignore);
}

TEST(WorkerExit, RecordsCarryTheCodeSignedAndInHexadecimal) {
    // 0xC0000005 is 3221225477 unsigned; minus 2^32 it is the signed -1073741819 expected below.
    // The record writes the hexadecimal form in capitals, exit_status_text in small letters, and a
    // small code such as 3 stays decimal there.
    const auto crashed = worker_exit_record(321, static_cast<std::int32_t>(0xC0000005u));
    EXPECT_EQ(crashed["stage"], "worker_exit");
    EXPECT_EQ(crashed["worker_pid"], 321);
    EXPECT_EQ(crashed["exit_code"], -1073741819);
    EXPECT_EQ(crashed["exit_code_hex"], "0xC0000005");
    EXPECT_EQ(exit_status_text(static_cast<std::int32_t>(0xC0000005u)), "exit code: 0xc0000005");
    EXPECT_EQ(exit_status_text(3), "exit code: 3");
    // With no exit code known, both keys remain in the record and hold null.
    const auto unknown = worker_exit_record(5, std::nullopt);
    EXPECT_TRUE(unknown["exit_code"].is_null());
    EXPECT_TRUE(unknown["exit_code_hex"].is_null());

    testing::TempDataDir dir;
    const auto folder = dir.path() / "diagnostics";
    // Nothing here creates the diagnostics folder, so the first call has to. The .jsonl file grows
    // by one line per call, while the "last" file holds just the newest record, here pid 2.
    record_worker_exit(folder, 1, 3);
    record_worker_exit(folder, 2, 4);
    std::ifstream log(folder / "capture-worker-exits.jsonl");
    int lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    EXPECT_EQ(lines, 2);
    std::ifstream last(folder / "last-capture-worker-exit.json");
    const auto record = nlohmann::json::parse(last);
    EXPECT_EQ(record["worker_pid"], 2);
    record_worker_exit(std::nullopt, 3, 5);  // no data directory: nothing, no failure
}

}  // namespace
}  // namespace brivanta::resident
