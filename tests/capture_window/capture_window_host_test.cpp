/*
 * Checks, source by source, which quick action recipes yield a notice that their capture source is
 * unavailable, and that the notice carries both languages.
 */
#include "capture_window/capture_window_host.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

TEST(CaptureWindowHost, OnlyTheLastRegionAndTheWindowSourcesHaveAnUnavailableNotice) {
    struct Case {
        std::optional<std::uint8_t> source;  // none: no quick action
        const char* notice;                   // "" when none
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {0, ""},
        {1, "上次区域不可用，请重新框选"},
        {2, ""},
        {3, ""},
        {4, "当前窗口不可用，请重新框选"},
    };
    for (const auto& c : cases) {
        // The source is a byte and would print as a character, so it is widened to int; -1 marks
        // the case without a recipe.
        SCOPED_TRACE(c.source ? int(*c.source) : -1);
        std::optional<settings::QuickActionRecipe> recipe;
        if (c.source) recipe = settings::QuickActionRecipe{false, false, *c.source, {1, 0, 0}};
        const auto notice = unavailable_source_notice(recipe);
        // A missing notice is compared as an empty string, so one table column covers both
        // outcomes.
        EXPECT_EQ(notice ? notice->zh : "", c.notice);
    }
    EXPECT_EQ(unavailable_source_notice(settings::QuickActionRecipe{false, false, 4, {1, 0, 0}})->en,
              "Window unavailable; select a region");
}

}  // namespace
}  // namespace brivanta::capture_window
