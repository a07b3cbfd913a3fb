#pragma once

#include <filesystem>

#include "mailbox/quick_toast_request.hpp"

namespace brivanta::mailbox {

// Hands a quick toast to the resident program through its mailbox: true once it took it; false
// when the request breaks a rule, no resident runs, it refused (its queue is full) or did not
// answer in time, and the caller then tells the user another way.
bool send_quick_toast(const std::filesystem::path& runtime_dir, const QuickToastRequest& request);

}  // namespace brivanta::mailbox
