/*
 * Reads the status file the resident leaves in the data directory and accepts it only as the
 * answer to one particular save. The file must name the same requested bindings, carry a counter
 * later than the save's stamp, and come from the process that owns the resident window now. Every
 * mismatch, like a missing or unreadable file, gives no report, which the caller can treat as "not
 * yet" and try again.
 */
#include "settings_window/hotkey_status_report.hpp"

#include <charconv>

#include "core/file_io/bounded_read.hpp"
#include "core/key_value_lines.hpp"
#include "core/json/utf8.hpp"
#include "mailbox/resident_window.hpp"
#include "platform/window_lookup.hpp"
#include "settings/command_binding.hpp"

namespace brivanta::settings_window {
namespace {

// The whole text must be a number that fits: "12x" stops before the end, an overflowing value sets
// the error, and both give none.
template <class Number>
std::optional<Number> decimal(std::string_view text) {
    Number value{};
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || at != end) return std::nullopt;
    return value;
}

// The process that owns the resident program's window now.
std::optional<std::uint32_t> resident_window_pid() {
    const auto found = platform::find_window_by_class(mailbox::kResidentWindowClass);
    if (!found || !*found) return std::nullopt;
    const auto pid = platform::window_process_id(**found);
    if (!pid || !*pid) return std::nullopt;
    return static_cast<std::uint32_t>(**pid);
}

}  // namespace

// The first line with the key wins, so a later duplicate is ignored.
std::optional<std::string_view> find_ini_value(std::string_view text, std::string_view key) {
    for (const auto& line : core::key_value_lines(text))
        if (line.key == key) return line.value;
    return std::nullopt;
}

std::optional<HotkeyStatusReport> parse_hotkey_status(std::string_view text, const HotkeyStatusExpectation& expected) {
    if (expected.save_stamp == 0 || text.size() > kHotkeyStatusMaxBytes || !core::json::is_valid_utf8(text))
        return std::nullopt;
    const auto requested = find_ini_value(text, "requested");
    if (!requested || *requested != expected.signature) return std::nullopt;
    const auto ack = find_ini_value(text, "ackCounter");
    const auto ack_counter = ack ? decimal<std::uint64_t>(*ack) : std::nullopt;
    // Equal is too old as well: for a save stamped 500, a counter of 500 is refused and 501
    // passes.
    if (!ack_counter || *ack_counter <= expected.save_stamp) return std::nullopt;
    const auto pid_text = find_ini_value(text, "pid");
    const auto pid = pid_text ? decimal<std::uint32_t>(*pid_text) : std::nullopt;
    // With no resident window there is no process to compare with, so the report is refused too.
    if (!pid || !expected.resident_pid || *pid != *expected.resident_pid) return std::nullopt;
    const auto ok = find_ini_value(text, "ok");
    const auto message = find_ini_value(text, "message");
    if (!ok || !message) return std::nullopt;
    // Any value other than exactly "true" counts as failure. The message is copied, so the report
    // can outlive the file's bytes.
    return HotkeyStatusReport{*ok == "true", std::string(*message)};
}

std::optional<HotkeyStatusReport> read_hotkey_status(const std::filesystem::path& data_dir,
                                                     const settings::Settings& saved, std::uint64_t save_stamp) {
    // A zero stamp could never match, so the file read and the window lookup are skipped.
    if (save_stamp == 0) return std::nullopt;
    const auto bytes = core::read_file_bounded(data_dir / kHotkeyStatusFileName, {.budget_bytes = kHotkeyStatusMaxBytes});
    if (!bytes) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return parse_hotkey_status(text, {settings::requested_bindings_signature(saved), save_stamp, resident_window_pid()});
}

}  // namespace brivanta::settings_window
