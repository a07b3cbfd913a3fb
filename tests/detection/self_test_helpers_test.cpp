/*
 * Tests three independent helpers on plain values, with no window or display: reading fixture
 * controls from JSON along with the rule for their password flag, generating the return leg of a
 * pointer path, and ordering monitors. Expected results are written out in full, so a change in
 * order or an extra element fails as surely as a wrong value.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "detection/self_test_helpers.hpp"

namespace brivanta::detection {
namespace {

TEST(SelfTestHelpers, FixtureControlsAndTheirPasswordContract) {
    // The left edge is negative on purpose: coordinates must survive as signed numbers.
    const auto read = read_fixture_control(nlohmann::json::parse(
        R"({"id":"password-edit","hwnd":4660,"class_name":"Edit","pid":7,"tid":9,"left":-5,"top":6,"width":120,)"
        R"("height":24,"synthetic_text_only":true,"expected_text":"","password_should_not_be_returned":true})"));
    ASSERT_TRUE(read) << read.error().message().en;
    EXPECT_EQ(*read, (FixtureControl{"password-edit", 4660, "Edit", 7, 9, -5, 6, 120, 24, true, "", true}));
    EXPECT_FALSE(read_fixture_control(nlohmann::json::parse(R"({"pid":1})")));          // no id
    EXPECT_FALSE(read_fixture_control(nlohmann::json::parse(R"({"id":"a","pid":"x"})")));  // wrong type

    const FixtureControl flagged_password{"password-edit", 0, "", 0, 0, 0, 0, 0, 0, false, "", true};
    const FixtureControl bare_password{"password-edit", 0, "", 0, 0, 0, 0, 0, 0, false, "", false};
    const FixtureControl flagged_other{"name-edit", 0, "", 0, 0, 0, 0, 0, 0, false, "", true};
    const FixtureControl plain{"name-edit", 0, "", 0, 0, 0, 0, 0, 0, false, "", false};
    struct Case {
        const char* name;
        std::vector<FixtureControl> controls;
        bool holds;
    };
    // The flag must agree with the id in both directions: a password control needs it and another
    // control must not carry it. With no password control present there is nothing to break, so
    // the empty list holds.
    const Case cases[] = {
        {"empty", {}, true},
        {"no password control", {plain}, true},
        {"only the password flagged", {plain, flagged_password}, true},
        {"password without the flag", {plain, bare_password}, false},
        {"another control flagged", {flagged_password, flagged_other}, false},
    };
    // EXPECT rather than ASSERT, so one failing case doesn't hide the ones after it; the name
    // tells which it was.
    for (const auto& c : cases) EXPECT_EQ(fixture_password_contract_holds(c.controls), c.holds) << c.name;
}

TEST(SelfTestHelpers, HairpinReturnLegRunsRightToLeft) {
    std::vector<core::Point<std::int32_t>> points{{1, 1}};
    // The range is half open and walked downwards: offsets 5, 4 and 3 added to 10 give x 15, 14
    // and 13, all at y 22. Points are appended, so the one already there stays first.
    hairpin_return_leg(3, 6, 10, 20, points);
    const std::vector<core::Point<std::int32_t>> want{{1, 1}, {15, 22}, {14, 22}, {13, 22}};
    EXPECT_EQ(points, want);
    // An empty range and a reversed one both add nothing, so the list is still the one above.
    hairpin_return_leg(4, 4, 10, 20, points);
    hairpin_return_leg(5, 4, 10, 20, points);
    EXPECT_EQ(points, want);
}

TEST(SelfTestHelpers, MonitorsPrimaryFirstThenByXThenByY) {
    // The primary comes first although this monitor lies further left. The last two share x 1920,
    // so y decides between them: 0 before 1080.
    const MonitorEntry left{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, false};
    const MonitorEntry primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    const MonitorEntry right{{1920, 0, 1920, 1080}, {1920, 0, 1920, 1040}, false};
    const MonitorEntry lower{{1920, 1080, 1920, 1080}, {1920, 1080, 1920, 1040}, false};
    std::vector<MonitorEntry> entries{right, lower, primary, left};
    sort_monitor_entries(entries);
    EXPECT_EQ(entries, (std::vector<MonitorEntry>{primary, left, right, lower}));
    // Equal entries keep their order.
    const MonitorEntry twin{{1920, 0, 1920, 1080}, {1920, 0, 1000, 1000}, false};
    std::vector<MonitorEntry> same{twin, right};
    sort_monitor_entries(same);
    EXPECT_EQ(same, (std::vector<MonitorEntry>{twin, right}));
}

}  // namespace
}  // namespace brivanta::detection
