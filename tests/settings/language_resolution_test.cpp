#include <gtest/gtest.h>

#include "platform/process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

// Runs the peer in `mode` with an English locale and `data_dir` as its data directory; returns
// what it wrote.
std::string peer_output(const char* mode, const std::filesystem::path& data_dir) {
    testing::TempDataDir output;
    const auto written = output.path() / "peer.txt";
    auto process = platform::Process::spawn({brivanta::testing::test_peer_path("settings_peer"),
                                             {mode, written.string()},
                                             {"BRIVANTA_DATA_DIR=" + data_dir.string(), "BRIVANTA_LANGUAGE=",
                                              "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}});
    EXPECT_TRUE(process);
    if (!process) return {};
    auto code = process->wait(30'000);
    EXPECT_TRUE(code && code->has_value() && **code == 0);
    return testing::read_file(written);
}

// The peer's data directory holds `settings` (none: no file); the entry resolves the language.
std::string resolved_at_start(const std::optional<std::string>& settings) {
    testing::TempDataDir dir;
    if (settings) testing::write_file(dir.path() / "settings.json", *settings);
    return peer_output("resolve", dir.path());
}

TEST(LanguageResolution, TheProgramEntryReadsTheStoredLanguage) {
    EXPECT_EQ(resolved_at_start(R"({"language": "zh-CN"})"), "中文\n");
    EXPECT_EQ(resolved_at_start(R"({"language": "system"})"), "English\n");
    EXPECT_EQ(resolved_at_start(std::nullopt), "English\n");
}

// The store's own notice is picked while the entry is still reading the settings: it comes out in
// Chinese, and the process then follows the defaults' choice (the locale).
TEST(LanguageResolution, ADamagedFileIsReportedInChineseDuringTheResolution) {
    const std::string output = resolved_at_start(std::string(70000, ' '));
    EXPECT_TRUE(output.starts_with("English\n")) << output;
    EXPECT_NE(output.find("无法读取（文件过长）"), std::string::npos) << output;
}

// A process whose entry never resolved the language picks Chinese, the design's default, and a
// pick reads nothing: neither a stored English choice nor a data directory that cannot be read
// (a file where the folder should be) leaves a trace.
TEST(LanguageResolution, APickWithoutResolutionNeverTouchesTheDataDirectory) {
    testing::TempDataDir dir;
    testing::write_file(dir.path() / "settings.json", R"({"language": "en"})");
    testing::write_file(dir.path() / "not-a-folder", "x");
    for (const auto& data_dir : {dir.path(), dir.path() / "not-a-folder"}) {
        SCOPED_TRACE(data_dir.string());
        EXPECT_EQ(peer_output("pick", data_dir), "中文\n");
    }
}

}  // namespace
}  // namespace brivanta::settings
