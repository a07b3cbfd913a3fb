/*
 * Checks that starting an input check with an empty set of sources gives an error that tells the
 * user what to do.
 */
#include "recording/audio_input_check.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

TEST(AudioInputCheck, NothingToCheckIsRefused) {
    const auto check = AudioInputCheck::start({}, std::nullopt, std::nullopt);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message().en, "Choose an audio source to check");
}

}  // namespace
}  // namespace brivanta::recording
