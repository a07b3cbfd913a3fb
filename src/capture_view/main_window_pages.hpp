#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

// The main window's pages opened from the capture window: they are shown by lumetra-studio,
// started beside this program for the page.
namespace brivanta::capture_view {

inline constexpr std::uint8_t kPinsPage = 0;
inline constexpr std::uint8_t kHistoryPage = 1;

// "pins", "history", "settings" and "help" for pages 0 to 3; empty for any other index.
std::string_view main_window_page_name(std::uint8_t page);

// The command line of the program that shows the page: "--settings", "--page" and its name.
std::vector<std::string> main_window_page_arguments(std::uint8_t page);

// Starts lumetra-studio (beside the running program, detached) on the page; the error of finding
// or starting it is returned unchanged.
core::Result<void> show_main_window_page(std::uint8_t page);

}  // namespace brivanta::capture_view
