/*
 * Holds the conversion's option rules and its cancellation errors. Validation looks at the options
 * alone; resolving a range repeats it and then compares the range with the video's duration. A
 * value outside its limits is refused with a two-language message, never adjusted.
 */
#include "video/gif_export_options.hpp"

namespace brivanta::video {
namespace {

core::Error refused(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

core::Error end_not_after_start() {
    return refused("GIF 结束时间必须晚于开始时间", "GIF end time must be after its start time");
}

}  // namespace

core::Result<void> validate_gif_export_options(const GifExportOptions& options) {
    if (options.fps < 1 || options.fps > 15)
        return refused("GIF 帧率必须在 1 到 15 之间", "GIF frame rate must be between 1 and 15");
    if (options.max_side < 128 || options.max_side > 1280)
        return refused("GIF 最长边必须在 128 到 1280 像素之间", "GIF maximum side must be between 128 and 1280 pixels");
    if (options.colors != 64 && options.colors != 128 && options.colors != 256)
        return refused("GIF 颜色数必须为 64、128 或 256", "GIF color count must be 64, 128 or 256");
    // The end is excluded from the output, so an end equal to the start would leave nothing.
    if (options.end && *options.end <= options.start) return end_not_after_start();
    return core::ok();
}

core::Result<GifRange> resolve_gif_export_range(const GifExportOptions& options, GifDuration video_duration) {
    BRIVANTA_TRY_VOID(validate_gif_export_options(options));
    if (video_duration <= GifDuration::zero())
        return refused("视频时长必须大于零才能导出 GIF", "The video duration must be greater than zero to export a GIF");
    if (options.start >= video_duration)
        return refused("GIF 开始时间必须早于视频结尾", "GIF start time must be before the end of the video");
    // An end equal to the duration passes; one nanosecond later is refused.
    if (options.end && *options.end > video_duration)
        return refused("GIF 结束时间不能超过视频时长", "GIF end time must not exceed the video duration");
    // A start of 4 s with no end in a 10 s video gives the range 4 s to 10 s.
    const GifDuration end = options.end.value_or(video_duration);
    if (end <= options.start) return end_not_after_start();
    return GifRange{options.start, end};
}

core::Error gif_cancelled() { return core::Error::untranslated(core::ErrorKind::cancelled, "已取消 GIF 转换"); }

core::Error gif_cancelled_pair() {
    return core::Error(core::ErrorKind::cancelled, {"已取消 GIF 转换", "GIF conversion canceled"});
}

}  // namespace brivanta::video
