/*
 * Pins the English message given when batch images exceed the total pixel limit.
 */
#include <gtest/gtest.h>

#include "tools/batch_limits.hpp"

namespace brivanta::tools {
namespace {

TEST(BatchLimits, RefusalNamesTheBatchBudget) {
    EXPECT_EQ(batch_limit_error().message().en, "Batch images exceed the total pixel limit");
}

}  // namespace
}  // namespace brivanta::tools
