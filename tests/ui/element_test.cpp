#include "ui/element.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace brivanta::ui {
namespace {

// A named element continued with its own builders: `e = std::move(e).…` must keep what it held.
TEST(Element, ContinuingANamedElementWithItsBuildersKeepsIt) {
    auto button = div().size(32, 32).child(text("icon"));
    button = std::move(button).gap(4).on_click([](const MouseUpEvent&, EventContext&) {});
    ASSERT_EQ(button.children.size(), 1u);
    EXPECT_EQ(button.children[0].text, "icon");
    EXPECT_EQ(button.style.column_gap, 4);
    EXPECT_TRUE(button.click);
}

// Taking one of its own children's place: the child is taken out before the element ends.
TEST(Element, AnElementCanBeReplacedByItsOwnChild) {
    auto outer = div().child(div().child(text("inner")));
    outer = std::move(outer.children[0]);
    ASSERT_EQ(outer.children.size(), 1u);
    EXPECT_EQ(outer.children[0].text, "inner");
}

}  // namespace
}  // namespace brivanta::ui
