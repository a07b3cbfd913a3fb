#pragma once

#include <optional>
#include <string>
#include <thread>

#include "core/file_io/unique_fd.hpp"
#include "platform/process.hpp"

namespace brivanta::testing {

// A low-latency recording of the test server's null sink monitor, kept running for as long as the
// object lives. Left alone, the null sink renders two seconds ahead in one block, so a stream that
// connects to it (a recording's system sound, a viewer's playback) waits up to two seconds for its
// first data; while someone asks for low latency the sink renders in small blocks and a new stream
// is served at once. The constructor returns once the sink has switched over (its first data came).
class SinkListener {
public:
    // `sink`: the null sink whose monitor is recorded, the server's default one unless named.
    explicit SinkListener(const std::string& sink = "lumetra_null");
    ~SinkListener();
    SinkListener(const SinkListener&) = delete;
    SinkListener& operator=(const SinkListener&) = delete;

    // Whether the listener runs and the sink delivered data to it.
    bool ready() const { return ready_; }

private:
    std::optional<platform::Process> recorder_;
    std::thread drain_;
    bool ready_ = false;
};

}  // namespace brivanta::testing
