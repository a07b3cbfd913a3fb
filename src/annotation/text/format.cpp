/*
 * Builds the process's font family list, translates between names and indices in it, and turns an
 * annotation style into a font for measuring. The list is filled once, under the text lock, and
 * the lookups by index, by name and for scalability all read that same copy. create_text_font
 * resolves the style's family index through it, and TextMeasurer::open takes the lock before
 * creating the font and keeps the two together.
 */
#include "annotation/text/format.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/unicode.hpp"
#include "core/ascii.hpp"

namespace brivanta::annotation {

namespace {

constexpr std::string_view kPreferredFamilies[] = {"Segoe UI", "Consolas", "Arial", "SimSun", "Times New Roman"};

struct ProcessFamilies {
    FontFamilyList list;
};

// The static's initializer runs once, and other threads arriving meanwhile wait for it. It takes
// the text lock itself; the lock is recursive, so create_text_font can trigger the build while its
// caller already holds it.
const ProcessFamilies& process_families() {
    static const ProcessFamilies families = [] {
        const auto hold = text::lock_text();
        std::vector<EnumeratedFamily> enumerated;
        for (auto& family : text::font_families()) enumerated.push_back({std::move(family.name), family.scalable});
        return ProcessFamilies{build_font_family_list(enumerated)};
    }();
    return families;
}

}  // namespace

FontFamilyList build_font_family_list(const std::vector<EnumeratedFamily>& enumerated) {
    FontFamilyList result;
    std::vector<std::pair<std::string, std::string>> sorted;  // (lowercase key, name)
    for (const auto& family : enumerated) {
        // Empty names and the vertical ("@") variants of CJK faces are never offered.
        if (family.name.empty() || family.name.front() == '@') continue;
        if (!family.scalable) result.non_scalable.push_back(family.name);
        sorted.emplace_back(text::lowercase(family.name), family.name);
    }
    // Sorting by key brings case variants together, so the loop below compares only with the last
    // name kept. Stability lets the spelling enumerated first win: "Arial" before "ARIAL" keeps
    // "Arial".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [key, name] : sorted) {
        if (!names.empty() && core::equals_ignoring_ascii_case(names.back(), name)) continue;
        names.push_back(std::move(name));
    }
    result.families.emplace_back(kDefaultTextFont);
    for (const std::string_view preferred : kPreferredFamilies) {
        const auto it = std::find_if(names.begin(), names.end(),
                                     [&](const std::string& name) { return core::equals_ignoring_ascii_case(name, preferred); });
        if (it == names.end()) continue;
        result.families.push_back(std::move(*it));
        // The name was moved out above, so its entry must go or the last loop would add an empty
        // family.
        names.erase(it);
    }
    for (auto& name : names) {
        // The default already stands at index 0 and must not appear again here.
        if (!core::equals_ignoring_ascii_case(name, kDefaultTextFont)) result.families.push_back(std::move(name));
    }
    return result;
}

std::span<const std::string> font_families() { return process_families().list.families; }

bool is_scalable_font_family(std::string_view name) {
    // Only families recorded as non-scalable fail the test, so a name that is not installed counts
    // as scalable.
    const auto& non_scalable = process_families().list.non_scalable;
    return std::none_of(non_scalable.begin(), non_scalable.end(),
                        [&](const std::string& entry) { return core::equals_ignoring_ascii_case(entry, name); });
}

std::string font_family_name_at(std::uint64_t index) {
    const auto families = font_families();
    if (index == 0 || index >= families.size()) return std::string(kDefaultTextFont);
    return families[index];
}

std::optional<std::uint64_t> find_font_family_index(std::string_view name) {
    const auto families = font_families();
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (core::equals_ignoring_ascii_case(families[i], name)) return i;
    }
    return std::nullopt;
}

std::int32_t text_font_pixel_height(float font_size) {
    // NaN would pass through std::max and std::round and reach the integer cast, where it is
    // undefined.
    if (std::isnan(font_size)) return 0;
    // 12.5 becomes 13, and 0.2 or a negative size becomes 1.
    const double rounded = std::round(std::max(static_cast<double>(font_size), 1.0));
    // Casting a value beyond the int32 range is undefined, so large sizes and infinity stop at the
    // maximum.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

core::Result<text::Font> create_text_font(const AnnotationStyle& style) {
    text::FontSpec spec;
    // An index past the end of this process's list yields the default family rather than an error.
    spec.family = style.text.font.index == 0 ? std::string(kDefaultTextFont) : font_family_name_at(style.text.font.index);
    const std::int32_t height = text_font_pixel_height(style.font_size);
    // A zero height (a NaN size) keeps the face's default size, as the system font matcher does.
    if (height > 0) spec.pixel_size = height;
    spec.weight = style.bold ? text::kBoldWeight : text::kNormalWeight;
    spec.italic = style.text.italic;
    spec.underline = style.text.underline;
    spec.strikeout = style.text.strike;
    spec.prefer_antialias = true;
    text::Font font(spec);
    // An empty family name is taken as the sign that no font was obtained.
    if (font.family().empty()) return core::Error::internal("无法创建文字字体");
    return font;
}

core::Result<TextMeasurer> TextMeasurer::open(const AnnotationStyle& style) {
    // Taken before the font is created and moved into the result. In TextMeasurer the lock is
    // declared before the font, so the font is destroyed while the lock is still held.
    auto hold = text::lock_text();
    BRIVANTA_TRY(text::Font font, create_text_font(style));
    return TextMeasurer(std::move(hold), std::move(font));
}

}  // namespace brivanta::annotation
