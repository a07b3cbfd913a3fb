#pragma once
// The small picture of a listed recording: its first frame fitted into 480 × 320, decoded only
// while the file is still the one the list saw.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/error.hpp"
#include "image/resize.hpp"
#include "recording/recording_library_model.hpp"

namespace brivanta::recording {

// Width × height × 4, or "Recording first-frame dimensions exceed the thumbnail budget" (each
// side 1 to 65535, at most 32,000,000 pixels).
core::Result<std::uint64_t> check_thumbnail_budget(std::uint32_t width, std::uint32_t height);

// None when the video ends before its first frame. The item must be a finished recording in one of
// `folders` (the recording history folders). A file that was replaced, moved, appended to or
// rewritten since it was listed gives "The recording file changed; refresh and try again", never
// another file's picture. Decodes hold the program's thumbnail slot.
core::Result<std::optional<image::ScaledImage>> decode_recording_thumbnail(const RecordingItem& item,
                                                                           std::span<const std::filesystem::path> folders,
                                                                           const std::function<bool()>& cancelled);

}  // namespace brivanta::recording
