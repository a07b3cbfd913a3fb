#include "formula/layout/math_fonts.hpp"

#include "text/font.hpp"

namespace brivanta::formula {
namespace {

// The file of each face slot, in the order of FaceId.
constexpr std::array<std::string_view, kFaceCount> kFaceFiles{
    "KaTeX_Main-Regular.ttf",    "KaTeX_Main-Bold.ttf",         "KaTeX_Main-Italic.ttf",
    "KaTeX_Main-BoldItalic.ttf", "KaTeX_Math-Italic.ttf",       "KaTeX_Math-BoldItalic.ttf",
    "KaTeX_AMS-Regular.ttf",     "KaTeX_Caligraphic-Regular.ttf", "KaTeX_Fraktur-Regular.ttf",
    "KaTeX_Script-Regular.ttf",  "KaTeX_SansSerif-Regular.ttf", "KaTeX_Typewriter-Regular.ttf",
    "KaTeX_Size1-Regular.ttf",   "KaTeX_Size2-Regular.ttf",     "KaTeX_Size3-Regular.ttf",
    "KaTeX_Size4-Regular.ttf",
};

}  // namespace

MathFonts load_math_fonts(const std::filesystem::path& folder, const std::filesystem::path& configured_fallback) {
    MathFonts fonts;
    for (std::size_t i = 0; i < kFaceCount; ++i) fonts.faces[i] = text::GlyphFace::from_file(folder / kFaceFiles[i]);
    fonts.configured_fallback = text::GlyphFace::from_file(configured_fallback);
    fonts.installed_fallback = text::GlyphFace::from_family(text::kDefaultFontFamily);
    return fonts;
}

const MathFonts& math_fonts() {
    // Kept to the end of the process: its faces must not outlive the GUI application's exit.
    static const MathFonts* const fonts = new MathFonts(load_math_fonts(kKatexFontFolder, kConfiguredFallbackFont));
    return *fonts;
}

}  // namespace brivanta::formula
