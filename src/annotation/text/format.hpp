#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/style.hpp"
#include "core/error.hpp"
#include "text/font.hpp"
#include "text/lock.hpp"

namespace brivanta::annotation {

// The family of font index 0, kept as the stored name whether or not it is installed; drawing
// maps it to the installed stand-in.
inline constexpr std::string_view kDefaultTextFont = text::kDefaultFontFamily;

struct EnumeratedFamily {
    std::string name;
    bool scalable = false;
};

struct FontFamilyList {
    std::vector<std::string> families;     // index 0 is always the default family
    std::vector<std::string> non_scalable;  // in enumeration order, duplicates kept
};

// Orders enumerated families: the default first, then the preferred families that are installed,
// then the rest by their lowercase form, without case-insensitive duplicates.
FontFamilyList build_font_family_list(const std::vector<EnumeratedFamily>& enumerated);

// The process's list, built on first use from the installed families (the default alone when no
// GUI application exists to enumerate them). Never changes afterwards.
std::span<const std::string> font_families();
bool is_scalable_font_family(std::string_view name);
// Index 0 and indices past the end give the default family.
std::string font_family_name_at(std::uint64_t index);
std::optional<std::uint64_t> find_font_family_index(std::string_view name);

// The pixel height of a text size: at least 1, halves rounded away from zero, NaN 0.
std::int32_t text_font_pixel_height(float font_size);

// The font of a text style: its family (through the alias table), pixel height, weight and the
// italic, underline and strike flags, antialiased. The caller holds the text lock.
core::Result<text::Font> create_text_font(const AnnotationStyle& style);

// A font ready for measuring, holding the text lock (text/lock.hpp) for as long as it lives.
class TextMeasurer {
public:
    static core::Result<TextMeasurer> open(const AnnotationStyle& style);

    const text::Font& font() const { return font_; }

private:
    TextMeasurer(std::unique_lock<std::recursive_mutex> hold, text::Font font)
        : hold_(std::move(hold)), font_(std::move(font)) {}

    std::unique_lock<std::recursive_mutex> hold_;
    text::Font font_;
};

}  // namespace brivanta::annotation
