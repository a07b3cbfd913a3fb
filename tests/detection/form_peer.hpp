#pragma once

// The detection form peer (a Qt Widgets form in another process) on the test's display, with its
// controls' screen rectangles and its window target once it has shown them.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "detection/selection_assist.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::detection::testing {

using namespace std::chrono_literals;

inline constexpr core::DesktopRect kDesktop{0, 0, 1920, 1080};

// The form peer on the display, with its controls' screen rectangles once it has shown them.
struct Form {
    std::optional<platform::Process> process;
    std::map<std::string, core::Rect<std::int32_t>> rects;
    WindowTarget target;

    Form(const std::string& title, int labels = 0) {
        const auto layout = std::filesystem::temp_directory_path() /
                            ("lumetra-form-" + std::to_string(::getpid()) + "-" + title);
        std::filesystem::remove(layout);
        std::vector<std::string> arguments{title, layout.string()};
        if (labels > 0) arguments.push_back(std::to_string(labels));
        auto spawned = platform::Process::spawn({brivanta::testing::test_peer_path("detection_form_peer"), arguments, {}});
        if (!spawned) return;
        process.emplace(std::move(*spawned));
        for (int i = 0; i < 400 && !std::filesystem::exists(layout); ++i) std::this_thread::sleep_for(25ms);
        std::ifstream in(layout);
        std::string name;
        core::Rect<std::int32_t> r;
        while (in >> name >> r.x >> r.y >> r.width >> r.height) rects[name] = r;
        std::filesystem::remove(layout);
        for (int i = 0; i < 200; ++i) {
            for (const auto& t : list_window_targets(platform::window_system(), kDesktop))
                if (t.title == title) target = t;
            if (target.window != 0) break;
            std::this_thread::sleep_for(25ms);
        }
    }
    ~Form() {
        if (!process) return;
        (void)process->kill(SIGKILL);
        (void)process->wait(5000);
    }
    core::Point<std::int32_t> centre(const std::string& name) const {
        const auto& r = rects.at(name);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

}  // namespace brivanta::detection::testing
