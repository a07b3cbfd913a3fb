#pragma once

#include <cstdint>
#include <expected>

#include "core/bilingual_text.hpp"

namespace brivanta::image {

// The error of every animation source step.
struct AnimationError {
    enum class Kind : std::uint8_t {
        Canceled,         // the caller's cancel token was set
        NeedsRestart,     // stopped after a failure, or without a decoder: only a restart helps
        ReleaseOldFrames, // every frame slot is held by the caller; the same call works later
        Message,          // one of the source's own refusals
        Io,               // the system's words
        Decoder,          // the GIF decoder's words
    };
    Kind kind = Kind::Message;
    core::BilingualText text; // Message, Io and Decoder only

    static AnimationError of(Kind kind) { return {kind, {}}; }
    static AnimationError message(const char* zh, const char* en) { return {Kind::Message, {zh, en}}; }
};

template <class T>
using AnimationResult = std::expected<T, AnimationError>;

// The text the viewer shows for an error.
core::BilingualText animation_error_text(const AnimationError& error);

} // namespace brivanta::image
