#pragma once
// Why a local subtitle file could not be shown; the viewer shows the text as its subtitle message
// and treats a cancelled load as a quiet end.
#include <cstdint>
#include <expected>
#include <string>

#include "core/bilingual_text.hpp"

namespace brivanta::video {

enum class SubtitleErrorKind : std::uint8_t { Canceled, Encoding, Limit, Line, NoText, LoadFailed };

struct SubtitleError {
    SubtitleErrorKind kind;
    core::BilingualText text;

    static SubtitleError canceled();
    static SubtitleError encoding();
    static SubtitleError limit(const core::BilingualText& name);
    static SubtitleError line(std::uint64_t number, const core::BilingualText& message);
    static SubtitleError no_text();
    static SubtitleError load_failed(const core::BilingualText& message);
};

template <class T> using SubtitleResult = std::expected<T, SubtitleError>;

}  // namespace brivanta::video
