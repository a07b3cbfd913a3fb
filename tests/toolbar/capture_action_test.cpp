#include <gtest/gtest.h>

#include "support/code_table_checks.hpp"
#include "toolbar/capture_action.hpp"

namespace brivanta::toolbar {
namespace {

// Every command has one number and reads back from it; a number past the table is no command.
TEST(CaptureActionWord, CommandNumbersRoundTrip) {
    testing::expect_code_table_round_trip(kCaptureCommandNumbers, kLastCaptureCommand, std::uint8_t{0});
    for (const auto& row : kCaptureCommandNumbers.rows()) {
        const auto word = capture_action(row.value, 0x0302);
        EXPECT_EQ(word & 0xFF, row.number);
        EXPECT_EQ(action_command(word), row.value);
        EXPECT_EQ(action_argument(word), 0x0302u);
    }
    EXPECT_EQ(action_command(0x38), std::nullopt);
}

}  // namespace
}  // namespace brivanta::toolbar
