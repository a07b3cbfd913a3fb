// fuzz-links: lumetra_settings_window
// Feeds arbitrary bytes to the reader of the resident's hotkey registration report. The bytes up
// to the first NUL are the signature the report must name, the rest is the file. An accepted
// report must carry the file's own message and outcome.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings_window/hotkey_status_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::settings_window;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto split = bytes.find('\0');
    const std::string_view signature = bytes.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1);
    const HotkeyStatusExpectation expected{std::string(signature), 5, 42};
    const auto report = parse_hotkey_status(text, expected);
    if (!report) return 0;
    if (find_ini_value(text, "message") != std::string_view(report->message)) std::abort();
    if (report->ok != (find_ini_value(text, "ok") == std::string_view("true"))) std::abort();
    if (find_ini_value(text, "requested") != signature) std::abort();
    return 0;
}
