#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/standby_controller.hpp"
#include "platform/message_window.hpp"
#include "platform/window_system.hpp"

// What the standby benchmarks stand in for: the resident's message window, with the instance
// token a standby checks before it waits, and a private data and runtime folder for the
// processes they start.
namespace brivanta::bench {

inline std::optional<platform::MessageWindow> stand_in_resident(std::uint64_t instance_token) {
    auto resident = platform::MessageWindow::create({"Brivanta.MVP.Window", "bench resident"});
    if (!resident || !platform::window_system().set_window_property(resident->id(), capture::kResidentTokenProperty,
                                                                    instance_token))
        return std::nullopt;
    return std::move(*resident);
}

// The first message of that kind within 15 s.
inline std::optional<platform::WindowMessage> wait_for_message(platform::MessageWindow& window, std::uint32_t message) {
    for (int i = 0; i < 150; ++i) {
        auto got = window.wait(100);
        if (got && *got && (*got)->message == message) return **got;
    }
    return std::nullopt;
}

// A new folder under /tmp and the environment that puts a program's data and runtime objects in it.
struct PrivateFolder {
    std::filesystem::path path;
    std::vector<std::string> environment;
};

inline PrivateFolder private_folder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    PrivateFolder folder{::mkdtemp(pattern.data()), {}};
    folder.environment = {"BRIVANTA_DATA_DIR=" + folder.path.string(), "XDG_RUNTIME_DIR=" + folder.path.string()};
    return folder;
}

}  // namespace brivanta::bench
