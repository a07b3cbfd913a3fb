#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/bgra_image.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/wire_pin.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::pin::testing {

// A workspace root inside a private temporary data directory.
struct WorkspaceFixture {
    brivanta::testing::TempDataDir data;
    std::filesystem::path root = pin_workspace_root(data.path());
};

// A file's bytes, and its permission bits read without following a link.
inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

inline WireState default_state() { return {}; }
inline WirePlacement placement_at(std::int32_t x) { return {.x = x, .y = 20, .width = 300, .height = 200}; }

inline image::BgraImage solid_image(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, shade);
    return image;
}

// A pipe a child writes one byte into when it is ready, and the parent waits on.
struct ReadySignal {
    int fds[2] = {-1, -1};
    ReadySignal() { EXPECT_EQ(::pipe(fds), 0); }
    ~ReadySignal() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void notify() const { (void)!::write(fds[1], "x", 1); }
    void wait() const {
        char byte = 0;
        (void)!::read(fds[0], &byte, 1);
    }
};

// Runs `body` in a forked child, which exits with its answer (0 for success); the parent gets
// the pid. Children never return into the test framework.
inline pid_t fork_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

// Busy answers (the workspace lock, the database's write lock) are part of the contract: a caller
// retries them.
template <class F>
auto retry_while_busy(F&& operation) {
    auto result = operation();
    for (int attempt = 0; attempt < 50 && !result && result.error().kind() == core::ErrorKind::busy; ++attempt)
        result = operation();
    return result;
}

inline int wait_child(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace brivanta::pin::testing
