#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "pin/rich_text_conversion.hpp"
#include "pin/wire_object.hpp"

namespace brivanta::pin {

// Stored annotation objects back into live ones, the inverse of `pin/document_wire`'s objects and
// styles. A stored object is outside data: it passes the object rules in a fixed order before it
// is built, and the first rule broken is the one reported, as one Chinese-only text (bad input).
//
//   BRIVANTA_TRY(annotation::DocumentEntry entry,
//                document_entry_from_wire_object(stored, id, installed_font_family));

// The tool of a name that a document object can carry, compared exactly. The written names of
// the editing modes ("crop", "edit", "eraser", "lasso", "smartMosaic") are refused like unknown
// strings: no stored object stands for them.
core::Result<annotation::Tool> tool_from_wire_name(std::string_view name);

// The family of the process's font list under this name (ASCII case ignored); the default family
// when none is installed under it, since a live style can only name a listed family.
annotation::FontFamily installed_font_family(std::string_view name);

// Nothing when a membership is well formed: at most 15 inner groups, and those only under a
// present group that is not 0; no inner group 0; no id twice among the group and its inner path.
core::Result<void> check_wire_group_path(std::optional<std::uint64_t> group,
                                         const std::vector<std::uint64_t>& nested_groups);

// The live object of a stored one. The object rules, in order: the style (every float finite, no
// negative length, a font size above 0, opacities in 0..1, a font name of 1 to 256 bytes, the four
// names known; the font name then goes through the resolver); rich text only on a
// text object, and valid for its text; the membership; an object tool; a finite rotation and 1 to
// 65,536 finite points; 1 to 4,096 sane fill or effect regions; fill regions only on a local fill,
// effect regions only on a mosaic or blur, and the managed flag only with effect regions. Then the
// object is built, and refused when the model would not commit it.
core::Result<annotation::AnnotationObject>
annotation_from_wire_object(const WireObject& object, const FontNameResolver& resolve_font);
// Nothing when the stored object would restore (every font name is as good as any other here).
core::Result<void> check_wire_object(const WireObject& object);

// The live slot of a stored object under the id its history gives it: the object and its group
// membership (outermost group, then the inner path).
core::Result<annotation::DocumentEntry>
document_entry_from_wire_object(const WireObject& object, annotation::ObjectId id,
                                const FontNameResolver& resolve_font);

} // namespace brivanta::pin
