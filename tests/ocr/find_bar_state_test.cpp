#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ocr/find/find_bar_state.hpp"

namespace brivanta::ocr {
namespace {

constexpr FindAvailability kReady{true, true, true, false};
constexpr FindBounds kBounds{0, 0, 400, 100};

// "cat dog cat" as one upright line, one 10 px box per byte.
OcrTextLayer layer_of(std::string text) {
    OcrTextLayer layer{text, {}, {}};
    OcrTextLayerLine line{0, text.size(), 0, 0, 1, 0, {}, {}, {}};
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        line.glyphs.push_back({i, i + 1, 0, GlyphBox{10.0F * float(i), 10, 10, 20, false}});
    }
    layer.lines.push_back(std::move(line));
    return layer;
}

struct Open {
    OcrTextLayer layer = layer_of("cat dog cat");
    FindBarState bar = *open_find_bar(std::make_shared<const int>(1), std::make_shared<const std::string>(layer.text));
};

TEST(FindBarState, OpeningRefusesTooLongTexts) {
    const auto refused = open_find_bar(nullptr, std::make_shared<const std::string>(1'048'577, 'x'));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().en, "Text exceeds the find limit");
}

TEST(FindBarState, TypingSearchesAndLocatesOnceForTheSameGeometry) {
    Open o;
    const auto token = o.bar.query_token;
    refresh_find_bar(o.bar, "cat", o.layer, kBounds, kReady);
    EXPECT_NE(o.bar.query_token, token);
    EXPECT_EQ(o.bar.find.total, 2u);
    ASSERT_TRUE(o.bar.find.located.has_value());
    EXPECT_EQ(o.bar.find.located->quads.size(), 3u);
    EXPECT_EQ(o.bar.find.located->quads[0][0], (OcrPoint{0, 10}));

    // The same query and geometry does nothing; another geometry relocates.
    o.bar.find.located.reset();
    refresh_find_bar(o.bar, "cat", o.layer, kBounds, kReady);
    EXPECT_FALSE(o.bar.find.located.has_value());
    refresh_find_bar(o.bar, "cat", o.layer, {0, 0, 500, 100}, kReady);
    EXPECT_TRUE(o.bar.find.located.has_value());

    step_find_bar(o.bar, false, o.layer, kBounds, kReady);
    EXPECT_EQ(o.bar.find.located->range, (FindMatch{8, 11}));
    // Located outside the bounds: the refusal is the bar's message.
    step_find_bar(o.bar, false, o.layer, {0, 0, 25, 100}, kReady);
    EXPECT_EQ(o.bar.message.en, "This match can't be located in the image");
}

TEST(FindBarState, TextChangedUnderTheBarKillsIt) {
    Open o;
    refresh_find_bar(o.bar, "dog", o.layer, kBounds, kReady);
    refresh_find_bar(o.bar, "cat", layer_of("cat dig cat"), kBounds, kReady);
    EXPECT_FALSE(o.bar.source_verified);
    EXPECT_EQ(o.bar.message.en, "Finish the action and retry");
    EXPECT_TRUE(o.bar.find.matches.empty());
    EXPECT_FALSE(select_find_bar_match(o.bar, kReady).has_value());
}

TEST(FindBarState, SelectAndMarkAll) {
    Open o;
    refresh_find_bar(o.bar, "cat", o.layer, kBounds, kReady);
    const auto query_token = o.bar.query_token;
    const auto range = select_find_bar_match(o.bar, kReady);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(*range, (FindMatch{0, 3}));
    EXPECT_NE(o.bar.query_token, query_token);
    EXPECT_FALSE(o.bar.find.current.has_value());
    EXPECT_EQ(o.bar.find.matches.size(), 2u);
    EXPECT_FALSE(select_find_bar_match(o.bar, kReady).has_value());

    const auto quads = find_bar_mark_quads(o.bar, o.layer, kBounds, kReady);
    ASSERT_TRUE(quads.has_value());
    EXPECT_EQ(quads->size(), 6u);
    EXPECT_FALSE(find_bar_mark_quads(o.bar, o.layer, {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}, kReady).has_value());
    EXPECT_EQ(o.bar.message.en, "This match can't be located in the image");
}

TEST(FindBarState, LocateRequestIsHandedOutOnceAndMarkColours) {
    Open o;
    EXPECT_FALSE(take_locate_request(o.bar));
    renew_find_query_token(o.bar);
    EXPECT_TRUE(take_locate_request(o.bar));
    EXPECT_FALSE(take_locate_request(o.bar));
    EXPECT_EQ(find_mark_colour(TextMarkKind::Highlight, 0x112233, std::nullopt), 0xFFD54Fu);
    EXPECT_EQ(find_mark_colour(TextMarkKind::Wave, 0x112233, std::nullopt), 0x112233u);
    EXPECT_EQ(find_mark_colour(TextMarkKind::Highlight, 0x112233, 0x445566), 0x445566u);
}

}  // namespace
}  // namespace brivanta::ocr
