/*
 * Checks how the settings window reads the status text that the resident process writes after
 * registering hotkeys. find_ini_value picks single values out of key=value lines, and
 * parse_hotkey_status turns a text into a report only if it matches the expectation: same bindings
 * signature, same process id and an acknowledgement later than the save. A text that fails any
 * test gives no report at all, which a waiting caller can treat as nothing having arrived yet.
 */
#include <gtest/gtest.h>

#include <string>

#include "resident/hotkey_status.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings_window/hotkey_status_report.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

TEST(HotkeyStatusReport, FindIniValueTakesTheFirstExactKey) {
    // Three lines look like candidates for "ok": "ok =false" has a space in its key, "ok=true"
    // matches, and "ok=later" comes too late to count.
    const std::string text = "version=1\r\nok =false\nok=true\r\nmessage=a=b\nok=later\nplain line\n";
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"ok", "true"},           // "ok " is another key; the carriage return is dropped
        {"message", "a=b"},       // split at the first "="
        {"version", "1"},
        {"OK", std::nullopt},     // case-sensitive
        {"plain line", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(find_ini_value(text, key), value) << key;
    // An empty key is found only where a line really starts with "=". The text above has no such
    // line, so the same lookup gave nothing there.
    EXPECT_EQ(find_ini_value("=empty key", ""), std::optional<std::string_view>("empty key"));
}

struct ReportCase {
    std::string name;
    std::string text;
    // In order: the signature of the saved bindings, the stamp of the save and the process id of
    // the running resident. A stamp of 0 means nothing was saved, and an absent id means no
    // resident runs.
    HotkeyStatusExpectation expected;
    std::optional<HotkeyStatusReport> report;
};

// The resident's own writer makes the reports, so both sides agree on the form.
TEST(HotkeyStatusReport, OnlyAFreshReportOfTheSavedBindingsFromTheRunningResidentCounts) {
    testing::TempDataDir dir;
    core::Environment environment;
    environment.home = dir.path().string();
    const auto places = settings::settings_places(dir.path(), environment);
    settings::Settings saved = settings::default_settings(places);
    saved = settings::settings_with_command_mode(saved, settings::AppCommand::capture_region, 3, settings::Hotkey{5, 0x4B});
    const settings::Settings other = settings::default_settings(places);
    const std::string signature = settings::requested_bindings_signature(saved);
    // Without this, the "other bindings" case could not tell a signature check from none.
    ASSERT_NE(signature, settings::requested_bindings_signature(other));
    const HotkeyStatusExpectation expected{signature, 1000, 4242};
    const auto written = [](const settings::Settings& s, bool ok, std::string_view message, std::uint32_t pid,
                            std::int64_t ack) { return resident::hotkey_status_text(s, ok, message, pid, ack); };
    // The acknowledgement 1001 is just above the save's 1000. The "stale" case uses exactly 1000
    // and is rejected, so the comparison is strict.
    const std::string fresh = written(saved, true, "快捷键已注册", 4242, 1001);
    // Each rejected row breaks one condition and leaves the others valid. The last two append to a
    // good report, which shows that bad bytes or excess size discard the whole text and not just
    // the tail.
    const ReportCase cases[] = {
        {"fresh", fresh, expected, HotkeyStatusReport{true, "快捷键已注册"}},
        {"refused", written(saved, false, "Ctrl+Shift+K is taken", 4242, 5000), expected,
         HotkeyStatusReport{false, "Ctrl+Shift+K is taken"}},
        {"carriage returns", [&] {
             std::string crlf;
             // Copies byte by byte, so the multi-byte message stays intact and only the line ends
             // change.
             for (const char c : fresh) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }(), expected, HotkeyStatusReport{true, "快捷键已注册"}},
        {"stale", written(saved, true, "old", 4242, 1000), expected, std::nullopt},
        {"other bindings", written(other, true, "other", 4242, 2000), expected, std::nullopt},
        {"another resident", written(saved, true, "gone", 17, 2000), expected, std::nullopt},
        {"no resident", fresh, {signature, 1000, std::nullopt}, std::nullopt},
        {"no save", fresh, {signature, 0, 4242}, std::nullopt},
        {"no message", "pid=4242\nrequested=" + signature + "\nackCounter=2000\nok=true\n", expected, std::nullopt},
        {"no outcome", "pid=4242\nrequested=" + signature + "\nackCounter=2000\nmessage=x\n", expected, std::nullopt},
        {"ack not a number", "pid=4242\nrequested=" + signature + "\nackCounter=2000x\nok=true\nmessage=x\n", expected,
         std::nullopt},
        {"not text", fresh + "\xff\xfe", expected, std::nullopt},
        {"too large", fresh + std::string(kHotkeyStatusMaxBytes, '#'), expected, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hotkey_status(c.text, c.expected), c.report) << c.name;
}

}  // namespace
}  // namespace brivanta::settings_window
