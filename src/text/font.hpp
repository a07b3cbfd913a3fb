#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivanta::text {

// The design's default face. It stays the stored name whether or not it is installed; the alias
// table maps it to the installed stand-in when a font is opened.
inline constexpr std::string_view kDefaultFontFamily = "Microsoft YaHei UI";

inline constexpr int kNormalWeight = 400;
inline constexpr int kBoldWeight = 700;

// The faces that stand in for glyphs the chosen family lacks.
enum class FontFallback {
    // fontconfig's own list alone: document text looks as the face the user picked makes it.
    system,
    // Our CJK face and the emoji face ahead of fontconfig's list, so interface text in Chinese
    // and emoji never falls to a face that draws boxes.
    cjk_and_emoji,
};

// What a font is asked for. Sizes are whole pixels; weights count 100 … 900 (400 normal, 700
// bold). Attributes are always asked for explicitly, so a painter merging the font with its
// device's default font changes nothing.
struct FontSpec {
    std::string family{kDefaultFontFamily}; // stored name, resolved through the alias table
    FontFallback fallback = FontFallback::system;
    std::optional<int> pixel_size; // none keeps the face's own size
    int weight = kNormalWeight;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    // Antialiased glyphs even where the font configuration asks for none, as document text is
    // always drawn smooth.
    bool prefer_antialias = false;
};

// The Qt objects behind a font; text/'s own files reach them through `face()`.
struct FontFace;

// A font opened from a spec, with its metrics; cheap to copy. Fonts, like everything shaped with
// them, need the process's GUI application (its font database) and, off the UI thread, the text
// lock (text/lock.hpp).
class Font {
public:
    explicit Font(const FontSpec& spec);

    // The first family the font asks for; empty when the spec's name gives none (a blank name).
    std::string family() const;
    float ascent() const;
    float descent() const;
    // The natural distance between baselines, without leading.
    float height() const;
    // The horizontal advance of the text on one line.
    float advance(std::string_view text) const;

    const FontFace& face() const { return *face_; }

private:
    std::shared_ptr<const FontFace> face_;
};

// The installed family the font system (fontconfig) matches for a stored family name, after the
// alias table: what a user sees the text drawn in and knows the font by ("Noto Sans CJK SC" for
// the stored "Microsoft YaHei UI"). The alias table's answer where no GUI application exists
// whose font database could match.
std::string matched_font_family(std::string_view stored_family);

struct FontFamily {
    std::string name;
    bool scalable = false;
};
// The installed families sorted by name (bytewise); none when no GUI application exists whose
// font database could list them.
std::vector<FontFamily> font_families();

} // namespace brivanta::text
