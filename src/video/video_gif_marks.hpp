#pragma once
// The viewer's GIF range: marks set on the picture shown, the frame rate, longest side and colour
// limit chosen for it, their checks against the video's duration and the suggested file name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "video/gif_export_options.hpp"

namespace brivanta::video {

// The viewer's initial choices.
GifExportOptions initial_viewer_gif_options();

enum class GifChoiceKind : std::uint8_t { WholeRange, MarkStart, MarkEnd, FrameRate, MaxSide, ColorLimit };
struct GifChoice {
    GifChoiceKind kind = GifChoiceKind::WholeRange;
    std::uint64_t value = 0;  // for the frame rate, longest side and colour limit
};

// None, or why the range cannot be exported from a video of `duration` (0 while unknown).
std::optional<core::BilingualText> check_gif_range(const GifExportOptions& options, GifDuration duration);
std::optional<GifDuration> gif_range_length(const GifExportOptions& options, GifDuration duration);

struct GifChoiceOutcome {
    bool changed = false;
    std::optional<core::BilingualText> message;  // the refusal, when the choice was refused
};
// `picture`: the time of the painted frame, none before the first one.
GifChoiceOutcome apply_gif_choice(GifExportOptions& options, const GifChoice& choice, std::optional<GifDuration> picture,
                                  GifDuration duration);

// "M:SS.hh" below one hour, else "H:MM:SS.hh".
std::string format_gif_mark_time(GifDuration time);
// "<stem>.gif" for the whole video, else "<stem>_<start ms>-<end ms or end>.gif".
std::string suggest_gif_file_name(const std::filesystem::path& video, const GifExportOptions& options);

}  // namespace brivanta::video
