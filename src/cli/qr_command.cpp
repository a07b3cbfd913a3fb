#include "cli/qr_command.hpp"

#include "barcode/qr/decoding.hpp"
#include "cli/console_output.hpp"
#include "image/image_file_loading.hpp"

namespace brivanta::cli {

core::Result<void> run_qr_self_test(const std::filesystem::path& image_path) {
    BRIVANTA_TRY(image::BgraImage image, image::load_image_file(image_path));
    BRIVANTA_TRY(std::string text, barcode::recognize_qr_text(std::move(image)));
    // A code carries any text its maker chose, terminal escapes included.
    write_stdout("二维码识别：" + console_text(text) + "\n");
    return core::ok();
}

} // namespace brivanta::cli
