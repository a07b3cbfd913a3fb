// Copies a small image to the clipboard through the resident program and exits at once, as a
// capture process does. The background owner it would fall back to is a program that fails, so
// the copy succeeds only when the resident took it. Writes the PNG it copied to the given path.
#include <cstdio>
#include <fstream>
#include <string>

#include "clipboard/resident_handover.hpp"
#include "core/environment.hpp"
#include "platform/runtime_dir.hpp"

using namespace brivanta;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // Every copy differs by its shade, and no row or column mirrors another.
    const auto shade = static_cast<std::uint8_t>(std::stoi(argv[2]));
    image::BgraImage image;
    image.width = 5;
    image.height = 3;
    for (std::uint32_t i = 0; i < image.width * image.height; ++i) {
        image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(i * 17), shade, static_cast<std::uint8_t>(255 - i), 255});
    }
    auto runtime_dir = platform::resolve_runtime_dir(platform::runtime_dir_inputs(core::Environment::from_process()));
    if (!runtime_dir) return 3;
    clipboard::ResidentMailboxClipboard resident(*runtime_dir);
    auto payloads = clipboard::build_clipboard_image_payloads(image, std::monostate{}, {}, std::nullopt);
    if (!payloads) return 4;
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(payloads->png.data()),
                                                   static_cast<std::streamsize>(payloads->png.size()));
    const clipboard::ClipboardKeeper keeper{&resident, {"/bin/false", {}}};
    if (auto written = clipboard::write_clipboard_payloads(std::move(*payloads), keeper); !written) {
        std::fprintf(stderr, "%s\n", written.error().message().en.c_str());
        return 5;
    }
    return 0;
}
