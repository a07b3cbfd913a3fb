/*
 * Feeds width and height pairs to check_recording_region and expects either the pixel count or an
 * error whose English message begins with the text given for that pair.
 */
#include <gtest/gtest.h>

#include "recording/recording_area.hpp"

namespace brivanta::recording {
namespace {

TEST(RecordingArea, RefusesInTheRuleOrder) {
    struct Case {
        std::uint32_t w, h;
        const char* starts_with;  // English message, empty when allowed
    };
    // 7000×4600 gets the side-limit message although it is also 32,200,000 pixels. 7600×4300 fits
    // both sides, so its 32,680,000 pixels are what refuses it.
    const Case cases[] = {
        {1, 500, "The recording area is too small"},
        {7681, 100, "Recording supports areas up to 7680×4320"},
        {7000, 4600, "Recording supports areas up to 7680×4320"},
        {7600, 4300, "Recording area exceeds 32 megapixels"},
        {2, 2, ""},
    };
    for (const auto& c : cases) {
        const auto checked = check_recording_region(c.w, c.h);
        if (*c.starts_with == 0) {
            ASSERT_TRUE(checked) << c.w << "x" << c.h;
            EXPECT_EQ(*checked, std::uint64_t{c.w} * c.h);
        } else {
            ASSERT_FALSE(checked) << c.w << "x" << c.h;
            EXPECT_TRUE(checked.error().message().en.starts_with(c.starts_with)) << checked.error().message().en;
        }
    }
}

}  // namespace
}  // namespace brivanta::recording
