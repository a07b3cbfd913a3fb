#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/console_process.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::cli {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The only entry of `folder` whose name starts with `prefix`.
std::filesystem::path single_entry(const std::filesystem::path& folder, std::string_view prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1u) << prefix;
    return found.empty() ? std::filesystem::path() : found.front();
}

// The console starts the GUI program, which drives its own Settings window inside a capture run
// and leaves the changes in a data folder of its own under the working folder.
TEST(CustomizationSmokeOnADisplay, TheConsoleRunsTheGuiChildAndEveryPhaseIsReportedAndStored) {
    testing::TempDataDir work;
    const auto outcome = testing::run_console(work.path(), "--customization-smoke");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;

    const std::vector<std::string> phases{"native_settings_record_printscreen_and_persist",
                                          "native_settings_cancel_disable_preset_and_reopen",
                                          "native_settings_toolbar_reset_hide_reorder_and_persist",
                                          "native_customization_owned_windows_cleaned"};
    const auto printed = lines_of(outcome.out);
    ASSERT_EQ(printed.size(), phases.size()) << outcome.out;
    double previous = -1;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const auto line = nlohmann::ordered_json::parse(printed[i]);
        EXPECT_EQ(line.at("test"), phases[i]);
        EXPECT_EQ(line.at("ok"), true);
        // Every time counts from the report's opening.
        EXPECT_GE(line.at("elapsed_ms").get<double>(), previous);
        previous = line.at("elapsed_ms").get<double>();
    }
    const auto folder = work.path() / "target/qa/customization";
    EXPECT_EQ(testing::read_file(single_entry(folder, "ui-")), outcome.out);

    const auto data_dir = single_entry(folder, "settings-");
    EXPECT_EQ(toolbar::load_toolbar_config(data_dir).tools,
              (std::vector<annotation::Tool>{annotation::Tool{7}, annotation::Tool{8}, annotation::Tool{13},
                                             annotation::Tool{9}, annotation::Tool{22}, annotation::Tool{2}}));
    // Backspace disabled the capture hotkey; the PrintScreen recorded before stays behind it.
    const auto stored = settings::load_settings(settings::settings_places(data_dir, {}));
    EXPECT_EQ(stored.capture_mode, 4);
    EXPECT_EQ(stored.capture_custom_hotkey, (settings::Hotkey{0, 0x2C}));
}

}  // namespace
}  // namespace brivanta::cli
