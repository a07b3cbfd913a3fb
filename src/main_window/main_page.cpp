/*
 * Checks a page number's range before the cast: 3 gives help, 4 gives none.
 */
#include "main_window/main_page.hpp"

namespace brivanta::main_window {

std::optional<MainPage> main_page_of(std::uint64_t number) {
    if (number > static_cast<std::uint64_t>(MainPage::help)) return std::nullopt;
    return static_cast<MainPage>(number);
}

}  // namespace brivanta::main_window
