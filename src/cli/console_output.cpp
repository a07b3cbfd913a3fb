#include "cli/console_output.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace brivanta::cli {

namespace {

unsigned char byte_at(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

// The length of the well-formed UTF-8 character that starts at `at`, or 0 (Unicode's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t well_formed_length(std::string_view text, std::size_t at) {
    const unsigned char lead = byte_at(text, at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = byte_at(text, at + i);
        if (c < (i == 1 ? second_low : 0x80) || c > (i == 1 ? second_high : 0xBF)) return 0;
    }
    return length;
}

}  // namespace

void write_stdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string console_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = byte_at(text, at);
        const std::size_t length = well_formed_length(text, at);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            out += fmt::format("\\x{:02x}", lead);
            at += 1;
        } else if (lead == 0xC2 && byte_at(text, at + 1) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which some terminals act on as escapes.
            out += fmt::format("\\u{:04x}", byte_at(text, at + 1));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

int exit_status_after(const core::Result<void>& result) {
    // Success promises that every report line reached standard output; a failed write (a full
    // disk or device) leaves the stream's error flag set, and the command fails instead.
    const bool output_lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (result && !output_lost) return 0;
    const std::string line = fmt::format(
        "Lumetra：{}\n", result ? std::string("写入标准输出失败") : console_text(result.error().message().zh));
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

}  // namespace brivanta::cli
