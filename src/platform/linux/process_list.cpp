/*
 * Takes a snapshot of the running processes by walking /proc, where an entry named with digits
 * alone is a pid. Its comm file gives the command name and its exe link the executable's file
 * name. A /proc that cannot be opened yields an empty list.
 */
#include "platform/process_list.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "core/file_io/bounded_read.hpp"

namespace brivanta::platform {

namespace {

// The kernel keeps 15 bytes of a command name; the budget only guards against a stranger file.
constexpr std::uint64_t kCommBudgetBytes = 4096;

}  // namespace

std::vector<ProcessImage> running_process_images() {
    std::vector<ProcessImage> images;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ProcessImage image;
        image.pid = static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10));
        const auto comm =
            core::read_file_bounded(entry.path() / "comm", {.budget_bytes = kCommBudgetBytes});
        if (!comm || comm->empty()) continue;  // the process has gone
        const std::string_view text(reinterpret_cast<const char*>(comm->data()), comm->size());
        image.command_name = std::string(text.substr(0, text.find('\n')));
        // The link cannot be read for kernel threads or, without the rights, for another user's
        // process; such an entry stays listed with its command name alone.
        std::error_code link_error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", link_error);
        if (!link_error) image.executable_name = exe.filename().string();
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace brivanta::platform
