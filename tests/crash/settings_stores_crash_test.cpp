// The settings stores under SIGKILL. Each trial forks a child that starts a second writer and then
// both read and write through the store API at random: whole records of one store, and single
// command bindings of settings.json, each writer owning one command, so the two meet on the lock
// file. Before a write a writer says which value it is writing and after it returns success that
// it did, over a pipe. The parent kills the child's process group at a random point of its first
// 20 ms, and then every file must hold, whole and readable, the last value reported written or the
// one in flight, for every owner; and neither the writers' reads nor the parent's next read may
// set a file aside.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/store/json_file_store.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {

// The whole record of the harness's own store: its payload's length and letters follow from the
// sequence number, so a mix of two writes or a cut-off one cannot pass for either.
struct TrialRecord {
    std::uint64_t sequence = 0;
    std::string payload;
};
constexpr auto describe(core::json::Type<TrialRecord>) {
    return core::json::record("TrialRecord", core::json::UnknownKeys::skip,
                              core::json::field("sequence", &TrialRecord::sequence),
                              core::json::field("payload", &TrialRecord::payload));
}

namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 1000;
constexpr std::uint64_t kTrialMaxBytes = 65536;
// A save takes about 10 ms in the sanitizer build (read, repair, encode, write, rename), so the
// kill falls anywhere in the first two or three operations of a trial; the files carry over from
// trial to trial, so successes build on each other.
constexpr std::uint32_t kKillWindowMicros = 20'000;

std::string payload_of(std::uint64_t sequence) {
    return std::string(sequence * 7919 % 30000, static_cast<char>('a' + sequence % 26));
}

// The two writers: each stores its own command's binding, an Alt+letter hotkey that follows from
// its sequence number (ten letters each, so a value and the next always differ).
struct Writer {
    AppCommand command;
    std::uint32_t first_key;
};
constexpr Writer kWriters[] = {{AppCommand::app_settings, 'A'}, {AppCommand::app_gallery, 'K'}};
constexpr std::uint8_t kRecordOwner = 2;  // the first writer also writes the whole records

Hotkey hotkey_of(std::size_t writer, std::uint64_t sequence) {
    return {kAlt, kWriters[writer].first_key + static_cast<std::uint32_t>(sequence % 10)};
}

enum class Kind : std::uint8_t { ready, writing, written, refused, read_failed };

// One report; far below PIPE_BUF, so the reports of both writers never interleave.
struct Report {
    Kind kind;
    std::uint8_t owner;  // a writer's index, or kRecordOwner
    std::uint64_t sequence;
    std::uint32_t micros;  // how long a write took that returned
};

// The last value each owner reported written (0: none, the defaults), which the next trial's
// writers continue from.
using Sequences = std::array<std::uint64_t, 3>;

class Trial {
public:
    explicit Trial(const fs::path& dir)
        : places_(settings_places(dir, core::Environment{})),
          spec_(core::described_store_spec<TrialRecord>(dir / "trial.json", kTrialMaxBytes)) {}

    // The child: starts the second writer, then both write and read until killed.
    [[noreturn]] void run_writers(int pipe_fd, const Sequences& written, unsigned seed) {
        std::size_t writer = 0;
        if (::fork() == 0) writer = 1;
        std::minstd_rand random(seed * 2 + writer);
        Sequences next = written;
        const Settings base = default_settings(places_);
        auto started = std::chrono::steady_clock::now();
        const auto say = [&](Kind kind, std::uint8_t owner, std::uint64_t sequence) {
            const auto now = std::chrono::steady_clock::now();
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started).count();
            const Report report{kind, owner, sequence, static_cast<std::uint32_t>(micros)};
            if (::write(pipe_fd, &report, sizeof report) != sizeof report) ::_exit(1);
            started = now;
        };
        say(Kind::ready, static_cast<std::uint8_t>(writer), 0);
        for (;;) {
            switch (random() % 4) {
            case 0:
            case 1: {
                const auto sequence = next[writer] + 1;
                say(Kind::writing, static_cast<std::uint8_t>(writer), sequence);
                const auto mine = settings_with_command_binding(base, kWriters[writer].command, hotkey_of(writer, sequence));
                const bool saved = save_hotkey_settings(places_, mine, kWriters[writer].command).has_value();
                if (saved) next[writer] = sequence;
                say(saved ? Kind::written : Kind::refused, static_cast<std::uint8_t>(writer), sequence);
                break;
            }
            case 2: {
                if (writer != 0) break;
                const auto sequence = next[kRecordOwner] + 1;
                say(Kind::writing, kRecordOwner, sequence);
                const bool saved = core::save_store_record(spec_, TrialRecord{sequence, payload_of(sequence)}).has_value();
                if (saved) next[kRecordOwner] = sequence;
                say(saved ? Kind::written : Kind::refused, kRecordOwner, sequence);
                break;
            }
            default:
                if (load_settings(places_).read_failed || !core::load_store_file(spec_)) {
                    say(Kind::read_failed, static_cast<std::uint8_t>(writer), 0);
                }
            }
        }
    }

    // What each owner's file holds now, read strictly (the whole text must be one healthy
    // document) and then through the store as the programs read it; none when a file fails.
    std::optional<Sequences> stored(const Sequences& written, const Sequences& in_flight) const {
        Sequences found{};
        if (fs::exists(places_.data_dir / "settings.json")) {
            if (!healthy_document(places_.data_dir / "settings.json")) return std::nullopt;
        }
        const Settings settings = load_settings(places_);
        if (settings.read_failed) return std::nullopt;
        const Settings defaults = default_settings(places_);
        for (std::size_t writer = 0; writer < std::size(kWriters); ++writer) {
            const auto now = effective_command_hotkey(settings, kWriters[writer].command);
            const auto value = [&](std::uint64_t sequence) {
                return sequence == 0 ? effective_command_hotkey(defaults, kWriters[writer].command)
                                     : std::optional(hotkey_of(writer, sequence));
            };
            if (now == value(written[writer])) {
                found[writer] = written[writer];
            } else if (in_flight[writer] != 0 && now == value(in_flight[writer])) {
                found[writer] = in_flight[writer];
            } else {
                return std::nullopt;
            }
        }
        if (fs::exists(spec_.path)) {
            if (!healthy_document(spec_.path)) return std::nullopt;
            const auto record = core::load_store_file(spec_);
            if (!record || !*record || (*record)->payload != payload_of((*record)->sequence)) return std::nullopt;
            found[kRecordOwner] = (*record)->sequence;
        }
        const auto sequence = found[kRecordOwner];
        if (sequence != written[kRecordOwner] && (sequence == 0 || sequence != in_flight[kRecordOwner])) {
            return std::nullopt;
        }
        return found;
    }

