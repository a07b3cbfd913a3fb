#include "platform/process_list.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace brivanta::platform {

std::vector<ProcessImage> running_process_images() {
    std::vector<ProcessImage> images;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ProcessImage image;
        image.pid = static_cast<std::int32_t>(std::strtol(name.c_str(), nullptr, 10));
        std::ifstream comm(entry.path() / "comm");
        if (!std::getline(comm, image.command_name)) continue;  // the process has gone
        std::error_code link_error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", link_error);
        if (!link_error) image.executable_name = exe.filename().string();
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace brivanta::platform
