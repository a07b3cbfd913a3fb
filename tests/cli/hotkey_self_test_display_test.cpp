#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/hotkey_registration_smoke.hpp"
#include "cli/hotkey_smoke_competitor.hpp"
#include "settings/display_hotkeys.hpp"

namespace brivanta::cli {
namespace {

std::vector<std::string> g_lines;
void keep_line(const std::string& line) { g_lines.push_back(line); }

// Another client holds some of the test combinations before the run starts.
struct Case {
    const char* name;
    std::vector<std::size_t> held_elsewhere;
    std::vector<std::string> expected_lines;  // in full; the failure message when the run fails
    const char* failure;
};

std::string case_ok(const char* name) {
    return std::string(R"({"suite":"hotkey-registration","case":")") + name + R"(","ok":true})" + "\n";
}

TEST(HotkeySelfTestOnADisplay, ItUsesOnlyCombinationsNobodyHoldsAndReportsEveryCase) {
    const std::vector<std::string> all_cases{
        case_ok("conflict-retains-old-system-registration"), case_ok("identical-set-does-not-replace-or-release"),
        case_ok("disable-releases-to-another-thread"),
        case_ok("successive-switches-reject-all-old-ids-and-wrong-payload"),
        case_ok("drop-releases-to-another-thread")};
    const auto with_keys = [&](const char* keys) {
        std::vector<std::string> lines{
            std::string(R"({"suite":"hotkey-registration","case":"isolated-free-combinations","ok":true,"keys":)") +
            keys + "}\n"};
        lines.insert(lines.end(), all_cases.begin(), all_cases.end());
        return lines;
    };
    std::vector<std::size_t> all_but_one;
    for (std::size_t i = 0; i < kTestCombinationCount; ++i) {
        if (i != 12) all_but_one.push_back(i);
    }
    const Case cases[] = {
        // Xvfb's keyboard has no F17-F24, so the Super+F5… chords stand in.
        {"nothing held", {}, with_keys("[116,117]"), nullptr},
        {"the first chords held", {8, 10}, with_keys("[117,119]"), nullptr},
        {"one chord left", all_but_one, {}, "找不到两个空闲的 Ctrl+Alt+Shift+F17..F24 组合；未覆盖任何已有热键"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = settings::DisplayHotkeys::open();
        ASSERT_TRUE(other);
        for (const auto i : c.held_elsewhere) {
            const auto held = other->register_hotkey(500 + static_cast<int>(i), test_combination(i));
            // A chord the keyboard lacks cannot be held by anyone: it stays unusable either way.
            ASSERT_TRUE(held || held.error().kind() == core::ErrorKind::unavailable);
        }
        g_lines.clear();
        const auto outcome = run_hotkey_registration_smoke(keep_line);
        EXPECT_EQ(g_lines, c.expected_lines);
        if (c.failure) {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error().message().zh, c.failure);
        } else {
            EXPECT_TRUE(outcome) << outcome.error().message().zh;
        }
        // The run left nothing grabbed: another client can take what it used.
        auto after = settings::DisplayHotkeys::open();
        ASSERT_TRUE(after);
        for (std::size_t i = 8; i < kTestCombinationCount; ++i) {
            if (std::ranges::find(c.held_elsewhere, i) != c.held_elsewhere.end()) continue;
            EXPECT_TRUE(after->register_hotkey(900 + static_cast<int>(i), test_combination(i))) << i;
        }
    }
}

}  // namespace
}  // namespace brivanta::cli
