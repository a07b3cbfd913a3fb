// Records for the recording tests in a process of its own, so that a test can kill it mid-take.
//   recording_peer <destination> <seconds> synthetic|live [x y w h] [--audio] [--microphone]
//                  [--pause AT_MS FOR_MS]
// "synthetic" pictures are 160 × 120 and change every frame; "live" reads the display. Prints
// "frames=<n> ms=<active ms> file=<published path>" once the take is published.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "recording/recording_session.hpp"
#include "support/moving_bars_frames.hpp"

using namespace brivanta;


int main(int argc, char** argv) {
    if (argc < 4) return 2;
    recording::RecordingRequest request;
    request.destination = argv[1];
    const double seconds = std::atof(argv[2]);
    const bool live = std::strcmp(argv[3], "live") == 0;
    int next = 4;
    request.region = {0, 0, 160, 120};
    if (live) {
        if (argc < 8) return 2;
        request.region = {std::atoi(argv[4]), std::atoi(argv[5]), static_cast<std::uint32_t>(std::atoi(argv[6])),
                          static_cast<std::uint32_t>(std::atoi(argv[7]))};
        next = 8;
    }
    int pause_at = -1, pause_for = 0;
    for (int i = next; i < argc; ++i) {
        if (std::strcmp(argv[i], "--audio") == 0) request.system_audio = true;
        if (std::strcmp(argv[i], "--microphone") == 0) request.microphone = true;
        if (std::strcmp(argv[i], "--pause") == 0 && i + 2 < argc) {
            pause_at = std::atoi(argv[i + 1]);
            pause_for = std::atoi(argv[i + 2]);
            i += 2;
        }
    }
    recording::FrameSourceFactory frames = recording::live_region_frames();
    if (!live)
        frames = [](const core::DesktopRect&, std::uint32_t w, std::uint32_t h) -> core::Result<std::unique_ptr<recording::FrameSource>> {
            return std::make_unique<testing::MovingBarsFrames>(w, h);
        };
    auto session = recording::create_recording_session(request, frames);
    if (!session) return 3;
    // The seconds count from the first frame on: preparing (the sound server, the encoder) is not
    // recording time.
    while ((*session)->phase() == recording::RecordingPhase::preparing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto start = std::chrono::steady_clock::now();
    const auto at = [&](double ms) { std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(ms * 1000))); };
    if (pause_at >= 0) {
        at(pause_at);
        (*session)->set_paused(true);
        at(pause_at + pause_for);
        (*session)->set_paused(false);
    }
    at(seconds * 1000 + (pause_at >= 0 ? pause_for : 0));
    (*session)->request_stop();
    auto outcome = (*session)->wait();
    if (!outcome) {
        std::fprintf(stderr, "%s\n", outcome.error().message().en.c_str());
        return 1;
    }
    std::printf("frames=%llu ms=%lld file=%s\n", static_cast<unsigned long long>(outcome->frames),
                static_cast<long long>(outcome->duration.count() / 1'000'000), outcome->output.c_str());
    return 0;
}
