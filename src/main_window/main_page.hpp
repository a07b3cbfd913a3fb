#pragma once

#include <cstdint>
#include <optional>

namespace brivanta::main_window {

// The main window's pages; the numbers travel in page requests between processes.
enum class MainPage : std::uint8_t { pins = 0, history = 1, settings = 2, help = 3 };

// The page a request's number names; none for any other number.
std::optional<MainPage> main_page_of(std::uint64_t number);

}  // namespace brivanta::main_window
