/*
 * Tells from the arguments alone whether a command belongs to OCR, the QR test or a drawing test.
 * The QR check asks the OCR check, so no list is accepted by more than one of them.
 */
#include "cli/sibling_options.hpp"

namespace brivanta::cli {

bool has_ocr_option(std::span<const std::string_view> arguments) {
    for (const auto argument : arguments) {
        for (const char* option :
             {"--ocr-file", "--detect-text-file", "--table-file", "--ocr-self-test",
              "--ocr-self-test-ppocr", "--ocr-provider", "--ocr-profile", "--ocr-layout"}) {
            if (argument == option) return true;
        }
    }
    return false;
}

bool is_qr_self_test(std::span<const std::string> args) {
    if (args.size() != 2 || args[0] != "--qr-self-test") return false;
    const std::string_view views[] = {args[0], args[1]};
    // "--qr-self-test --ocr-file" has the right length and first word but still counts as an OCR
    // command.
    return !has_ocr_option(views);
}

bool is_drawing_self_test(std::span<const std::string> args) {
    if (args.size() != 1) return false;
    const std::string_view option = args[0];
    return option == "--pencil-self-test" || option == "--vector-self-test" ||
           option == "--mask-self-test";
}

}  // namespace brivanta::cli
