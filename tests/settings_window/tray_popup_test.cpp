/*
 * Checks the tray popup's logic on plain values, without opening a window: where the popup goes,
 * how its arguments are parsed, how an anchor is packed, when it is dismissed, which quick actions
 * it lists and what the bench report prints. Expected results are literals, not recomputed, so a
 * change of rounding, wording or order shows up as a failure. The tests share no objects. Those
 * that compare English labels use the TrayPopupEnglish fixture, which sets the interface language
 * first; the others do not depend on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/ui_language.hpp"
#include "settings_window/tray_popup.hpp"
#include "settings_window/tray_popup_bench_report.hpp"
#include "settings_window/tray_popup_life.hpp"
#include "settings_window/tray_popup_messages.hpp"
#include "settings_window/tray_popup_placement.hpp"
#include "settings_window/tray_popup_standby_options.hpp"
#include "settings_window/tray_quick_actions.hpp"

namespace brivanta::settings_window {
namespace {

using platform::PhysicalRect;

class TrayPopupEnglish : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
};

// Each expected rectangle is worked out by hand from the anchor, the work area and the scale.
TEST(TrayPopupPlacement, SitsLeftOfTheAnchorAboveOrBelowItInsideTheWorkArea) {
    struct Case {
        const char* what;
        std::int32_t x, y;
        PhysicalRect work;
        double scale;
        PhysicalRect expected;
    };
    // At scale 1.0 the popup is 344 × 646 with a gap of 8. In the third row x is 2000 - 344 =
    // 1656, which lies left of the work area and becomes 1920, while y is 900 - 8 - 646 = 246 and
    // fits. In the second row 300 - 8 - 646 is negative, so the popup goes below the anchor, at
    // 300 + 8 = 308.
    const Case cases[] = {
        {"anchor below the work area: pulled up to its bottom", 1800, 1100, {0, 0, 1920, 1080}, 1.0, {1456, 434, 344, 646}},
        {"no room above: below the anchor by the gap", 1000, 300, {0, 0, 1920, 1080}, 1.0, {656, 308, 344, 646}},
        {"left of a second monitor's edge: kept on it", 2000, 900, {1920, 40, 1280, 984}, 1.0, {1920, 246, 344, 646}},
        {"150 %: 516 × 969 with a 12 px gap, pulled in from the right", 3000, 1500, {0, 0, 2880, 1600}, 1.5, {2364, 519, 516, 969}},
        {"125 %: 807.5 rounds away from zero", 1000, 1000, {0, 0, 1920, 1080}, 1.25, {570, 182, 430, 808}},
        {"work area smaller than the popup: its top-left corner", 350, 420, {100, 50, 300, 400}, 1.0, {100, 50, 344, 646}},
    };
    for (const auto& c : cases) EXPECT_EQ(place_tray_popup(c.x, c.y, c.work, c.scale), c.expected) << c.what;
}

TEST(TrayPopupStandbyOptions, ReadsOwnerPidAndModesAndNamesTheFirstFault) {
    // The vector parameter lets each call pass a braced list and keeps the strings alive while
    // they are parsed.
    const auto parse = [](std::vector<std::string> args) { return parse_tray_popup_standby_options(args); };
    const auto plain = parse({"+4194311", "812", "--exit-after-present"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->owner_window, 4194311u);
    EXPECT_EQ(plain->owner_pid, 812u);
    EXPECT_TRUE(plain->exit_after_present);
    EXPECT_FALSE(plain->prewarm);
    // Both anchor coordinates are signed, and an explicit plus is accepted here as it is for the
    // owner window above.
    const auto prewarm = parse({"7", "9", "--prewarm", "-1800,+1100"});
    ASSERT_TRUE(prewarm);
    EXPECT_EQ(prewarm->prewarm, (PopupAnchor{-1800, 1100}));
    EXPECT_FALSE(prewarm->exit_after_present);

    struct Fault {
        std::vector<std::string> args;
        std::string message;
    };
    // Arguments are checked in order: window, process id, then anchor. The fifth row is wrong in
    // all three and reports only the window. 4294967296 and 2147483648 are each one past the
    // largest 32-bit value, unsigned for the process id and signed for a coordinate, so they are
    // refused rather than wrapped.
    const Fault faults[] = {
        {{}, "弹层待命缺少属主窗口"},
        {{"-3", "9"}, "弹层待命缺少属主窗口"},
        {{"7"}, "弹层待命缺少属主进程号"},
        {{"7", "4294967296"}, "弹层待命缺少属主进程号"},
        {{"x", "y", "--prewarm", "100"}, "弹层待命缺少属主窗口"},
        {{"7", "9", "--prewarm", "100"}, "预热缺少锚点"},
        {{"7", "9", "--prewarm"}, "预热缺少锚点"},
        {{"7", "9", "--prewarm", "1,2147483648"}, "预热缺少锚点"},
        {{"7", "9", "--prewarm", ",5"}, "预热缺少锚点"},
    };
    for (const auto& fault : faults) {
        const auto parsed = parse(fault.args);
        // Stops before error() is read from a result that holds options. The message's zh text is
        // compared directly, so the interface language plays no part.
        ASSERT_FALSE(parsed) << fault.message;
        EXPECT_EQ(parsed.error().message().zh, fault.message);
    }
}

TEST(TrayPopupMessages, TheAnchorTravelsSignedInTheTwoHalvesOfOneWord) {
    // x fills the low 32 bits and y the high 32: -120 is FFFFFF88 and 1100 is 44C. A negative x
    // has to be cut to 32 bits before the halves are joined, or its sign bits would spill into y.
    EXPECT_EQ(pack_popup_anchor(-120, 1100), 0x0000044C'FFFFFF88ull);
    EXPECT_EQ(pack_popup_anchor(1800, -20), 0xFFFFFFEC'00000708ull);
}

TEST(TrayPopupLife, TheFirstRenderIsReportedOnceAndOnlyAnActivePopupIsDismissedByLosingIt) {
    TrayPopupLife life(true);
    EXPECT_TRUE(life.take_first_render());
    EXPECT_FALSE(life.take_first_render());
    EXPECT_FALSE(life.take_first_render());

    struct Case {
        const char* what;
        bool shown;
        std::vector<bool> changes;
        std::optional<std::string_view> last;
    };
    // A reason needs three things together: the popup is shown, it has been active, and it now is
    // not. Each of the other rows lacks one of them.
    const Case cases[] = {
        {"active, then not", true, {true, false}, kDismissedByDeactivation},
        {"never active", true, {false, false}, std::nullopt},
        {"hidden while drawn beforehand", false, {true, false}, std::nullopt},
        {"active again", true, {true, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        TrayPopupLife popup(c.shown);
        std::optional<std::string_view> reason;
        // Each change overwrites the reason, so only the answer to the last one is compared.
        for (const bool active : c.changes) reason = popup.activation_changed(active);
        EXPECT_EQ(reason, c.last) << c.what;
    }
    TrayPopupLife prewarmed(false);
    EXPECT_FALSE(prewarmed.activation_changed(true));
    // Without this step the loss of activation below would give no reason, as in the hidden row of
    // the table.
    prewarmed.mark_shown();
    EXPECT_FALSE(prewarmed.activation_changed(true));
    EXPECT_EQ(prewarmed.activation_changed(false), kDismissedByDeactivation);
}

// Builds an entry that the tray lists by default; a row passes further arguments only to be left
// out or to have a hotkey.
settings::QuickAction action(std::string id, std::array<std::uint8_t, 3> steps, bool tray = true, bool enabled = true,
                             std::optional<settings::Hotkey> hotkey = std::nullopt) {
    settings::QuickAction entry;
    entry.id = id;
    entry.name = "Action " + id;
    entry.recipe.steps = steps;
    entry.tray = tray;
    entry.enabled = enabled;
    entry.hotkey = hotkey;
    return entry;
}

TEST_F(TrayPopupEnglish, QuickActionEntriesAreTheEnabledTrayOnesWithTheirLastStepsIcon) {
    namespace icon = toolbar::icon;
    // custom-2 is not for the tray and custom-3 is disabled, so both drop out and the rest keep
    // their order. The icon follows the last non-zero step: {1, 2, 0} takes the icon of 2 and {4,
    // 6, 0} that of 6. With no steps at all, custom-4 gets the region icon.
    const std::vector<settings::QuickAction> list{
        action("custom-1", {1, 2, 0}, true, true, settings::Hotkey{settings::kCtrl | settings::kShift, 'Q'}),
        action("custom-2", {4, 0, 0}, false),
        action("custom-3", {5, 0, 0}, true, false),
        action("custom-4", {0, 0, 0}),
        action("custom-5", {1, 3, 0}),
        action("custom-6", {4, 6, 0}),
        action("custom-7", {7, 0, 0}),
        action("custom-8", {8, 0, 0}),
        action("custom-9", {5, 0, 0}),
        action("custom-10", {4, 0, 0}),
    };
    const std::vector<TrayQuickAction> expected{
        {"Action custom-1", icon::kPin, "Ctrl+Shift+Q"}, {"Action custom-4", icon::kRegionRect, "No hotkey"},
        {"Action custom-5", icon::kSave, "No hotkey"},   {"Action custom-6", icon::kQr, "No hotkey"},
        {"Action custom-7", icon::kQr, "No hotkey"},     {"Action custom-8", icon::kTranslate, "No hotkey"},
        {"Action custom-9", icon::kTable, "No hotkey"},  {"Action custom-10", icon::kOcr, "No hotkey"},
    };
    EXPECT_EQ(tray_quick_action_entries(list), expected);
}

TEST_F(TrayPopupEnglish, TheQuickActionsCountShowsFromFiveEntriesOn) {
    EXPECT_EQ(quick_actions_count_text(0), std::nullopt);
    EXPECT_EQ(quick_actions_count_text(4), std::nullopt);
    EXPECT_EQ(quick_actions_count_text(5), "All 5");
    EXPECT_EQ(quick_actions_count_text(6), "All 6");
    // The exit line stays Chinese although the fixture has chosen English, so it does not follow
    // the interface language.
    EXPECT_EQ(tray_popup_exit_line("Esc"), "托盘弹层退出：Esc\n");
}

TEST(TrayPopupBenchReport, OptionsKeepTheirDefaultsForValuesThatDoNotParse) {
    struct Case {
        std::vector<std::string> args;
        std::uint64_t runs, settle_ms;
        bool prewarm;
    };
    // A value that does not parse leaves its own default and does not stop later options from
    // being read. Zero is a valid number of runs, a leading plus is accepted, and a negative or
    // absent value counts as not parsed.
    const Case cases[] = {
        {{}, 10, 1500, false},
        {{"--runs", "0"}, 0, 1500, false},
        {{"--runs", "many", "--settle-ms", "+250", "--prewarm"}, 10, 250, true},
        {{"--prewarm", "--runs", "+3", "--settle-ms", "-5"}, 3, 1500, true},
        {{"--runs"}, 10, 1500, false},
    };
    for (const auto& c : cases) {
        const auto options = parse_tray_bench_options(c.args);
        EXPECT_EQ(options.runs, c.runs);
        EXPECT_EQ(options.settle_ms, c.settle_ms);
        EXPECT_EQ(options.prewarm, c.prewarm);
    }
}

TEST(TrayPopupBenchReport, TheRunLineNamesEveryStageInItsOrderWithOneDecimal) {
    TrayBenchRun run;
    run.run = 2;
    run.prewarm = true;
    run.standby_ready_ms = 261.04;
    run.standby_working_set_mib = 135.45;
    // The index is not the printed position: stage 6 comes out second, as app_created_ms. Stages
    // left unset print as null, which keeps them apart from a measured 0.04 that rounds to 0.0.
    run.stage_ms[1] = 1.25;
    run.stage_ms[4] = 0.04;
    run.stage_ms[5] = 51.0;
    run.stage_ms[6] = 9.0;
    run.exited = true;
    // 1.25 lies exactly halfway between two decimals and prints as 1.2, the even digit, not 1.3.
    EXPECT_EQ(tray_bench_run_line(run),
              R"({"run":2,"prewarm":true,"standby_ready_ms":261.0,"standby_working_set_mib":135.4,)"
              R"("standby_private_mib":null,"received_ms":1.2,"app_created_ms":9.0,"app_ready_ms":null,)"
              R"("window_opened_ms":null,"first_render_ms":0.0,"presented_ms":51.0,"exited":true})"
              "\n");
}

TEST(TrayPopupBenchReport, TheSummaryGivesMinMedianAndMax) {
    // With an even count the median is the mean of the two middle values, (6.0 + 7.0) / 2 = 6.5.
    EXPECT_EQ(tray_bench_summary_line({5.0, 7.0, 6.0, 9.0}),
              R"({"summary":"presented_ms","runs":4,"min":5.0,"median":6.5,"max":9.0})"
              "\n");
    // The smallest value stands in the middle of the input, so this median is right only if the
    // values are sorted first. 12.25 then prints as 12.2, by the same tie rule as in the run line.
    EXPECT_EQ(tray_bench_summary_line({12.25, 3.5, 40.0}),
              R"({"summary":"presented_ms","runs":3,"min":3.5,"median":12.2,"max":40.0})"
              "\n");
    EXPECT_EQ(tray_bench_summary_line({}), std::nullopt);
}

}  // namespace
}  // namespace brivanta::settings_window
