/*
 * Follows a remote-display choice from text to a per-window capture flag. Text becomes a mode, the
 * environment is asked before the setting, and the mode together with session facts and running
 * processes gives state 0, 1 or 2. State 0 asks for windows to be excluded from capture. The
 * wanted affinity is kept per window id for the whole process, so the last test uses ids of its
 * own and its steps build on each other.
 */
#include <gtest/gtest.h>

#include "grab/remote_display.hpp"

namespace brivanta::grab {
namespace {

TEST(RemoteDisplay, ParsesModesLeniently) {
    struct Case { const char* text; RemoteDisplayMode want; };
    for (const auto c : {Case{" OFF ", RemoteDisplayMode::off}, Case{"on", RemoteDisplayMode::on},
                         Case{"Auto", RemoteDisplayMode::automatic}, Case{"yes", RemoteDisplayMode::automatic},
                         Case{"", RemoteDisplayMode::automatic}}) {
        EXPECT_EQ(parse_remote_display_mode(c.text), c.want) << c.text;
    }
    EXPECT_EQ(remote_display_mode_label(1).en, "Always");
    // An index with no mode behind it still yields a label instead of failing.
    EXPECT_EQ(remote_display_mode_label(7).zh, "关闭");
}

TEST(RemoteDisplay, EnvironmentOverridesTheSettingUnlessInvalid) {
    using enum RemoteDisplayMode;
    struct Case { const char* name; const char* environment; RemoteDisplayMode setting; RemoteDisplayMode want; bool loads; };
    // Only a missing variable or invalid UTF-8 falls through to the setting. Readable text decides
    // even when it is no known word: "always" gives automatic although the setting says off.
    const Case cases[] = {
        {"unset: the setting decides", nullptr, on, on, true},
        {"capital OFF beats the setting", "OFF", on, off, false},
        {"on beats an Off setting", "on", off, on, false},
        {"an unknown word means Auto", "always", off, automatic, false},
        {"set but empty means Auto", "", on, automatic, false},
        {"invalid UTF-8 is ignored", "o\xff", off, off, true},
        {"an overlong form is invalid too", "\xc0\xafoff", on, on, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        // Building a std::string from a null pointer is undefined, so null becomes nullopt here,
        // while "" stays a variable that is set but empty.
        const auto environment = c.environment ? std::optional<std::string>(c.environment) : std::nullopt;
        const auto mode = choose_remote_display_mode(environment, [&] {
            loaded = true;
            return c.setting;
        });
        EXPECT_EQ(mode, c.want);
        EXPECT_EQ(loaded, c.loads);  // the settings file is read only when the environment does not decide
    }
}

TEST(RemoteDisplay, ResolvesStatesFromModeSessionAndTools) {
    const std::vector<platform::ProcessImage> with_tool = {{12, "bash", "bash"}, {40, "AnyDesk", "AnyDesk"}};
    const std::vector<platform::ProcessImage> tool_in_folder = {{41, "helper", "helper"}};  // /opt/teamviewer/helper
    struct Case { const char* name; RemoteDisplayMode mode; RemoteSessionFacts facts; bool tool; RemoteDisplayState want; };
    // Off wins over a remote session and a running tool, and on needs neither. Under automatic,
    // eight injected inputs are enough for state 2; with seven, the running tool gives only state
    // 1.
    const Case cases[] = {
        {"always", RemoteDisplayMode::on, {}, false, 2},
        {"off even remote", RemoteDisplayMode::off, {0, true}, true, 0},
        {"auto in a remote session", RemoteDisplayMode::automatic, {0, true}, true, 2},
        {"auto after eight injected inputs", RemoteDisplayMode::automatic, {8, false}, false, 2},
        {"auto with a tool running", RemoteDisplayMode::automatic, {7, false}, true, 1},
        {"auto, tool only in a folder name", RemoteDisplayMode::automatic, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve_remote_display_state(c.mode, c.facts, c.tool ? with_tool : tool_in_folder), c.want);
    }
}

TEST(RemoteDisplay, NearnessUsesA96PixelMargin) {
    const core::DesktopRect capture{1000, 0, 200, 200};
    // 803 + 100 puts the right edge at 903, and 1000 - 903 = 97 is just over the margin.
    EXPECT_FALSE(window_near_capture({803, 50, 100, 100}, capture));  // right edge 97 pixels away
    EXPECT_TRUE(window_near_capture({805, 50, 100, 100}, capture));   // 95 pixels away
}

TEST(RemoteDisplay, ExclusionStateIsKeptWhenTheMarkCannotBeSet) {
    // The callback would answer on, which resolves to state 2. Getting 0 shows that the
    // environment's "off" decided.
    const auto state = detect_remote_display_state({.remote_display = "off"}, [] { return RemoteDisplayMode::on; });
    ASSERT_EQ(state, 0);
    // No display here: the mark fails, the wanted affinity is kept all the same.
    const auto excluded = set_window_capture_exclusion(77, state);
    ASSERT_FALSE(excluded);
    EXPECT_EQ(excluded.error().kind(), core::ErrorKind::unavailable);
    EXPECT_EQ(window_capture_affinity(77), kAffinityExcludeFromCapture);
    sync_window_capture_exclusion(77, {0, 0, 10, 10}, {}, state);
    EXPECT_EQ(window_capture_affinity(77), kAffinityNone);  // an empty list clears even in state 0

    // A window that is gone leaves nothing behind, and the others keep theirs.
    ASSERT_FALSE(set_window_capture_exclusion(78, state));
    // Two windows are recorded so that forgetting 78 can be seen to leave 79 alone.
    ASSERT_FALSE(set_window_capture_exclusion(79, state));
    forget_window_capture_affinity(78);
    EXPECT_EQ(window_capture_affinity(78), kAffinityNone);
    EXPECT_EQ(window_capture_affinity(79), kAffinityExcludeFromCapture);
}

}  // namespace
}  // namespace brivanta::grab
