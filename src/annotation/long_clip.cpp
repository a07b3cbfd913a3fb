/*
 * Checks a clip against its original image, giving the text of the first broken rule or nothing.
 * The command check runs this on the clips before and after the command, then compares their size
 * and direction; with either side absent there is nothing to compare.
 */
#include "annotation/long_clip.hpp"

namespace brivanta::annotation {

std::optional<std::string> validate_long_clip(const LongClip& clip) {
    if (clip.original_width == 0 || clip.original_height == 0) return "长图原始尺寸不能为空";
    // Cuts run along the scroll axis of the original image, the kept range across it.
    const std::uint64_t length = clip.horizontal ? clip.original_width : clip.original_height;
    const std::uint64_t cross = clip.horizontal ? clip.original_height : clip.original_width;
    if (clip.cross_start >= clip.cross_end || clip.cross_end > cross) return "剪辑范围必须在原图内且不能反向或为空";
    std::uint64_t removed = 0;
    for (std::size_t i = 0; i < clip.cuts.size(); ++i) {
        const auto [start, end] = clip.cuts[i];
        if (start >= end || end > length) return "剪辑范围必须在原图内且不能反向或为空";
        // Touching cuts are refused too: 0 to 10 followed by 10 to 20 must come as 0 to 20. Cuts
        // that pass are disjoint, so the sum below counts no pixel twice.
        if (i > 0 && start <= clip.cuts[i - 1].second) return "长图删除区间必须排序并合并相邻或重叠部分";
        removed += end - start;
    }
    if (removed >= length) return "剪辑后必须至少保留一个像素";
    return std::nullopt;
}

std::optional<std::string> check_clip_command_keeps_source(const std::optional<LongClip>& before,
                                                           const std::optional<LongClip>& after) {
    for (const auto* side : {&before, &after}) {
        if (*side) {
            if (auto failure = validate_long_clip(**side)) return failure;
        }
    }
    if (before && after &&
        (before->original_width != after->original_width || before->original_height != after->original_height ||
         before->horizontal != after->horizontal)) {
        return "长图剪辑不能在编辑命令中更换原图尺寸或方向";
    }
    return std::nullopt;
}

}  // namespace brivanta::annotation
