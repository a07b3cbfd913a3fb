#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brivanta::platform {

// What a running process is called: its short command name and the file name of its executable
// (empty when another user's process hides it).
struct ProcessImage {
    std::int32_t pid = 0;
    std::string command_name;
    std::string executable_name;
};

// The processes of the machine, as far as they can be read; unreadable ones are skipped.
std::vector<ProcessImage> running_process_images();

}  // namespace brivanta::platform
