// record_probe [SECONDS] [OUT.mp4]: records the whole 1920 × 1080 display at 30 frames a second
// for SECONDS (default 10) through the recording engine (keeping the file only when OUT is given,
// to look at the frame times) and prints one line: frames written, the frame slots the active time
// offered, the slots missed (dropped frames), and this process's CPU seconds (user + system) per
// second of video. bench/record_vs_x11grab.sh runs it beside ffmpeg's x11grab.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "recording/recording_session.hpp"

namespace {

double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::filesystem::path out = argc > 2 ? argv[2] : "record_probe.mp4";
    brivanta::recording::RecordingRequest request;
    request.region = {0, 0, 1920, 1080};
    request.fps = 30;
    request.destination = out;
    auto session = brivanta::recording::create_recording_session(request);
    if (!session) return 1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    (*session)->request_stop();
    auto outcome = (*session)->wait();
    if (!outcome) {
        std::fprintf(stderr, "%s\n", outcome.error().message().en.c_str());
        return 1;
    }
    const double video_seconds = static_cast<double>(outcome->duration.count()) / 1e9;
    const auto slots = static_cast<std::uint64_t>(video_seconds * 30) + 1;
    std::printf("frames %llu  slots %llu  dropped %llu  cpu %.3f s per video second\n",
                static_cast<unsigned long long>(outcome->frames), static_cast<unsigned long long>(slots),
                static_cast<unsigned long long>(slots > outcome->frames ? slots - outcome->frames : 0),
                cpu_seconds() / video_seconds);
    if (argc <= 2) std::filesystem::remove(outcome->output);
    return 0;
}
