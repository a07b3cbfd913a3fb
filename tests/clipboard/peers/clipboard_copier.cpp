// Copies a known capture to the clipboard and exits (or, with "hold", stays until killed), as a
// capture process does: its payloads whole, or with "capture" through the capture window's copy
// action, which returns before the bitmap is handed over. Writes the PNG and the bitmap it put on
// the clipboard to the path it is given and "<path>.bmp", and then "<path>.copied", so the test
// can compare what a paste returns.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "clipboard/clipboard_write.hpp"

using namespace brivanta;

namespace {

image::BgraImage known_capture() {
    image::BgraImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(x < 16 ? 128 : 255);
        }
    }
    return image;
}

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto owner_exit = platform::clipboard_owner_mode(argc, argv)) return *owner_exit;
    if (argc < 2) return 2;
    const std::string png_path = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "";
    auto owner = platform::own_clipboard_owner_program();
    if (!owner) return 3;
    const auto image = known_capture();
    const clipboard::ExactPlacement placement{100, 200, 1.0F};
    auto payloads = clipboard::build_clipboard_image_payloads(image, placement, {}, std::nullopt);
    if (!payloads) return 4;
    write_file(png_path, payloads->png);
    write_file(png_path + ".bmp", payloads->bmp);
    const auto written = mode == "capture"
                             ? clipboard::copy_capture_to_clipboard(image, {.owner = *owner}, placement)
                             : clipboard::write_clipboard_payloads(std::move(*payloads), {.owner = *owner});
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message().en.c_str());
        return 5;
    }
    write_file(png_path + ".copied", {});
    while (mode == "hold") ::pause();
    return 0;
}