private:
    static bool healthy_document(const fs::path& path) {
        const auto text = core::read_capped_text(path, kTrialMaxBytes);
        return text && text->kind == core::CappedKind::text && core::parse_store_document(text->text).has_value();
    }

    SettingsPlaces places_;
    core::StoreFileSpec<TrialRecord> spec_;
};

bool any_set_aside(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    }
    return false;
}

std::vector<Report> read_reports(int fd) {
    std::vector<Report> reports;
    Report report{};
    while (::read(fd, &report, sizeof report) == sizeof report) reports.push_back(report);
    return reports;
}

// Kills the whole group and waits for both writers: the second one is this process's child once
// its parent is gone, as this process is their subreaper.
void kill_writers(pid_t group) {
    ::kill(-group, SIGKILL);
    for (;;) {
        int status = 0;
        if (::waitpid(-group, &status, 0) > 0) continue;
        // The second writer may not have been handed over yet: wait until the group is empty.
        if (::kill(-group, 0) != 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

TEST(SettingsStoresCrash, EveryFileKeepsTheLastWrittenValueOrTheOneInFlight) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // A killed process leaves the page cache as it was, so files in memory (when /dev/shm is
    // there) end up as they would on disk, without the cost of the syncs.
    const fs::path memory = "/dev/shm";
    testing::TempDataDir dir(fs::is_directory(memory) ? memory : fs::temp_directory_path());
    Trial trial(dir.path());
    std::minstd_rand random(20261218);
    Sequences written{};
    int kills_during_writes = 0;
    int writes = 0;
    int refusals = 0;
    std::uint64_t write_micros = 0;
    for (int round = 0; round < kTrials; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const auto seed = static_cast<unsigned>(random());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            ::close(fds[0]);
            trial.run_writers(fds[1], written, seed);
        }
        ::setpgid(child, child);
        ::close(fds[1]);
        // The time runs from the first writer's start, so that the kill lands among the store's
        // operations rather than in the fork.
        Report ready{};
        ASSERT_EQ(::read(fds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (kKillWindowMicros + 1)));
        kill_writers(child);
        const auto reports = read_reports(fds[0]);
        ::close(fds[0]);

        Sequences in_flight{};
        for (const auto& report : reports) {
            ASSERT_NE(report.kind, Kind::read_failed) << "trial " << round << ": a writer's read failed";
            if (report.kind == Kind::writing) in_flight[report.owner] = report.sequence;
            if (report.kind == Kind::written) {
                written[report.owner] = report.sequence;
                ++writes;
                write_micros += report.micros;
            }
            refusals += report.kind == Kind::refused;
            if (report.kind != Kind::writing) in_flight[report.owner] = 0;
        }
        for (const auto sequence : in_flight) kills_during_writes += sequence != 0;
        const auto stored = trial.stored(written, in_flight);
        ASSERT_TRUE(stored) << "trial " << round << ": a file holds neither the last written value nor the one in flight";
        ASSERT_FALSE(any_set_aside(dir.path())) << "trial " << round << ": a healthy file was set aside";
        written = *stored;
    }
    std::cout << kTrials << " trials: " << writes << " writes returned success (" << write_micros / static_cast<std::uint64_t>(std::max(writes, 1))
              << " us on average), " << refusals << " were refused, " << kills_during_writes
              << " were cut by the kill\n";
    EXPECT_GT(kills_during_writes, 0);
    EXPECT_GT(writes, 0);
}

}  // namespace
}  // namespace brivanta::settings
