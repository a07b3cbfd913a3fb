// How often a waiting `lumetra-studio --capture-standby` process is woken, beside an anchor that
// never wakes (`sleep`) measured over the same seconds: the context switches of every thread of the
// whole process (voluntary and involuntary, /proc/<pid>/task/*/status) over ROUNDS spans of
// SECONDS each, as median and p95 wake-ups per second, and which threads woke. The standby is
// stopped through its channel afterwards, as the resident stops it.
// Usage: lumetra_standby_idle_bench STUDIO ROUNDS SECONDS
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "capture/standby_channel.hpp"
#include "platform/process.hpp"
#include "probe_stats.hpp"
#include "standby_resident.hpp"

namespace {

using namespace brivanta;
using bench::percentile;
using bench::thread_switches;

// Both tokens reach the standby on its command line and return in the StandbyIdentity that opens
// its channel, so the two places must use the same values.
constexpr std::uint64_t kInstanceToken = 0x5158;
constexpr std::int64_t kStandbyToken = 77;

// The switches of each thread by id, to tell later which of them woke.
std::map<std::uint64_t, bench::ThreadSwitches> by_thread(int pid) {
    std::map<std::uint64_t, bench::ThreadSwitches> threads;
    // std::move is only a cast here; the entry is moved by the assignment itself, after tid has
    // been read as the key.
    for (auto& thread : thread_switches(pid)) threads[thread.tid] = std::move(thread);
    return threads;
}

// The counts are running totals, so one sum means little by itself; main subtracts two readings to
// get the switches of a span.
std::uint64_t total(const std::map<std::uint64_t, bench::ThreadSwitches>& threads) {
    std::uint64_t sum = 0;
    for (const auto& [tid, thread] : threads) sum += thread.switches;
    return sum;
}

void report(const char* name, const std::vector<double>& rates, int seconds) {
    std::printf("%-8s wake-ups/s over %zu spans of %d s: median %.2f p95 %.2f max %.2f\n", name, rates.size(), seconds,
                percentile(rates, 0.5), percentile(rates, 0.95), percentile(rates, 1.0));
}

// Takes the first path that exists and returns an empty path when neither does.
std::filesystem::path sleep_program() {
    for (const char* path : {"/usr/bin/sleep", "/bin/sleep"})
        if (std::filesystem::exists(path)) return path;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STUDIO ROUNDS SECONDS\n", argv[0]);
        return 2;
    }
    const std::filesystem::path studio = std::filesystem::absolute(argv[1]);
    // Zero or a negative number becomes 1, here and for the seconds, so there is at least one
    // sample to report and no span of zero length.
    const int rounds = std::max(1, std::stoi(argv[2]));
    const int seconds = std::max(1, std::stoi(argv[3]));
    const auto folder = bench::private_folder("lumetra-standby-idle");
    // The window has to exist before the standby starts: its id is one of the standby's arguments,
    // and the ready message is awaited on it.
    auto resident = bench::stand_in_resident(kInstanceToken);
    if (!resident) {
        std::fprintf(stderr, "no resident window\n");
        return 1;
    }
    auto standby = platform::Process::spawn({studio,
                                             {"--capture-standby", std::to_string(::getpid()),
                                              std::to_string(resident->id()), std::to_string(kStandbyToken),
                                              std::to_string(kInstanceToken)},
                                             folder.environment});
    // The wait is skipped when the spawn itself failed, so both failures end in the same message.
    if (!standby || !bench::wait_for_message(*resident, capture::kStandbyReadyMessage)) {
        std::fprintf(stderr, "the standby never reported ready\n");
        return 1;
    }
    // The anchor sleeps for 100,000 s, nearly 28 hours, so ROUNDS times SECONDS must stay well
    // below that for it to last through the measurement.
    auto anchor = platform::Process::spawn({sleep_program(), {"100000"}, {}});
    if (!anchor) {
        std::fprintf(stderr, "the anchor (sleep) did not start\n");
        return 1;
    }
    // Settled first: the warm-up's last steps are not idling.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> standby_rates, anchor_rates;
    std::map<std::string, std::uint64_t> woken_threads;
    for (int round = 0; round < rounds; ++round) {
        const auto standby_before = by_thread(standby->pid());
        const auto anchor_before = bench::context_switches(anchor->pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const auto standby_after = by_thread(standby->pid());
        const auto anchor_after = bench::context_switches(anchor->pid());
        // The rate divides by the time that really passed, since the sleep can overrun and reading
        // the counters takes time too: 25 switches over 10.05 s give 2.49 per second, not 2.5.
        const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        standby_rates.push_back(static_cast<double>(total(standby_after) - total(standby_before)) / span);
        anchor_rates.push_back(static_cast<double>(anchor_after - anchor_before) / span);
        for (const auto& [tid, thread] : standby_after) {
            const auto before = standby_before.find(tid);
            // A thread that began during the span has no earlier entry and counts from zero. One
            // that went from 12 to 15 switches adds 3.
            const auto woke = thread.switches - (before == standby_before.end() ? 0 : before->second.switches);
            // Summed by name over all rounds, so threads that share a name appear as one figure,
            // and threads that did not wake are left out.
            if (woke > 0) woken_threads[thread.name] += woke;
        }
    }
    report("standby", standby_rates, seconds);
    report("sleep", anchor_rates, seconds);
    std::printf("standby threads woken (all spans):");
    if (woken_threads.empty()) std::printf(" none");
    for (const auto& [name, woke] : woken_threads) std::printf(" %s=%llu", name.c_str(), static_cast<unsigned long long>(woke));
    std::printf("\n");

    // Repeats what the standby was started with: this process's pid as the resident's, the window
    // id and both tokens. The standby's own pid is known only after the spawn.
    const capture::StandbyIdentity identity{kInstanceToken, static_cast<std::uint64_t>(kStandbyToken), resident->id(),
                                            static_cast<std::uint32_t>(::getpid()),
                                            static_cast<std::uint32_t>(standby->pid())};
    if (auto channel = capture::open_standby_channel(identity)) capture::signal_standby_stop(*channel);
    // The standby gets a limited time to end by itself after the stop signal; the kill is the
    // fallback, also when the channel could not be opened and no signal was sent.
    if (auto ended = standby->wait(5000); !ended || !*ended) (void)standby->kill();
    (void)anchor->kill();
    (void)anchor->wait(std::nullopt);
    // Comes last because the standby was started with this folder's environment and may use the
    // folder until it ends.
    std::filesystem::remove_all(folder.path);
    return 0;
}
