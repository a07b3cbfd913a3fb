// clipboard_vs_xclip [RUNS]
//
// Copies a 3840 × 2160 capture to the clipboard RUNS times (default 15) and measures the time from
// the copy call to the moment another client has read the PNG back (`xclip -o`), against
// `xclip -selection clipboard -t image/png -i` of the same PNG file, timed the same way. Prints
// the medians. Needs an X display (run it under scripts/with-display).
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clipboard/clipboard_write.hpp"

using namespace brivanta;
using Clock = std::chrono::steady_clock;

namespace {

image::BgraImage busy_capture() {
    image::BgraImage image;
    image.width = 3840;
    image.height = 2160;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            // Flat panels with text-like speckles, as on a desktop.
            noise = noise * 1664525 + 1013904223;
            const bool speck = ((x / 8 + y / 16) % 7 == 0) && (noise >> 28) < 6;
            p[0] = speck ? 20 : static_cast<std::uint8_t>(200 + (x / 640) * 9);
            p[1] = speck ? 20 : static_cast<std::uint8_t>(210 + (y / 540) * 7);
            p[2] = speck ? 20 : 230;
            p[3] = 255;
        }
    }
    return image;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads the clipboard's PNG until it equals `expected`.
void wait_for_paste(const std::string& expected, const std::string& scratch) {
    const std::string command = "xclip -selection clipboard -t image/png -o >" + scratch + " 2>/dev/null";
    while (true) {
        if (std::system(command.c_str()) == 0 && read_all(scratch) == expected) return;
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto owner_exit = platform::clipboard_owner_mode(argc, argv)) return *owner_exit;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no X display: run under scripts/with-display\n");
        return 2;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    const auto owner = platform::own_clipboard_owner_program();
    if (!owner) return 3;
    const auto capture = busy_capture();
    auto payloads = clipboard::build_clipboard_image_payloads(capture, std::monostate{}, {}, std::nullopt);
    if (!payloads) return 4;
    const std::string png(payloads->png.begin(), payloads->png.end());
    char folder_template[] = "/tmp/clipboard-bench-XXXXXX";
    const std::string folder = ::mkdtemp(folder_template);
    const std::string png_path = folder + "/capture.png";
    const std::string scratch = folder + "/paste.png";
    std::ofstream(png_path, std::ios::binary) << png;

    std::vector<double> ours;
    std::vector<double> xclip;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        if (!clipboard::copy_image_to_clipboard(capture, {.owner = *owner})) return 5;
        wait_for_paste(png, scratch);
        ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        start = Clock::now();
        const std::string command = "xclip -selection clipboard -t image/png -i " + png_path + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return 6;
        wait_for_paste(png, scratch);
        xclip.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("3840x2160 capture, PNG %zu bytes, %d runs\n", png.size(), runs);
    std::printf("copy_image_to_clipboard -> readable: median %.1f ms\n", median(ours));
    std::printf("xclip -i of the PNG     -> readable: median %.1f ms\n", median(xclip));
    std::printf("ratio ours/xclip: %.2f\n", median(ours) / median(xclip));
    std::system(("rm -rf " + folder).c_str());
    return 0;
}
