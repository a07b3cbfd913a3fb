/*
 * Checks that recovery_copy_error_text puts the code first, then a colon and a space, then the
 * unchanged message.
 */
#include <gtest/gtest.h>

#include "recording/recording_recovery_copy.hpp"

namespace brivanta::recording {
namespace {

TEST(RecoveryCopyErrorText, JoinsCodeAndMessage) {
    EXPECT_EQ(recovery_copy_error_text(
                  {"invalid_recovery_copy_source",
                   "Only a registered video MP4 in a recovery staging directory can be copied"}),
              "invalid_recovery_copy_source: Only a registered video MP4 in a recovery staging "
              "directory can be copied");
}

}  // namespace
}  // namespace brivanta::recording
