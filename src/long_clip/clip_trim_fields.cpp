#include "long_clip/clip_trim_fields.hpp"

#include <charconv>
#include <cstdint>

#include "long_clip/clip_labels.hpp"
#include "long_clip/long_clip_commands.hpp"

namespace brivanta::long_clip {
namespace {

void reload(ClipTrimFields& fields, const LongClip& clip) {
    const ClipEdgeTrims t = clip_edge_trims(clip);
    fields.clip = clip;
    fields.texts = {std::to_string(t.top), std::to_string(t.right), std::to_string(t.bottom), std::to_string(t.left)};
    fields.edited = {};
    fields.error.reset();
}

std::optional<std::uint32_t> whole_pixels(const std::string& text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc{} || at != end) return std::nullopt;
    return value;
}

}  // namespace

ClipTrimFields new_clip_trim_fields(const LongClip& clip) {
    ClipTrimFields fields;
    reload(fields, clip);
    return fields;
}

void sync_clip_trim_fields(ClipTrimFields& fields, const LongClip& clip, bool typing) {
    if (clip == fields.clip || typing) return;
    reload(fields, clip);
}

void edit_clip_trim_field(ClipTrimFields& fields, std::size_t index, std::string text, LongClipView& view) {
    if (index >= fields.texts.size()) return;
    fields.texts[index] = std::move(text);
    fields.edited[index] = true;
    fields.error.reset();
    view.state.trim_entry_active = true;
}

bool commit_clip_trim_fields(ClipTrimFields& fields, LongClipView& view) {
    if (fields.edited == std::array<bool, 4>{}) return true;
    std::array<std::uint64_t, 4> v{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = whole_pixels(fields.texts[i]);
        if (!value) {
            fields.error = core::BilingualText{"请输入非负整数像素", "Enter whole pixels, zero or more"};
            return false;
        }
        v[i] = *value;
    }
    const auto [top, right, bottom, left] = v;
    const LongClip& c = fields.clip;
    if (top + bottom >= c.original_height || left + right >= c.original_width) {
        fields.error = core::BilingualText{"四边裁剪后必须至少保留 1 × 1 像素", "Keep at least 1 × 1 pixel"};
        return false;
    }
    const auto u32 = [](std::uint64_t x) { return static_cast<std::uint32_t>(x); };
    const std::uint32_t keep_start = u32(c.horizontal ? left : top);
    const std::uint32_t keep_end = u32(c.horizontal ? c.original_width - right : c.original_height - bottom);
    const std::uint32_t cross_start = u32(c.horizontal ? top : left);
    const std::uint32_t cross_end = u32(c.horizontal ? c.original_height - bottom : c.original_width - right);
    LongClip trial = c;
    if (auto tried = set_long_clip_trims(trial, keep_start, keep_end, cross_start, cross_end); !tried) {
        fields.error = tried.error().message();
        return false;
    }
    // The document's clip must still be the one the fields were filled from.
    if (!view.editor.document.long_clip || *view.editor.document.long_clip != c) {
        fields.error = core::BilingualText{"剪辑已变化，请重新输入", "Clip changed; enter the value again"};
        return false;
    }
    const auto before = shown_projection(view);
    const auto centre = clip_view_center_original_point(view);
    const auto applied = set_long_clip_edges(view.editor, keep_start, keep_end, cross_start, cross_end);
    if (before && centre) keep_clip_anchor(view, *before, centre->x, centre->y);
    if (!applied) {
        fields.error = applied.error().message();
        return false;
    }
    sync_clip_state(view);
    view.state.trim_entry_active = false;
    reload(fields, *view.editor.document.long_clip);
    return true;
}

void cancel_clip_trim_fields(ClipTrimFields& fields, LongClipView& view) {
    if (view.editor.document.long_clip) reload(fields, *view.editor.document.long_clip);
    view.state.trim_entry_active = false;
}

}  // namespace brivanta::long_clip
