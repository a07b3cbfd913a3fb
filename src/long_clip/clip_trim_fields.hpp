#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "long_clip/clip_view.hpp"

// The four numbers of the edge trims (top, right, bottom, left) as the properties panel edits
// them: filled from the shown clip, typed into, committed as one edge setting of the document.
namespace brivanta::long_clip {

struct ClipTrimFields {
    LongClip clip;                      // what the fields were filled from
    std::array<std::string, 4> texts;   // top, right, bottom, left
    std::array<bool, 4> edited{};
    std::optional<core::BilingualText> error;
};

ClipTrimFields new_clip_trim_fields(const LongClip& clip);
// Follows a new clip unless the user is typing in a field.
void sync_clip_trim_fields(ClipTrimFields& fields, const LongClip& clip, bool typing);
// Field `index` now holds `text`; from the first edit the view refuses its clip-changing commands
// until a commit or Escape.
void edit_clip_trim_field(ClipTrimFields& fields, std::size_t index, std::string text, LongClipView& view);
// Validates the four values and sets the edges through the document; true when they were
// applied (or nothing was edited). A failure stays in `error` and the typed values stay.
bool commit_clip_trim_fields(ClipTrimFields& fields, LongClipView& view);
// Escape: the fields show the view's clip again and its commands are free.
void cancel_clip_trim_fields(ClipTrimFields& fields, LongClipView& view);

}  // namespace brivanta::long_clip
