#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/text/rich_text.hpp"
#include "core/error.hpp"
#include "pin/rich_text_wire.hpp"
#include "pin/text_object.hpp"

namespace brivanta::pin {

// Maps a stored font family name (already checked) to the font of a run.
using FontNameResolver = std::function<annotation::FontFamily(std::string_view name)>;

// The live rich text of a stored one, with every check a stored value must pass; failures carry
// one Chinese-only message.
core::Result<annotation::RichText> rich_text_from_wire(const WireRichText& wire, std::string_view text,
                                           const FontNameResolver& resolve_font);
// Nothing when the stored rich text converts for `text` (every font name maps to font 0), else why not.
core::Result<void> check_wire_rich_text(const WireRichText& wire, std::string_view text);

WireRichText rich_text_to_wire(const annotation::RichText& rich);

// Nothing when the tool values a text pin's style carries beyond text name known looks and a
// radius within 0 to 65535; the block size and the switches take any value.
core::Result<void> check_wire_text_style_extras(const WireTextStyleExtras& extras);

// Nothing when a stored text-pin object may be restored, else the Chinese reason.
core::Result<void> check_wire_text_object(const WireTextObject& object);

core::Result<annotation::Run> run_from_wire(const WireRun& wire, const FontNameResolver& resolve_font);
WireRun run_to_wire(const annotation::Run& run);
WireParagraph paragraph_to_wire(const annotation::Paragraph& paragraph);
// Only the paragraphs that differ from the default, each with its line index.
std::vector<WireParagraph> paragraphs_to_wire(const std::vector<annotation::Paragraph>& paragraphs);
std::vector<std::shared_ptr<const std::string>> links_from_wire(const std::vector<std::string>& links);

}  // namespace brivanta::pin
