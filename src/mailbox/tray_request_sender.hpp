#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "mailbox/tray_request.hpp"

namespace brivanta::mailbox {

// Starts `lumetra-studio` with the given arguments, detached.
using StudioStarter = std::function<core::Result<void>(std::vector<std::string> arguments)>;

// Hands the request to the resident, which opens the pin itself; the resident gets two seconds to
// take it, else "托盘未接受请求，请稍后重试" / "The tray did not accept the request; try again".
// With no resident at all (no mailbox, or nobody listening at it) `start_studio` opens it with
// the request's arguments. So does a path the mailbox cannot carry as it is (not UTF-8, or
// longer than a packet holds), since the text would name another file or none.
core::Result<void> send_tray_request(const std::filesystem::path& runtime_dir, const TrayRequest& request,
                                     const StudioStarter& start_studio);

}  // namespace brivanta::mailbox
