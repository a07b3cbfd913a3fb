/*
 * Each viewer choice is tried on a copy of the GIF options, checked against the video's duration
 * and committed only if the check passes, so a refusal leaves the options untouched. The range
 * excludes its end, and a missing end stands for the end of the video. The same times are also
 * turned into labels and a suggested file name.
 */
#include "video/video_gif_marks.hpp"

#include <fmt/format.h>

#include "video/export_file_name.hpp"

namespace brivanta::video {

namespace {

constexpr GifDuration kShortestRange = std::chrono::milliseconds(10);

core::BilingualText beyond_duration() { return {"GIF范围超出当前视频时长", "The GIF range exceeds the video duration"}; }

std::int64_t milliseconds(GifDuration time) { return std::chrono::duration_cast<std::chrono::milliseconds>(time).count(); }

}  // namespace

GifExportOptions initial_viewer_gif_options() { return {.start = GifDuration(0), .end = {}, .colors = 256, .fps = 15, .max_side = 1280}; }

std::optional<core::BilingualText> check_gif_range(const GifExportOptions& options, GifDuration duration) {
    const bool known = duration > GifDuration(0);
    if (!options.end) {
        // With neither an end mark nor a known duration there is nothing to measure the start
        // against, so it is accepted as it is.
        if (!known) return std::nullopt;
        if (options.start >= duration) return beyond_duration();
    } else {
        if (*options.end <= options.start)
            return core::BilingualText{"GIF终点必须晚于起点；标记的终点画面不包含在输出内",
                                       "GIF end must follow start; the marked end frame is excluded"};
        // An end equal to the duration is allowed because the end is exclusive; a start equal to
        // it would leave nothing to export.
        if (known && (options.start >= duration || *options.end > duration)) return beyond_duration();
    }
    const auto length = gif_range_length(options, duration);
    // In a 5 s video a start at 4.995 s without an end passes the checks above, but its 5 ms
    // length is refused here.
    if (length && *length < kShortestRange)
        return core::BilingualText{"GIF范围至少需要0.01秒，请重新标记起点或终点",
                                   "The GIF range must be at least 0.01s; mark a new start or end"};
    return std::nullopt;
}

std::optional<GifDuration> gif_range_length(const GifExportOptions& options, GifDuration duration) {
    // An unknown duration of 0 with no end mark gives zero or less for a start at or after 0,
    // hence no length.
    const GifDuration length = options.end.value_or(duration) - options.start;
    if (length <= GifDuration(0)) return std::nullopt;
    return length;
}

GifChoiceOutcome apply_gif_choice(GifExportOptions& options, const GifChoice& choice, std::optional<GifDuration> picture,
                                  GifDuration duration) {
    GifExportOptions next = options;
    switch (choice.kind) {
    case GifChoiceKind::WholeRange:
        next.start = GifDuration(0);
        next.end.reset();
        break;
    case GifChoiceKind::MarkStart:
    case GifChoiceKind::MarkEnd:
        if (!picture) return {false, core::BilingualText{"当前没有已提交的画面可标记", "No submitted frame is ready to mark"}};
        if (choice.kind == GifChoiceKind::MarkStart) {
            next.start = *picture;
        } else {
            next.end = *picture;
        }
        break;
    case GifChoiceKind::FrameRate: next.fps = static_cast<std::uint32_t>(choice.value); break;
    case GifChoiceKind::MaxSide: next.max_side = static_cast<std::uint32_t>(choice.value); break;
    case GifChoiceKind::ColorLimit: next.colors = choice.value; break;
    }
    // This check also runs for frame rate, size and colour choices. With a range of 1 s to 2 s,
    // marking a start at 3 s is refused, so moving the range later means marking its end first.
    if (auto refused = check_gif_range(next, duration)) return {false, std::move(refused)};
    const bool changed = next.start != options.start || next.end != options.end || next.fps != options.fps ||
                         next.max_side != options.max_side || next.colors != options.colors;
    options = next;
    return {changed, std::nullopt};
}

std::string format_gif_mark_time(GifDuration time) {
    // Negative times show as zero, and digits past the hundredths are cut, not rounded: 3,725,678
    // ms gives 1:02:05.67.
    const std::int64_t ms = std::max<std::int64_t>(0, milliseconds(time));
    const std::int64_t seconds = ms / 1000;
    const std::int64_t hundredths = (ms / 10) % 100;
    if (seconds < 3600) return fmt::format("{}:{:02}.{:02}", seconds / 60, seconds % 60, hundredths);
    return fmt::format("{}:{:02}:{:02}.{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60, hundredths);
}

std::string suggest_gif_file_name(const std::filesystem::path& video, const GifExportOptions& options) {
    // A start at 1500 ms without an end gives "_1500-end.gif", and 0 to 2500 ms gives
    // "_0-2500.gif".
    const std::string suffix =
        options.start == GifDuration(0) && !options.end
            ? std::string(".gif")
            : fmt::format("_{}-{}.gif", milliseconds(options.start),
                          options.end ? std::to_string(milliseconds(*options.end)) : std::string("end"));
    return video_output_file_name(video, suffix);
}

}  // namespace brivanta::video
