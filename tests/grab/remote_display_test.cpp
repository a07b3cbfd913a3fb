/*
 * Checks how mode text is parsed, how mode, session facts and processes resolve to state 0, 1 or
 * 2, when a window counts as near the capture, and what affinity a window keeps. The last test
 * goes through the process-wide state, which is taken from the environment once, so the variable
 * has to be set before anything in the process asks for that state.
 */
#include <gtest/gtest.h>

#include "grab/remote_display.hpp"

namespace brivanta::grab {
namespace {

TEST(RemoteDisplay, ParsesModesLeniently) {
    struct Case { const char* text; RemoteDisplayMode want; };
    // Case and surrounding spaces are ignored, and text that is neither off nor on, even empty
    // text, means Auto.
    for (const auto c : {Case{" OFF ", RemoteDisplayMode::Off}, Case{"on", RemoteDisplayMode::Always},
                         Case{"Auto", RemoteDisplayMode::Auto}, Case{"yes", RemoteDisplayMode::Auto},
                         Case{"", RemoteDisplayMode::Auto}}) {
        EXPECT_EQ(parse_remote_display_mode(c.text), c.want) << c.text;
    }
    EXPECT_EQ(remote_display_mode_label(1).en, "Always");
    EXPECT_EQ(remote_display_mode_label(7).zh, "关闭");
}

TEST(RemoteDisplay, ResolvesStatesFromModeSessionAndTools) {
    const std::vector<platform::ProcessImage> with_tool = {{12, "bash", "bash"}, {40, "AnyDesk", "AnyDesk"}};
    const std::vector<platform::ProcessImage> tool_in_folder = {{41, "helper", "helper"}};  // /opt/teamviewer/helper
    struct Case { const char* name; RemoteDisplayMode mode; RemoteSessionFacts facts; bool tool; RemoteDisplayState want; };
    // Eight injected inputs reach state 2 without a tool; seven do not, and the tool in the list
    // then gives 1.
    const Case cases[] = {
        {"always", RemoteDisplayMode::Always, {}, false, 2},
        {"off even remote", RemoteDisplayMode::Off, {0, true}, true, 0},
        {"auto in a remote session", RemoteDisplayMode::Auto, {0, true}, true, 2},
        {"auto after eight injected inputs", RemoteDisplayMode::Auto, {8, false}, false, 2},
        {"auto with a tool running", RemoteDisplayMode::Auto, {7, false}, true, 1},
        {"auto, tool only in a folder name", RemoteDisplayMode::Auto, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve_remote_display_state(c.mode, c.facts, c.tool ? with_tool : tool_in_folder), c.want);
    }
}

TEST(RemoteDisplay, NearnessUsesA96PixelMargin) {
    const ScreenRect capture{1000, 0, 200, 200};
    EXPECT_FALSE(window_near_capture({803, 50, 100, 100}, capture));  // right edge 97 pixels away
    // 805 + 100 = 905, which leaves 1000 - 905 = 95 pixels, inside the margin.
    EXPECT_TRUE(window_near_capture({805, 50, 100, 100}, capture));   // 95 pixels away
}

TEST(RemoteDisplay, ExclusionStateIsKeptAndReportedUnavailable) {
    ::setenv("BRIVANTA_REMOTE_DISPLAY", "off", 1);  // read once per process: this test pins it
    // The later steps assume state 0, so a state fixed earlier by other code ends the test here.
    ASSERT_EQ(remote_display_state(), 0);
    const auto excluded = set_window_capture_exclusion(77);
    ASSERT_FALSE(excluded);
    EXPECT_EQ(excluded.error().kind(), core::ErrorKind::unavailable);
    // The call failed, yet the affinity it asked for is remembered.
    EXPECT_EQ(window_capture_affinity(77), kAffinityExcludeFromCapture);
    sync_window_capture_exclusion(77, {0, 0, 10, 10}, {});
    EXPECT_EQ(window_capture_affinity(77), kAffinityNone);  // an empty list clears even in state 0
}

}  // namespace
}  // namespace brivanta::grab
