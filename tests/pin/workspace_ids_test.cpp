#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

namespace chrono = std::chrono;
using testing::WorkspaceFixture;

std::uint64_t hex_value(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    return value;
}

TEST(PinWorkspaceIds, TimeProcessAndCounterInThreeFixedGroups) {
    const auto before = chrono::duration_cast<chrono::nanoseconds>(chrono::system_clock::now().time_since_epoch());
    const std::string first = new_workspace_id("group");
    const std::string second = new_workspace_id("pin");
    const auto after = chrono::duration_cast<chrono::nanoseconds>(chrono::system_clock::now().time_since_epoch());
    ASSERT_EQ(first.size(), 5 + 1 + 32 + 1 + 8 + 1 + 16);
    EXPECT_TRUE(is_workspace_id(first, "group"));
    EXPECT_TRUE(is_workspace_id(second, "pin"));
    EXPECT_FALSE(is_workspace_id(first, "pin"));
    // 128-bit time: the high half is zero until the year 2554.
    EXPECT_EQ(first.substr(6, 16), std::string(16, '0'));
    const auto nanos = static_cast<std::int64_t>(hex_value(first.substr(22, 16)));
    EXPECT_GE(nanos, before.count());
    EXPECT_LE(nanos, after.count());
    EXPECT_EQ(hex_value(first.substr(39, 8)), static_cast<std::uint64_t>(::getpid()));
    EXPECT_EQ(hex_value(second.substr(4 + 32 + 1 + 8 + 1)), hex_value(first.substr(6 + 32 + 1 + 8 + 1)) + 1);
}

TEST(PinWorkspaceIds, OnlyTheExactFormIsAnId) {
    const std::string good = "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001";
    ASSERT_TRUE(check_pin_id(good));
    for (const std::string& bad : {
             std::string("pin-0000000000000000188A1B2C3D4E5F60-00001234-0000000000000001"),  // upper case
             good + "-0000000000000001",                                                   // a fourth group
             std::string("pin-000000000000000188a1b2c3d4e5f60-00001234-0000000000000001"),  // 31 digits
             std::string("pin-0000000000000000188a1b2c3d4e5f60-0001234-0000000000000001"),  // 7 digits
             std::string("pin-0000000000000000188a1b2c3d4e5f60-00001234-000000000000001"),  // 15 digits
             std::string("pin_0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001"),
             std::string("0"),
             std::string("group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001"),
         }) {
        SCOPED_TRACE(bad);
        auto refused = check_pin_id(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "贴图记录标识无效");
    }
}

// The stem a pin created at `unix_seconds` gets, worked out on the civil calendar from the
// present offset of local time.
std::string expected_stem(std::int64_t unix_seconds) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const chrono::sys_seconds shifted{chrono::seconds(unix_seconds + local.tm_gmtoff / 60 * 60)};
    const auto day = chrono::floor<chrono::days>(shifted);
    const chrono::year_month_day date{day};
    const chrono::hh_mm_ss time{shifted - day};
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

TEST(PinAssetNames, TheStemIsTheLocalTimeTheIdWasMadeAt) {
    WorkspaceFixture fixture;
    const PinWorkspace workspace = default_pin_workspace();
    const auto id_at = [](std::string_view time_group) {
        return "pin-" + std::string(time_group) + "-00001234-0000000000000001";
    };
    // 2024-02-29 23:59:58.999999999 UTC (a leap day just before midnight, so a shift of a few hours
    // moves the date either way), and the largest 128-bit time, whose seconds do not fit and read
    // as 0.
    const struct {
        std::string id;
        std::int64_t seconds;
    } cases[] = {
        {id_at(fmt::format("{:032x}", 1709251198'999999999ULL)), 1709251198},
        {id_at(std::string(32, 'f')), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto stem = new_pin_asset_name(fixture.root, workspace, c.id);
        ASSERT_TRUE(stem) << stem.error().message().zh;
        EXPECT_EQ(*stem, expected_stem(c.seconds));
    }

    // A stem in use, by a record or by a file in `pins`, is passed over for the next counter.
    const std::string id = cases[0].id;
    const std::string base = expected_stem(cases[0].seconds);
    std::filesystem::create_directories(fixture.root / "pins");
    std::ofstream(fixture.root / "pins" / (base + ".v3.png")) << "";
    PinWorkspace used = workspace;
    PinRecord record;
    record.id = "pin-" + std::string(32, '1') + "-00001234-0000000000000002";
    record.image_file = base + "-2.png";
    used.pins.push_back(record);
    auto next = new_pin_asset_name(fixture.root, used, id);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, base + "-3");
}

}  // namespace
}  // namespace brivanta::pin
