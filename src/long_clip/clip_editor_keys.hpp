#pragma once

#include <functional>
#include <string>

#include "annotation/key_commands.hpp"
#include "long_clip/clip_view.hpp"

// The annotation keys of the clip editor, asked first while its annotation keyboard is active
// (a drawing or selecting tool is chosen and no field of the chrome holds the keys): Escape
// steps out of gestures, open palettes and entered groups, Enter finishes a polyline, and the
// command keys delete, clear, duplicate, group, turn, reorder, select all, remove nodes and
// nudge. A key it leaves goes on to the clip keys and the window's own bindings.
namespace brivanta::long_clip {

struct ClipEditorKey {
    std::string key;  // the UI framework's key name
    annotation::KeyModifiers modifiers;
    bool repeat = false;
};

// What the window supplies for the keys it owns itself.
struct ClipEditorKeyHost {
    bool pointer_held = false;  // a drag of the window holds the pointer
    // The open text edit's input: typed text, caret and deletion keys; whether it took the key.
    std::function<bool()> text_key;
    // The digit and letter keys that choose tools; whether they took the key.
    std::function<bool()> tool_key;
};

struct ClipEditorKeyOutcome {
    bool handled = false;
    bool release_pointer = false;  // the window ends its pointer interaction
    friend bool operator==(const ClipEditorKeyOutcome&, const ClipEditorKeyOutcome&) = default;
};

ClipEditorKeyOutcome clip_editor_key(LongClipView& view, const ClipEditorKey& key, const ClipEditorKeyHost& host);

}  // namespace brivanta::long_clip
