// live_capture_read_probe [READS]: the continuous capture's read of a whole 1920 × 1080 display, as
// the recording and the long capture call it once per frame, READS times (default 300) each way
// in turn: into a new buffer for every read, and into one buffer handed back read after read.
// Prints the median and p95 per read in milliseconds. Run it under scripts/with-display.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "grab/live_capture.hpp"
#include "probe_stats.hpp"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    auto capture = brivanta::grab::LiveCapture::open_desktop();
    if (!capture) {
        std::fprintf(stderr, "no live capture: %s\n", capture.error().message().en.c_str());
        return 2;
    }
    const brivanta::core::DesktopRect area = capture->bounds();
    std::vector<double> fresh, reused;
    brivanta::grab::LiveAreaPixels kept;
    for (int i = 0; i < 2 * reads; ++i) {
        const auto start = Clock::now();
        if (i % 2 == 0) {
            auto read = capture->read_region(area);
            if (!read) return 1;
        } else if (!capture->read_region_into(area, kept)) {
            return 1;
        }
        (i % 2 == 0 ? fresh : reused).push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    using brivanta::bench::percentile;
    std::printf("live capture read of %ux%u, %d reads each\n", area.width, area.height, reads);
    std::printf("new buffer per read : median %.2f ms, p95 %.2f ms\n", percentile(fresh, 0.5), percentile(fresh, 0.95));
    std::printf("one buffer reused   : median %.2f ms, p95 %.2f ms\n", percentile(reused, 0.5), percentile(reused, 0.95));
    return 0;
}
