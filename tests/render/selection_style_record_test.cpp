/*
 * Pins the exact JSON text that selection_file_to_json writes for a preset, its current style and
 * the optional looks, and shows that it can refuse a record.
 */
#include "render/selection_style_record.hpp"

#include <gtest/gtest.h>

namespace brivanta::selection_style_record {
namespace {

TEST(SelectionFileToJson, KeysInOrderAndLooksOnlyWhenPresent) {
    SelectionFile plain{"soft", Json::object(), std::nullopt};
    EXPECT_EQ(selection_file_to_json(plain)->dump(), R"({"preset":"soft","current":{}})");
    SelectionFile full{"soft", Json::object(), Json::object()};
    full.current["zeta"] = 1;
    full.current["alpha"] = true;  // added last, written last
    (*full.looks)["a"] = Json::object();
    EXPECT_EQ(selection_file_to_json(full)->dump(),
              R"({"preset":"soft","current":{"zeta":1,"alpha":true},"looks":{"a":{}}})");
    // An array where an object belongs gives no JSON at all, so the result has to be checked
    // before it is dereferenced.
    SelectionFile broken{"soft", Json::array(), std::nullopt};
    EXPECT_FALSE(selection_file_to_json(broken).has_value());
}

}  // namespace
}  // namespace brivanta::selection_style_record
