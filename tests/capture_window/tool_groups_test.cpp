/*
 * Pins each slot of no_group_tools to 25, and kToolCount to one more than the number of
 * SmartMosaic.
 */
#include <gtest/gtest.h>

#include "annotation/tool.hpp"
#include "capture_window/tool_groups.hpp"

namespace brivanta::capture_window {
namespace {

TEST(NoGroupTools, EverySlotHoldsTheNoToolCode) {
    for (const auto tool : no_group_tools())
        EXPECT_EQ(tool, 25);
    EXPECT_EQ(annotation::kToolCount, static_cast<std::uint8_t>(annotation::Tool::SmartMosaic) + 1);
}

}  // namespace
}  // namespace brivanta::capture_window
