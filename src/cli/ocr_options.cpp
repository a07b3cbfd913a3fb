/*
 * Searches the list for an argument equal to one of eight OCR option names; the match is exact, so
 * "--ocr-file=x" does not count.
 */
#include "cli/ocr_options.hpp"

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

}  // namespace brivanta::cli
