/*
 * Checks how the group before or after the current one is found in a pin workspace.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resident/pin_commands.hpp"

namespace brivanta::resident {
namespace {

// Names differ from ids, so an answer that returned a group's name instead of its id would fail.
pin::PinWorkspace groups(std::vector<std::string> ids, std::string current) {
    pin::PinWorkspace workspace;
    for (auto& id : ids) workspace.groups.push_back({id, "name of " + id});
    workspace.current_group = std::move(current);
    return workspace;
}

// Next and previous wrap around at both ends; one group has no neighbour.
TEST(PinCommands, TheNeighbourGroupWrapsAroundAndOneGroupHasNone) {
    struct Case {
        std::vector<std::string> ids;
        std::string current;
        bool forward;
        std::optional<std::string> expected;
    };
    // With a, b, c, going forward from c gives a and going back from a gives c.
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, "a", true, "b"},  {{"a", "b", "c"}, "a", false, "c"}, {{"a", "b", "c"}, "c", true, "a"},
        {{"a", "b", "c"}, "b", false, "a"}, {{"a"}, "a", true, std::nullopt},   {{"a"}, "a", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto next = neighbour_group(groups(c.ids, c.current), c.forward);
        // The result has two layers: success holding no id means there is no neighbour, while an
        // error means the current group is not in the list, as with "x" below.
        ASSERT_TRUE(next) << c.current;
        EXPECT_EQ(*next, c.expected) << c.current << " forward " << c.forward;
    }
    const auto missing = neighbour_group(groups({"a", "b"}, "x"), true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message().en, "The group doesn't exist");
}

}  // namespace
}  // namespace brivanta::resident
