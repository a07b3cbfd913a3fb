#include "cli/qr_command.hpp"

#include "barcode/qr/decoding.hpp"
#include "cli/console_output.hpp"
#include "image/image_file_loading.hpp"

namespace brivanta::cli {

core::Result<void> run_qr_self_test(const std::filesystem::path& image_path) {
    BRIVANTA_TRY(image::BgraImage image, image::load_image_file(image_path));
    BRIVANTA_TRY(auto texts, barcode::recognize_qr_texts(std::move(image)));
    // A code carries any text its maker chose, terminal escapes included, so each text is made
    // inert on its own; the blank line between two codes stays a real one, while a line feed
    // inside a code stays escaped and never passes for the boundary of the next code.
    for (auto& text : texts) text = console_text(text);
    write_stdout("二维码识别：" + barcode::join_qr_texts(texts) + "\n");
    return core::ok();
}

} // namespace brivanta::cli
