#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "main_window/main_page.hpp"
#include "studio/command_line.hpp"

namespace brivanta::studio {

// The page a job opens the main window on: "--history" the History page, "--pin-workspace" the
// Pins page, "--settings --page pins|history|tools" that page; none for every other job (the
// settings and their shortcut help are the settings window's pages).
std::optional<main_window::MainPage> main_window_page_of(const TableJob& job, std::span<const std::string> args);

// Hands the page to a main window already running on this display, or opens one in this process.
core::Result<void> run_main_window(const core::Environment& environment, main_window::MainPage page);

}  // namespace brivanta::studio
