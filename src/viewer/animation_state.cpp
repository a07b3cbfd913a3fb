/*
 * Turns an animation state into bilingual text: a short word for the toolbar and a label for the
 * properties panel, which borrows the toolbar's word wherever it has no wording of its own.
 */
#include "viewer/animation_state.hpp"

namespace brivanta::viewer {

core::BilingualText animation_toolbar_word(AnimationState state) {
    switch (state) {
    case AnimationState::Loading: return {"加载中", "Loading"};
    case AnimationState::Playing: return {"播放中", "Playing"};
    case AnimationState::Paused: return {"已暂停", "Paused"};
    case AnimationState::WaitingForInput: return {"等待输入", "Waiting"};
    case AnimationState::Ended: return {"已结束", "Ended"};
    case AnimationState::Canceled: return {"已取消", "Cancelled"};
    case AnimationState::Failed: return {"播放失败", "Failed"};
    }
    // Reached only by a value outside the enumerators, such as a cast 7, which then reads as a
    // failure.
    return {"播放失败", "Failed"};
}

core::BilingualText animation_panel_label(AnimationState state) {
    switch (state) {
    case AnimationState::WaitingForInput: return {"等待输入", "Waiting for input"};
    case AnimationState::Canceled: return {"已取消", "Canceled"};
    case AnimationState::Failed: return {"播放失败", "Playback failed"};
    default: return animation_toolbar_word(state);
    }
}

}  // namespace brivanta::viewer
