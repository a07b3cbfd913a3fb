/*
 * Checks how a panel snapshot of four corner radii becomes editable fields: a text for each
 * corner, with the opening values, mixed flags, link state and limit beside them. Both tests are
 * tables of cases: panel_of builds a snapshot, new_corner_radius_fields turns it into fields, and
 * the expectations compare the two. No state passes from one case to the next.
 */
#include "toolbar/corner_radius_fields.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

namespace brivanta::parameter_control {
namespace {

using annotation::CornerLinkState;
using annotation::CornerRadiusPanel;
using Texts = std::array<std::string, 4>;

// Fills in the radii and the mixed flags; the maximum, the rectangles and the link state keep
// their defaults until a test sets them.
CornerRadiusPanel panel_of(std::array<float, 4> corners, std::array<bool, 4> mixed) {
    CornerRadiusPanel panel;
    panel.corners = corners;
    panel.corner_mixed = mixed;
    return panel;
}

TEST(CornerRadiusFields, WritesEachSingleRadiusShortestAndLeavesMixedCornersEmpty) {
    struct Case {
        const char* name;
        std::array<float, 4> corners;
        std::array<bool, 4> mixed;
        Texts want;
    };
    const Case cases[] = {
        {"whole and half values", {8.0f, 8.5f, 0.0f, 12.25f}, {}, {"8", "8.5", "0", "12.25"}},
        {"second corner without a single value", {8.0f, 3.0f, 4.0f, 20.0f}, {false, true, false, false},
         {"8", "", "4", "20"}},
        {"every corner mixed", {1.0f, 2.0f, 3.0f, 4.0f}, {true, true, true, true}, {"", "", "", ""}},
        {"tenths that floats cannot hold exactly", {0.1f, 0.3f, 2.7f, 49.9f}, {}, {"0.1", "0.3", "2.7", "49.9"}},
        {"tiny value without exponent", {1e-7f, 50.0f, 7.0f, 9.0f}, {}, {"0.0000001", "50", "7", "9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fields = new_corner_radius_fields(panel_of(c.corners, c.mixed));
        EXPECT_EQ(fields.texts, c.want);
        // The opening radii keep a mixed corner's number although its text is empty: in the second
        // case texts[1] is "" while opening[1] is still 3.
        EXPECT_EQ(fields.opening, c.corners);
        EXPECT_EQ(fields.mixed, c.mixed);
        for (std::size_t i = 0; i < 4; ++i) {
            // strtof reads an empty text as 0, so the mixed corner holding 3 would fail the
            // comparison below.
            if (c.mixed[i]) continue;
            // Each text reads back as the very radius it shows.
            EXPECT_EQ(std::strtof(fields.texts[i].c_str(), nullptr), c.corners[i]) << fields.texts[i];
        }
    }
}

TEST(CornerRadiusFields, CopiesTheSnapshotAndStartsOnTheFirstCornerUntouched) {
    struct Case {
        const char* name;
        CornerLinkState link;
        bool want_linked;
    };
    constexpr Case kCases[] = {
        {"no rectangle with radii of its own", CornerLinkState::Linked, true},
        {"every rectangle with its own radii", CornerLinkState::Unlinked, false},
        {"some with, some without", CornerLinkState::Mixed, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CornerRadiusPanel panel = panel_of({2, 4, 6, 8}, {});
        panel.maximum = 64.0f;
        panel.rectangles = {{11, {}}, {12, {}}, {13, {}}};
        panel.linked = c.link;
        const auto fields = new_corner_radius_fields(panel);
        // A Mixed panel counts as unlinked, just like an Unlinked one.
        EXPECT_EQ(fields.linked, c.want_linked);
        EXPECT_EQ(fields.largest_allowed, 64.0f);
        EXPECT_EQ(fields.rectangles, 3u);
        EXPECT_EQ(fields.selected, 0u);
        EXPECT_FALSE(fields.touched);
    }
}

}  // namespace
}  // namespace brivanta::parameter_control
