/*
 * Turns a page index into a name, the name into arguments, and starts the sibling program with
 * them.
 */
#include "capture_view/main_window_pages.hpp"

#include <array>

#include "platform/process.hpp"

namespace brivanta::capture_view {

std::string_view main_window_page_name(std::uint8_t page) {
    constexpr std::array<std::string_view, 4> kPages{"pins", "history", "settings", "help"};
    return page < kPages.size() ? kPages[page] : std::string_view{};
}

std::vector<std::string> main_window_page_arguments(std::uint8_t page) {
    // An index above 3 still gives three arguments, the last one empty.
    return {"--settings", "--page", std::string(main_window_page_name(page))};
}

core::Result<void> show_main_window_page(std::uint8_t page) {
    // When the program's path cannot be found, the error returns here and nothing is started.
    BRIVANTA_TRY(auto program, platform::sibling_program_path("lumetra-studio"));
    platform::SpawnOptions start;
    start.program = std::move(program);
    start.arguments = main_window_page_arguments(page);
    BRIVANTA_TRY_VOID(platform::start_detached(start));
    return core::ok();
}

}  // namespace brivanta::capture_view
