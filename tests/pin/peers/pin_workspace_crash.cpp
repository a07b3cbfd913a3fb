// The crash harness of the pin workspace: a child performs random workspace operations and is
// killed with SIGKILL at a random moment, again and again; after every kill the workspace must
// open, pass its checks, and hold every operation the child saw succeed.
//
//   pin_workspace_crash <kills> [seed]
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/image_file_loading.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using namespace brivanta;
using namespace brivanta::pin;

// Lines flushed to disk in the order of the operations: an intent before an operation that may
// take something away ("publishing", "closing", "deleting"), and "published" once it returned
// success. A kill may land between an operation's success and its line, so an intent alone means
// "either outcome".
void journal(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) ::_exit(3);
}

image::BgraImage shaded(std::uint32_t shade) {
    image::BgraImage image;
    image.width = 16;
    image.height = 9;
    image.pixels.assign(16 * 9 * 4, static_cast<std::uint8_t>(shade));
    return image;
}

[[noreturn]] void run_child(const std::filesystem::path& root, int journal_fd, std::uint32_t seed) {
    std::mt19937 random(seed);
    const WireState state;
    for (std::uint32_t step = 0;; ++step) {
        auto workspace = open_and_load_pin_workspace(root);
        if (!workspace) ::_exit(4);
        std::vector<std::string> open_ids;
        for (const auto& pin : workspace->pins) {
            if (!pin.closed() && pin.image_file) open_ids.push_back(pin.id);
        }
        const WirePlacement placement{.x = static_cast<std::int32_t>(step), .y = 0, .width = 200, .height = 100};
        const auto pick = [&] { return open_ids[random() % open_ids.size()]; };
        switch (open_ids.size() < 3 ? 0 : random() % 5) {
            case 0: {  // a new pin and its first snapshot
                if (open_ids.size() > 30) break;
                auto registered = register_pin_record(root, state, placement, WindowSizing::general);
                if (!registered) break;
                journal(journal_fd, "publishing " + registered->record.id);
                auto published = publish_pin_bitmap_snapshot(root, registered->record.id, shaded(step),
                                                             {.state = state, .placement = placement});
                if (published) journal(journal_fd, "published " + registered->record.id + " " + published->image_file);
                release_pin_lease(std::move(registered->lease));
                break;
            }
            case 1: {  // annotate-save: a new snapshot of an existing pin
                const std::string id = pick();
                journal(journal_fd, "publishing " + id);
                auto published = publish_pin_bitmap_snapshot(root, id, shaded(step), {.state = state, .placement = placement});
                if (published) journal(journal_fd, "published " + id + " " + published->image_file);
                break;
            }
            case 2: {  // move it
                const std::string id = pick();
                if (save_pin_placement(root, id, state, placement, SizingChoice::keep)) journal(journal_fd, "moved " + id);
                break;
            }
            case 3: {  // close it (closed pins may later be trimmed)
                const std::string id = pick();
                journal(journal_fd, "closing " + id);
                (void)publish_pin_bitmap_snapshot(root, id, shaded(step), {.state = state, .placement = placement, .closed = true});
                break;
            }
            default: {
                const std::string id = pick();
                journal(journal_fd, "deleting " + id);
                (void)delete_pin_record(root, id, DeleteBy::other);
                break;
            }
        }
    }
}

// What the journal promises: every pin published and not meant to be closed or deleted since,
// with its last snapshot when no newer publication may have landed unrecorded.
std::map<std::string, std::optional<std::string>> promised(const std::filesystem::path& journal_path) {
    std::map<std::string, std::optional<std::string>> pins;
    std::ifstream in(journal_path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, id, name;
        words >> what >> id >> name;
        if (what == "published") pins[id] = name;
        if (what == "publishing" && pins.contains(id)) pins[id].reset();
        if (what == "closing" || what == "deleting") pins.erase(id);
    }
    return pins;
}

std::string check(const std::filesystem::path& root, const std::filesystem::path& journal_path) {
    auto workspace = open_and_load_pin_workspace(root);
    if (!workspace) return "the workspace does not open: " + workspace.error().message().zh;
    for (const auto& [id, name] : promised(journal_path)) {
        const PinRecord* record = find_pin_record(*workspace, id);
        if (!record) return "a published pin is missing: " + id;
        if (name && record->image_file != *name) return "a pin lost its last snapshot: " + id;
    }
    for (const auto& record : workspace->pins) {
        if (!record.image_file) continue;
        const auto path = workspace_asset_path(root, *record.image_file);
        if (!path || !image::load_image_file(*path)) return "an image the workspace names is unreadable: " + *record.image_file;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 20261218;
    brivanta::testing::TempDataDir data;
    const auto root = pin_workspace_root(data.path());
    const auto journal_path = data.path() / "journal.txt";
    const int journal_fd = ::open(journal_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::mt19937 random(seed);
    for (int kill = 0; kill < kills; ++kill) {
        const std::uint32_t child_seed = static_cast<std::uint32_t>(random());
        const pid_t child = ::fork();
        if (child == 0) {
            // A child outlives no driver: it would go on editing forever.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() == 1) ::_exit(5);
            run_child(root, journal_fd, child_seed);
        }
        // Up to 250 ms: a sanitizer build under load needs ~100 ms per durable operation, so the
        // child finishes some operations and is caught inside others.
        ::usleep(static_cast<useconds_t>(random() % 250'000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            std::fprintf(stderr, "kill %d (seed %u): the child ended by itself with %d\n", kill, seed, WEXITSTATUS(status));
            return 1;
        }
        if (const std::string fault = check(root, journal_path); !fault.empty()) {
            std::fprintf(stderr, "kill %d (seed %u): %s\n", kill, seed, fault.c_str());
            return 1;
        }
    }
    std::ifstream lines(journal_path);
    std::size_t operations = 0;
    for (std::string line; std::getline(lines, line);) if (line.starts_with("published")) ++operations;
    std::printf("%d kills, %zu publications seen to succeed, every promised pin intact (seed %u)\n", kills,
                operations, seed);
    return 0;
}
