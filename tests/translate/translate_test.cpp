/*
 * Checks that cells flagged for sending become JSON objects holding an id and a text, in input
 * order, while the others are left out.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "translate/translate.hpp"

namespace brivanta::translate {
namespace {

TEST(TranslationCellObjects, SendsOnlyFlaggedCellsInOrder) {
    const std::vector<TranslationCell> cells = {
        {"c0", "你好", true}, {"c1", "123", false}, {"c2", "say \"hi\"", true}};
    const auto objects = translation_cell_objects(cells);
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0].dump(), R"({"id":"c0","text":"你好"})");
    EXPECT_EQ(objects[1].dump(), R"({"id":"c2","text":"say \"hi\""})");

    // With no cell flagged, the result is an empty list.
    const std::vector<TranslationCell> none = {{"c0", "x", false}};
    EXPECT_TRUE(translation_cell_objects(none).empty());
}

}  // namespace
}  // namespace brivanta::translate
