/*
 * Finds the resident's window by class, learns its process from the window's placement, sends the
 * close message through the mailbox, then polls the process until it has ended or the wait is
 * over.
 */
#include "resident/close_resident.hpp"

#include <thread>

#include "mailbox/mailbox_wire.hpp"
#include "platform/process_watch.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_lookup.hpp"
#include "resident/mailbox.hpp"

namespace brivanta::resident {

namespace {

constexpr int kCloseSendMs = 2000;
constexpr auto kPollStep = std::chrono::milliseconds(20);

}  // namespace

int close_running_resident(const std::filesystem::path& runtime_dir, std::chrono::milliseconds wait) {
    const auto window = platform::find_window_by_class(kResidentWindowClass);
    if (!window || !window->has_value()) return 0;
    const auto placement = platform::query_window_placement(**window);
    // Opened before the request goes out: once the resident closes, its window can no longer lead
    // to its process.
    std::optional<platform::ProcessWatch> process;
    if (placement && placement->pid > 0) {
        if (auto opened = platform::ProcessWatch::open(placement->pid)) process = std::move(*opened);
    }
    const auto sent = mailbox::send_to_resident(runtime_dir, encode_posted_message({kClose, 0, 0}), kCloseSendMs);
    if (!sent || !*sent) return 2;
    // Without a handle on the process nothing proves that it ended: that is a failure, not a
    // success.
    if (!process) return 1;
    // The process is checked before the deadline, so even a wait of zero gets one check before 1
    // is answered.
    for (auto deadline = std::chrono::steady_clock::now() + wait;;) {
        const auto ended = process->ended();
        if (!ended) return 1;
        if (*ended) return 0;
        if (std::chrono::steady_clock::now() >= deadline) return 1;
        std::this_thread::sleep_for(kPollStep);
    }
}

}  // namespace brivanta::resident
