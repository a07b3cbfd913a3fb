#include "text/font.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/offscreen_qt.hpp"
#include "text/font_aliases.hpp"

namespace brivanta::text {
namespace {

// Fonts need a GUI application for the font database; tests run without a display.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

TEST_F(FontTest, EveryAliasTargetIsAnInstalledScalableFace) {
    std::set<std::string> scalable;
    for (const auto& family : font_families())
        if (family.scalable) scalable.insert(family.name);
    for (const auto& alias : font_aliases()) {
        SCOPED_TRACE(std::string(alias.windows_name));
        EXPECT_TRUE(scalable.contains(std::string(alias.installed_face)));
    }
}

struct FamilyCase {
    const char* name;
    const char* stored;
    FontFallback fallback;
    const char* want;
};

constexpr FamilyCase kFamilyCases[] = {
    {"stored Windows name", "Microsoft YaHei UI", FontFallback::system, "Noto Sans CJK SC"},
    {"interface font", "Consolas", FontFallback::cjk_and_emoji, "Noto Sans Mono CJK SC"},
    {"installed name", "DejaVu Sans", FontFallback::system, "DejaVu Sans"},
    {"blank name", " , ", FontFallback::system, ""},
};

// The annotation engine refuses a font whose family comes out empty.
TEST_F(FontTest, AsksForTheResolvedFamilyFirst) {
    for (const auto& c : kFamilyCases) {
        SCOPED_TRACE(c.name);
        FontSpec spec;
        spec.family = c.stored;
        spec.fallback = c.fallback;
        EXPECT_EQ(Font(spec).family(), c.want);
    }
}

// What a user is shown as the font's name is the family fontconfig draws with: the installed face
// behind a stored Windows name, an installed family as it is, and for a family nobody has, the
// face fontconfig falls back to (never the missing name).
TEST_F(FontTest, TheMatchedFamilyIsTheOneTheTextIsDrawnIn) {
    EXPECT_EQ(matched_font_family("Microsoft YaHei UI"), "Noto Sans CJK SC");
    EXPECT_EQ(matched_font_family("consolas"), "Noto Sans Mono CJK SC");
    EXPECT_EQ(matched_font_family("DejaVu Sans"), "DejaVu Sans");
    const auto fallback = matched_font_family("No Such Family Anywhere");
    EXPECT_FALSE(fallback.empty());
    EXPECT_NE(fallback, "No Such Family Anywhere");
    std::set<std::string> installed;
    for (const auto& family : font_families()) installed.insert(family.name);
    EXPECT_TRUE(installed.contains(fallback)) << fallback;
}

// CJK ideographs are one em wide, so their advance shows the pixel size reached the face.
TEST_F(FontTest, PixelSizeIsTheEm) {
    for (const int size : {11, 16, 37}) {
        SCOPED_TRACE(size);
        FontSpec spec;
        spec.pixel_size = size;
        const Font font(spec);
        EXPECT_NEAR(font.advance("你好"), 2.0F * static_cast<float>(size), 1.0F);
        EXPECT_GT(font.height(), static_cast<float>(size));
        EXPECT_NEAR(font.ascent() + font.descent(), font.height(), 1.0F);
    }
}

} // namespace
} // namespace brivanta::text
