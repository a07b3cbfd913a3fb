#include <gtest/gtest.h>

#include "annotation/tool.hpp"
#include "toolbar/toolbar_groups.hpp"

namespace brivanta::toolbar {
namespace {

TEST(NoGroupTools, EverySlotHoldsTheNoToolCode) {
    for (const auto tool : no_group_tools())
        EXPECT_EQ(tool, 25);
    EXPECT_EQ(annotation::kToolCount, static_cast<std::uint8_t>(annotation::Tool::SmartMosaic) + 1);
}

}  // namespace
}  // namespace brivanta::toolbar
