#include <gtest/gtest.h>

#include "platform/process.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

// Runs the peer on `settings` (none: no file) with an English locale and returns what it wrote.
std::string first_pick(const std::optional<std::string>& settings) {
    testing::TempDataDir dir;
    if (settings) testing::write_file(dir.path() / "settings.json", *settings);
    auto process = platform::Process::spawn({brivanta::testing::test_peer_path("settings_peer"), {},
                                             {dir.environment_entry(), "BRIVANTA_LANGUAGE=", "LC_ALL=",
                                              "LC_MESSAGES=", "LANG=en_US.UTF-8"}});
    EXPECT_TRUE(process);
    if (!process) return {};
    auto code = process->wait(30'000);
    EXPECT_TRUE(code && code->has_value() && **code == 0);
    return testing::read_file(dir.path() / "peer.txt");
}

TEST(LanguageResolution, TheFirstPickReadsTheStoredLanguage) {
    EXPECT_EQ(first_pick(R"({"language": "zh-CN"})"), "中文\n");
    EXPECT_EQ(first_pick(R"({"language": "system"})"), "English\n");
    EXPECT_EQ(first_pick(std::nullopt), "English\n");
}

// The store's own notice is picked inside the resolution that is still reading the settings: it
// comes out in Chinese, and the process then follows the defaults' choice (the locale).
TEST(LanguageResolution, ADamagedFileIsReportedInChineseDuringTheFirstResolution) {
    const std::string output = first_pick(std::string(70000, ' '));
    EXPECT_TRUE(output.starts_with("English\n")) << output;
    EXPECT_NE(output.find("无法读取（文件过长）"), std::string::npos) << output;
}

}  // namespace
}  // namespace brivanta::settings
