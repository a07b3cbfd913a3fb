#pragma once

#include <optional>
#include <string_view>

#include "core/error.hpp"
#include "main_window/main_page.hpp"
#include "platform/types.hpp"

// A second start of the main window hands its page to the running one instead of opening another:
// the running window marks itself with its process id, and a request is the page number plus 1 in
// a property of that window, which the window takes on its next poll.
namespace brivanta::main_window {

inline constexpr std::string_view kMainWindowProperty = "Brivanta.Main.Window";
inline constexpr std::string_view kPageRequestProperty = "Brivanta.Main.PageRequest";

core::Result<void> publish_main_window(platform::NativeWindow window);
// The running main window of this display, if any.
std::optional<platform::NativeWindow> find_running_main_window();
core::Result<void> request_main_page(platform::NativeWindow window, MainPage page);
// The page asked for since the last take, and the request cleared.
std::optional<MainPage> take_main_page_request(platform::NativeWindow window);

}  // namespace brivanta::main_window
