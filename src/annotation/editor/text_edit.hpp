#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// In-place text editing: the object lives as a working copy in the editor until the edit is
// committed (`editor_commit_text_edit`). Text boxes are sized by laying their text out.

// The width the text needs without wrapping (plus the background padding); none when its layout
// fails or the object is not a two-point Text object.
std::optional<float> text_natural_width(const AnnotationObject& object);
// Sets the box width to the natural width; the left edge stays.
void apply_text_natural_width(AnnotationObject& object, float width);
// Sets the box height to the laid-out height (1.5 × font size when the layout fails).
void refresh_text_box_height(AnnotationObject& object);
// Whether the box is as wide as its text needs, within 2 px.
bool text_box_at_natural_width(const AnnotationObject& object);

// Opens an edit on the stored object `id` (existing) or on a new object of the current tool at
// (x, y); an edit still open is committed first.
void editor_begin_text_edit(AnnotationEditor& editor, bool existing, ObjectId id, Point at);
// Opens the edit of the single selected object: Text objects get a text edit, a watermark
// switches to the Watermark tool.
void editor_open_selected_text(AnnotationEditor& editor);
// Replaces the whole text of the open edit, keeping rich text runs aligned; dropped without one.
void editor_replace_edit_text(AnnotationEditor& editor, std::string text);
// Fits the open edit's box to its text, keeping a turned box in place.
void editor_refit_text_edit(AnnotationEditor& editor);

// The text an annotation may hold of typed, pasted or composed input: C0 control characters
// other than tab, line feed and carriage return are dropped (a NUL or ESC would break copying).
std::string annotation_input_text(std::string_view text);

// Replaces bytes [start, end) of the open edit's text (on character boundaries), keeping rich
// text runs aligned; a range that does not fit the text, or no open edit, changes nothing.
void editor_replace_edit_range(AnnotationEditor& editor, std::size_t start, std::size_t end,
                               std::string_view text);

// Drops the open edit without committing it (and a pending text box drag); true when one was
// open. The document is not touched.
bool editor_discard_text_edit(AnnotationEditor& editor);

} // namespace brivanta::annotation
