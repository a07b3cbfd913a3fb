/*
 * Pins down, state by state, the words shown for an animation in both languages and the two yes or
 * no questions asked about it. One table holds each state's toolbar word, panel label and flags,
 * and the loop puts them through the four functions.
 */
#include "viewer/animation_state.hpp"

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

// The toolbar's short words and the properties panel's labels differ for three states.
TEST(AnimationState, EachStateHasItsToolbarWordAndPanelLabel) {
    const struct {
        AnimationState state;
        core::BilingualText toolbar, panel;
        bool running, stopped;
    } cases[] = {
        {AnimationState::Loading, {"加载中", "Loading"}, {"加载中", "Loading"}, false, false},
        {AnimationState::Playing, {"播放中", "Playing"}, {"播放中", "Playing"}, true, false},
        {AnimationState::Paused, {"已暂停", "Paused"}, {"已暂停", "Paused"}, false, false},
        {AnimationState::WaitingForInput, {"等待输入", "Waiting"}, {"等待输入", "Waiting for input"}, true, false},
        {AnimationState::Ended, {"已结束", "Ended"}, {"已结束", "Ended"}, false, false},
        {AnimationState::Canceled, {"已取消", "Cancelled"}, {"已取消", "Canceled"}, false, true},
        {AnimationState::Failed, {"播放失败", "Failed"}, {"播放失败", "Playback failed"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(animation_toolbar_word(c.state), c.toolbar);
        EXPECT_EQ(animation_panel_label(c.state), c.panel);
        // Waiting for input still counts as running. Ended is neither running nor stopped; only a
        // cancel or a failure counts as stopped.
        EXPECT_EQ(animation_running(c.state), c.running);
        EXPECT_EQ(animation_stopped(c.state), c.stopped);
    }
}

}  // namespace
}  // namespace brivanta::viewer
