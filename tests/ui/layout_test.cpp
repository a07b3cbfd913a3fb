/*
 * Checks the layout pass by building small element trees, running compute_layout with a viewport
 * and a host, and comparing the rectangles it writes into the tree. The host supplies what layout
 * can't know itself, the size of text and the scroll offsets; here it uses fixed-width arithmetic,
 * so the results can be worked out by hand. A table covers the flex, grid and absolute rules, and
 * separate tests cover scrolling, lists that build rows on demand, inherited text style and deep
 * nests. A counting host also checks that measurements aren't repeated within a pass.
 */
#include "ui/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace brivanta::ui {
namespace {

// Fixed-width "text": 8 px per byte on one 16 px line, wrapping at whole words of 4 bytes.
class FakeHost final : public LayoutHost {
public:
    // Without a limit, or with enough room, the text stays on one line. Otherwise the width is cut
    // down to whole words: "abcdefgh" is 64 wide, and a limit of 50 leaves 32 per line, hence two
    // lines and a size of {32, 32}.
    Size measure_text(const Element& e, std::optional<float> max_width) override {
        const float full = 8.0f * static_cast<float>(e.text.size());
        if (!max_width || *max_width >= full) return {full, 16};
        const float word = 32;
        // At least one word per line, however narrow the limit; this also keeps the division below
        // from dividing by zero.
        const float per_line = std::max(word, std::floor(*max_width / word) * word);
        return {per_line, 16 * std::ceil(full / per_line)};
    }
    // Gives the same offset for every id, so a test with a scroll sets it before the layout runs.
    float scroll_offset(const ElementId&) override { return scroll; }
    float scroll = 0;
};

Element box(float w, float h) { return div().size(w, h); }

struct LayoutCase {
    const char* name;
    // A function, because layout writes its results into the tree and each run should start from a
    // new one.
    std::function<Element()> build;
    Size viewport;
    std::vector<Bounds> want; // the root's children, in order
};

const std::vector<LayoutCase>& layout_cases() {
    static const std::vector<LayoutCase> cases = {
        {"row with gap and padding",
         [] { return div().p(10).gap(5).child(box(20, 10)).child(box(30, 15)); },
         {200, 100},
         {{{10, 10}, {20, 10}}, {{35, 10}, {30, 15}}}},
        {"column centred on both axes",
         [] {
             // The two boxes are 40 high together, so they start at (100 - 40) / 2 = 30. Each is
             // centred across on its own: 30 for the width of 40, 20 for the width of 60.
             return div()
                 .flex_col()
                 .items(Align::center)
                 .justify(Justify::center)
                 .child(box(40, 20))
                 .child(box(60, 20));
         },
         {100, 100},
         {{{30, 30}, {40, 20}}, {{20, 50}, {60, 20}}}},
        {"space between",
         [] {
             // 100 - 30 leaves 70 free, split into two gaps of 35, so the boxes start at 0, 45 and
             // 90.
             return div()
                 .justify(Justify::space_between)
                 .items(Align::start)
                 .child(box(10, 10))
                 .child(box(10, 10))
                 .child(box(10, 10));
         },
         {100, 50},
         {{{0, 0}, {10, 10}}, {{45, 0}, {10, 10}}, {{90, 0}, {10, 10}}}},
        {"grow shares free space by factor",
         [] { return div().child(div().grow(1)).child(div().grow(3)).child(box(20, 5)); },
         {100, 10},
         {{{0, 0}, {20, 10}}, {{20, 0}, {60, 10}}, {{80, 0}, {20, 5}}}},
        {"grow respects max width",
         [] { return div().child(div().grow(1).max_w(Length::px(10))).child(div().grow(1)); },
         {100, 10},
         {{{0, 0}, {10, 10}}, {{10, 0}, {90, 10}}}},
        {"basis overrides width",
         [] { return div().child(div().basis(Length::px(30)).w(Length::px(80)).shrink(0)); },
         {100, 10},
         {{{0, 0}, {30, 10}}}},
        {"wrap moves items to a new line with row gap",
         [] {
             // Two boxes and a gap need 90 and fit; the third would need 140 and wraps. The new
             // line starts below the tallest box of the first one: 12 + 4 = 16.
             return div()
                 .flex_wrap()
                 .gap_x(10)
                 .gap_y(4)
                 .items(Align::start)
                 .child(box(40, 10))
                 .child(box(40, 12))
                 .child(box(40, 10));
         },
         {100, 100},
         {{{0, 0}, {40, 10}}, {{50, 0}, {40, 12}}, {{0, 16}, {40, 10}}}},
        {"a wrapping row in a centred column wraps at the column's width",
         [] {
             // All three boxes would need 140, so the row takes the full 100 and breaks after the
             // second. Its height is 12 + 10 = 22, with nothing between the lines as only the
             // column gap is set.
             return div().flex_col().items(Align::center).child(
                 div()
                     .flex_wrap()
                     .gap_x(10)
                     .items(Align::start)
                     .child(box(40, 10))
                     .child(box(30, 12))
                     .child(box(50, 10)));
         },
         {100, 100},
         {{{0, 0}, {100, 22}}}},
        {"a row that fits on one line keeps its content width when centred",
         [] {
             // The content needs 40 + 10 + 30 = 80 and fits, so the row isn't widened to 100 and
             // sits at (100 - 80) / 2 = 10.
             return div().flex_col().items(Align::center).child(
                 div().flex_wrap().gap_x(10).items(Align::start).child(box(40, 10)).child(
                     box(30, 12)));
         },
         {100, 100},
         {{{10, 0}, {80, 12}}}},
        {"shrink keeps content minimum without min-width 0",
         [] { return div().child(div().child(text("abcdefgh"))).child(box(80, 10).shrink(0)); },
         {100, 20},
         {{{0, 0}, {32, 20}}, {{32, 0}, {80, 10}}}},
        {"min-width 0 lets an item shrink below its content",
         [] {
             // The items want 64 + 80 = 144, which is 44 too much, and only the first may shrink:
             // 64 - 44 = 20. In the case before this one, the longest word stops it at 32 and the
             // row overflows.
             return div()
                 .child(div().min_w(Length::px(0)).child(text("abcdefgh")))
                 .child(box(80, 10).shrink(0));
         },
         {100, 20},
         {{{0, 0}, {20, 20}}, {{20, 0}, {80, 10}}}},
        {"absolute child by insets ignores flow",
         [] {
             // Insets count from the inner side of the border and ignore the padding: 100 - 1 - 3
             // - 10 = 86 and 50 - 1 - 4 - 10 = 35. The child in the flow starts after both border
             // and padding, at 6.
             return div()
                 .p(5)
                 .border(Edges::all(1))
                 .child(box(20, 20))
                 .child(box(10, 10).absolute().right(3).bottom(4));
         },
         {100, 50},
         {{{6, 6}, {20, 20}}, {{86, 35}, {10, 10}}}},
        {"absolute child stretched between left and right",
         [] { return div().child(div().absolute().left(10).right(20).top(0).h(Length::px(5))); },
         {100, 50},
         {{{10, 0}, {70, 5}}}},
        {"absolute child with its own absolute child keeps the parent's border",
         [] {
             // The outer child must sit inside its parent's border of 5; its own border of 2,
             // which applies to the innermost box, must not replace that.
             return div().border(Edges::all(5)).child(
                 box(20, 20).absolute().left(0).top(0).border(Edges::all(2)).child(
                     box(4, 4).absolute().left(0).top(0)));
         },
         {100, 50},
         {{{5, 5}, {20, 20}}}},
        {"margins offset items",
         [] {
             // The first margin number is the top and the last the left. The left margin also
             // pushes the next box on, to 4 + 10 = 14, while the top one moves only its own box.
             return div()
                 .items(Align::start)
                 .child(box(10, 10).margin({2, 0, 0, 4}))
                 .child(box(10, 10));
         },
         {100, 50},
         {{{4, 2}, {10, 10}}, {{14, 0}, {10, 10}}}},
        {"grid of equal columns with span",
         [] {
             // Two gaps of 10 leave 90 of the 110 pixels, so each column is 30 wide.
             Element g = div().grid(3).gap(10);
             // The cell decides the width: this box asks for 5 and gets 30.
             g.children.push_back(box(5, 10));
             Element wide = div().h(Length::px(20));
             // Two columns and the gap between them: 30 + 10 + 30 = 70.
             wide.style.grid_column_span = 2;
             g.children.push_back(std::move(wide));
             // The first row is full, so this goes below its tallest item, at 20 + 10 = 30.
             g.children.push_back(div().h(Length::px(8)));
             return g;
         },
         {110, 100},
         {{{0, 0}, {30, 10}}, {{40, 0}, {70, 20}}, {{0, 30}, {30, 8}}}},
        {"fraction widths",
         [] {
             return div().child(div().w(Length::frac(0.25f))).child(div().w(Length::frac(0.5f)));
         },
         {200, 10},
         {{{0, 0}, {50, 10}}, {{50, 0}, {100, 10}}}},
    };
    return cases;
}

TEST(FlexLayout, ComputesExpectedRectangles) {
    for (const auto& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        Element root = c.build();
        compute_layout(root, c.viewport, host);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(root.children.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(root.children[i].bounds, c.want[i]);
        }
    }
}

TEST(FlexLayout, ScrollAreaOffsetsChildrenAndReportsContentHeight) {
    FakeHost host;
    host.scroll = 30;
    // The two rows can't shrink, so their 80 pixels overflow the area of 50. With an offset of 30
    // they start at 0 - 30 and 40 - 30.
    Element root = div().flex_col().child(div()
                                              .id_as("list")
                                              .flex_col()
                                              .overflow_y_scroll()
                                              .h(Length::px(50))
                                              .child(box(10, 40).shrink(0))
                                              .child(box(10, 40).shrink(0)));
    compute_layout(root, {100, 100}, host);
    const Element& area = root.children[0];
    EXPECT_EQ(area.content_size.height, 80);
    EXPECT_EQ(area.children[0].bounds.origin.y, -30);
    EXPECT_EQ(area.children[1].bounds.origin.y, 10);
}

TEST(FlexLayout, UniformListBuildsOnlyVisibleRows) {
    FakeHost host;
    host.scroll = 95;
    std::vector<std::pair<std::size_t, std::size_t>> built;
    Element root =
        div().flex_col().child(uniform_list("rows", 1000, [&](std::size_t begin, std::size_t end) {
                                   built.emplace_back(begin, end);
                                   std::vector<Element> rows;
                                   for (std::size_t i = begin; i < end; ++i)
                                       rows.push_back(div().h(Length::px(20)));
                                   return rows;
                               }).h(Length::px(100)));
    compute_layout(root, {100, 200}, host);
    const Element& list = root.children[0];
    // Rows 4..9 cover offsets 95..195: the first one is cut at the top.
    ASSERT_FALSE(built.empty());
    // Only the last call is checked, so layout may call the builder earlier with another range. 95
    // / 20 rounds down to 4, and 195 / 20 rounds up to the excluded end 10.
    EXPECT_EQ(built.back(), (std::pair<std::size_t, std::size_t>{4, 10}));
    EXPECT_EQ(list.children.size(), 6u);
    EXPECT_EQ(list.children[0].bounds.origin.y, 4 * 20 - 95);
    // The height counts all 1000 rows of 20, though only six exist as elements; the scroll range
    // depends on the full height.
    EXPECT_EQ(list.content_size.height, 20000);
}

TEST(FlexLayout, TextStyleInheritsDownTheTree) {
    FakeHost host;
    Element root = div()
                       .font_size(20)
                       .text_color(rgb(0x112233))
                       .child(div().font_family("Consolas").child(text("x")));
    compute_layout(root, {100, 100}, host);
    // Size and colour come from two levels up and the family from the direct parent, so a style
    // set in between must not reset the rest.
    const TextStyle& t = root.children[0].children[0].resolved_text;
    EXPECT_EQ(t.size, 20);
    EXPECT_EQ(t.family, "Consolas");
    EXPECT_EQ(t.color, rgb(0x112233));
}

// Counts every text measurement by element and wrap width.
class CountingHost final : public LayoutHost {
public:
    Size measure_text(const Element& e, std::optional<float> max_width) override {
        // The element's address is part of the key, so the tree must stay in place between layout
        // and check. No wrap width is a question of its own, separate from every number.
        ++asked[{&e, max_width}];
        return inner.measure_text(e, max_width);
    }
    float scroll_offset(const ElementId& id) override { return inner.scroll_offset(id); }
    FakeHost inner;
    std::map<std::pair<const Element*, std::optional<float>>, int> asked;
};

// `depth` boxes inside each other, each padded 1 at the top and 2 at the left, around one text.
Element nest(int depth, bool alternate) {
    Element e = text("abcdefghijkl");
    for (int level = 0; level < depth; ++level) {
        Element parent = div().padding({1, 0, 0, 2}).child(std::move(e));
        // A div is a row unless told otherwise. With alternate set, only the even levels become
        // columns, so the outermost of 14 boxes, level 13, is a row.
        if (!alternate || level % 2 == 0) parent = std::move(parent).flex_col();
        e = std::move(parent);
    }
    return e;
}

TEST(FlexLayout, DeepNestsMeasureEachTextOncePerWidthAndPass) {
    for (const bool alternate : {false, true}) {
        SCOPED_TRACE(alternate ? "rows and columns" : "columns");
        CountingHost host;
        // Depth makes repeated work visible: if every level measured its child twice, fourteen
        // levels would ask for the text 16,384 times.
        Element root = nest(14, alternate);
        compute_layout(root, {300, 400}, host);
        ASSERT_FALSE(host.asked.empty());
        for (const auto& [question, times] : host.asked)
            EXPECT_EQ(times, 1) << "wrap width " << question.second.value_or(-1);
        // A later pass measures again: the text may have changed between frames.
        host.asked.clear();
        compute_layout(root, {300, 400}, host);
        EXPECT_FALSE(host.asked.empty());
    }
}

TEST(FlexLayout, DeepNestsPlaceTheTextInsideEveryPadding) {
    struct Case {
        const char* name;
        bool alternate;
        Bounds outer; // the root's one child
        Bounds text;
    };
    // Fourteen paddings of 2 on the left and 1 on top. Columns stretch every box across the
    // width; a row sizes its box to the content (96 wide text, 2 per padding inside) and
    // stretches it down to its own inner height.
    const Case cases[] = {
        {"columns", false, {{2, 1}, {298, 29}}, {{28, 14}, {272, 16}}},
        {"rows and columns", true, {{2, 1}, {122, 399}}, {{28, 14}, {96, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingHost host;
        Element root = nest(14, c.alternate);
        compute_layout(root, {300, 400}, host);
        // Thirteen paddings remain inside this box. As a column it is 16 + 13 = 29 high and takes
        // the 298 left of the width; inside a row it is 96 + 26 = 122 wide and 399 high.
        EXPECT_EQ(root.children.front().bounds, c.outer);
        // Follows the first child down to the one element without children, the text. Its bounds
        // count from the root, so they hold the sum of all paddings.
        const Element* inner = &root;
        while (!inner->children.empty())
            inner = &inner->children.front();
        EXPECT_EQ(inner->bounds, c.text);
    }
}

} // namespace
} // namespace brivanta::ui
