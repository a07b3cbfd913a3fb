#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "formula/layout/math_nodes.hpp"
#include "text/glyph_face.hpp"

// The faces the typesetter sets formulas in: the KaTeX fonts, one a face slot, and two Unicode
// fallback faces for characters none of them has.
namespace brivanta::formula {

struct MathFonts {
    std::array<std::optional<text::GlyphFace>, kFaceCount> faces;
    // The Unicode face configured for the typesetter, tried first.
    std::optional<text::GlyphFace> configured_fallback;
    // The CJK face found among the installed fonts (the stand-in for the design's default face).
    std::optional<text::GlyphFace> installed_fallback;
};

// Where the KaTeX fonts are installed, and the configured Unicode face.
inline constexpr std::string_view kKatexFontFolder = "/usr/share/fonts/truetype/katex";
inline constexpr std::string_view kConfiguredFallbackFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The faces of `folder`, a missing one left empty, and the two fallbacks.
MathFonts load_math_fonts(const std::filesystem::path& folder, const std::filesystem::path& configured_fallback);

// The process's faces, loaded once on first use (under the text lock, which the caller holds).
const MathFonts& math_fonts();

}  // namespace brivanta::formula
