// Copies a small image to the clipboard through the resident program and exits at once, as a
// capture process does. The background owner it would fall back to is a program that fails, so
// the copy succeeds only when the resident took it. Writes the PNG it copied to the given path.
// With "made" the copy goes over the resident's channel as a capture copy is made; with "broken"
// it announces its types and hands over the PNG there, then ends without the bitmap.
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "clipboard/resident_handover.hpp"
#include "core/environment.hpp"
#include "platform/runtime_dir.hpp"

using namespace brivanta;

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    const std::string mode = argc == 4 ? argv[3] : "";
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
    if (mode == "made") {
        auto written = clipboard::copy_image_to_clipboard(image, keeper);
        if (!written) std::fprintf(stderr, "%s\n", written.error().message().en.c_str());
        return written ? 0 : 5;
    }
    if (mode == "broken") {
        auto channel = resident.open_clipboard_channel();
        if (!channel.launch) return 6;
        const auto types = clipboard::image_item_types(false);
        const platform::ClipboardItem png[] = {{std::string(clipboard::kPngType), std::move(payloads->png)}};
        if (!channel.launch->announce(types) || !channel.launch->hand_over_part(png)) return 7;
        std::ofstream(std::string(argv[1]) + ".part").put('1');
        // Ends while a reader of the bitmap may be waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return 0;
    }
    if (auto written = clipboard::write_clipboard_payloads(std::move(*payloads), keeper); !written) {
        std::fprintf(stderr, "%s\n", written.error().message().en.c_str());
        return 5;
    }
    return 0;
}
