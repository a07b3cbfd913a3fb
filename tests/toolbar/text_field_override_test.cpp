#include <gtest/gtest.h>

#include "toolbar/text_field_override.hpp"
#include "toolbar/text_field_snapshot.hpp"

namespace brivanta::toolbar {
namespace {

TEST(TextFieldOverride, IsACopyOfTheTextWithNothingSavedAndInactive) {
    std::string source = "水印 © 2026";
    const TextFieldOverride made = new_text_field_override(source);
    source.assign("changed");
    EXPECT_EQ(made, (TextFieldOverride{"水印 © 2026", std::nullopt, false}));
    EXPECT_EQ(new_text_field_override(""), TextFieldOverride{});
}

// The field reports the override while it holds one and its own text otherwise; its own text is
// never touched by the override.
TEST(TextFieldOverride, TheFieldReportsTheOverrideInsteadOfItsOwnText) {
    const auto field = TextField::create(TextFieldModel::plain("own", ""), {});
    EXPECT_EQ(text_field_text(*field), "own");
    field->set_text_override(new_text_field_override("shown"));
    EXPECT_EQ(text_field_text(*field), "shown");
    EXPECT_EQ(field->model().text(), "own");
    field->set_text_override(new_text_field_override(""));
    EXPECT_EQ(text_field_text(*field), "");
    field->set_text_override(std::nullopt);
    EXPECT_EQ(text_field_text(*field), "own");
}

}  // namespace
}  // namespace brivanta::toolbar
