/*
 * Checks the page names, and the arguments that open the studio window at a page.
 */
#include <gtest/gtest.h>

#include "capture_view/main_window_pages.hpp"

namespace brivanta::capture_view {
namespace {

TEST(MainWindowPages, PagesAreNamedOnTheStudioCommandLine) {
    const struct {
        std::uint8_t page;
        const char* name;
    } cases[] = {{0, "pins"}, {1, "history"}, {2, "settings"}, {3, "help"}, {4, ""}};
    // Page 4 has no name and gives an empty one. The int cast prints a number, not a character.
    for (const auto& c : cases) EXPECT_EQ(main_window_page_name(c.page), c.name) << int(c.page);
    EXPECT_EQ(main_window_page_arguments(1), (std::vector<std::string>{"--settings", "--page", "history"}));
}

}  // namespace
}  // namespace brivanta::capture_view
