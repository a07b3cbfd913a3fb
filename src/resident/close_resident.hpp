#pragma once

#include <chrono>
#include <filesystem>

// `lumetra --exit`: asks the running resident to close and waits for it.
namespace brivanta::resident {

// 0 closed within the wait, or no resident runs; 1 not ended within the wait, the wait failed,
// or the resident's process could not be opened to wait on; 2 the close request was not taken.
int close_running_resident(const std::filesystem::path& runtime_dir,
                           std::chrono::milliseconds wait = std::chrono::seconds(20));

}  // namespace brivanta::resident
