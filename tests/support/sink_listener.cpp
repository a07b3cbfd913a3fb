#include "support/sink_listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>

namespace brivanta::testing {

SinkListener::SinkListener(const std::string& sink) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    core::UniqueFd read_end(ends[0]);
    const core::UniqueFd write_end(ends[1]);
    platform::SpawnOptions options;
    options.program = "/usr/bin/parec";
    options.arguments = {"--latency-msec=20", "--device=" + sink + ".monitor"};
    options.standard_output = write_end.get();
    auto started = platform::Process::spawn(options);
    if (!started) return;
    recorder_ = std::move(*started);
    // The first data can take as long as the block the sink rendered before it was asked.
    pollfd wait{read_end.get(), POLLIN, 0};
    std::array<char, 4096> chunk{};
    ready_ = ::poll(&wait, 1, 5'000) == 1 && ::read(read_end.get(), chunk.data(), chunk.size()) > 0;
    // Read on until the recorder is stopped, so that it never blocks on a full pipe.
    drain_ = std::thread([fd = std::move(read_end)] {
        std::array<char, 65'536> buffer{};
        while (::read(fd.get(), buffer.data(), buffer.size()) > 0) {
        }
    });
}

SinkListener::~SinkListener() {
    if (recorder_) {
        (void)recorder_->kill(SIGKILL);
        (void)recorder_->wait(5'000);
    }
    if (drain_.joinable()) drain_.join();
}

}  // namespace brivanta::testing
