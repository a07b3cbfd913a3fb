/*
 * Maps an animation error to bilingual text: three kinds get a fixed sentence, and the others pass
 * their own text through unchanged, even when it is empty.
 */
#include "image/animation/error.hpp"

namespace brivanta::image {

core::BilingualText animation_error_text(const AnimationError& error) {
    switch (error.kind) {
    case AnimationError::Kind::Canceled: return {"动画读取已取消", "Animation reading canceled"};
    case AnimationError::Kind::NeedsRestart:
        return {"动画来源需要重新开始", "Animation source needs a restart"};
    case AnimationError::Kind::ReleaseOldFrames:
        return {"请先释放旧动画帧", "Release old animation frames first"};
    default: return error.text;
    }
}

} // namespace brivanta::image
