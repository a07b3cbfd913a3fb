/*
 * Checks which entry a lookup by point returns and when an entry counts as selected within an
 * entered group. The hit test is passed in as a function, so results turn on list order, tool and
 * group scope rather than on shape geometry. A scope is a path of group ids, outermost first, and
 * an empty one stands for the top level.
 */
#include "annotation/annotation_lookup.hpp"

#include <gtest/gtest.h>

#include "annotation/object_geometry.hpp"

namespace brivanta::annotation {
namespace {

// Hit when the point lies in the object's bounds grown by the tolerance.
bool box_hit(const annotation::AnnotationObject& object, float x, float y, float tolerance, bool) {
    const auto b = annotation::annotation_bounds(object);
    return x >= b.x - tolerance && x <= b.x + b.width + tolerance && y >= b.y - tolerance && y <= b.y + b.height + tolerance;
}

DocumentEntry entry(std::uint64_t id, Tool tool, std::optional<std::uint64_t> group = {}, std::vector<std::uint64_t> nested = {}) {
    DocumentEntry e;
    e.id = id;
    e.group = group;
    e.nested_groups = std::move(nested);
    e.object.tool = tool;
    e.object.points = {{0, 0}, {10, 10}};
    return e;
}

TEST(AnnotationLookup, TopmostInScopeWithTheToolFilter) {
    const std::vector<DocumentEntry> entries{entry(1, Tool::Rectangle), entry(2, Tool::Rectangle),
                                             entry(3, Tool::Rectangle, 7, {8}), entry(4, Tool::Rectangle, 7, {9})};
    // Later entries lie on top, so 4 wins although all four are hit; the Edit tool finds
    // rectangles, the Arrow tool below does not.
    EXPECT_EQ(topmost_annotation_at(entries, {}, Tool::Edit, 5, 5, 0, box_hit)->id, 4u);
    const std::uint64_t entered[] = {7, 8};
    EXPECT_EQ(topmost_annotation_at(entries, entered, Tool::Edit, 5, 5, 0, box_hit)->id, 3u);  // sibling group 9 skipped
    EXPECT_EQ(topmost_annotation_at(entries, {}, Tool::Arrow, 5, 5, 0, box_hit), nullptr);
    // The corner is at x 10: tolerance 2 reaches 11 but not 13.
    EXPECT_TRUE(any_annotation_at(entries, {}, Tool::Rectangle, 11, 5, 2, box_hit));
    EXPECT_FALSE(any_annotation_at(entries, {}, Tool::Rectangle, 13, 5, 2, box_hit));
}

TEST(AnnotationLookup, SelectionInScope) {
    const DocumentEntry grouped = entry(5, Tool::Pen, 7, {8, 9});
    const std::uint64_t ids[] = {5, 6};
    const std::uint64_t scope[] = {7, 8};
    const std::uint64_t other[] = {7, 9};
    // The entry's path is 7, 8, 9, so scope 7, 8 is a prefix of it and 7, 9 is not.
    EXPECT_TRUE(entry_selected_in_scope(grouped, ids, scope));
    EXPECT_FALSE(entry_selected_in_scope(grouped, ids, other));
    EXPECT_FALSE(entry_selected_in_scope(grouped, {}, scope));
}

}  // namespace
}  // namespace brivanta::annotation
