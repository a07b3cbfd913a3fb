#pragma once

#include "annotation/style.hpp"
#include "annotation/tool.hpp"

// The style each tool starts with, one table for the editor, the tool presets and their readers.
namespace brivanta::annotation {

// The style a tool starts with when nothing is remembered for it.
AnnotationStyle tool_default_style(Tool tool);

// The style the members missing from a stored tool preset read as: the tool's default, except that
// a highlighter's record without its look reads the Alpha blend at opacity 0.35.
AnnotationStyle preset_reader_base_style(Tool tool);

}  // namespace brivanta::annotation
