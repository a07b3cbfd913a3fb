#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

// The data folder a pin self-test runs in, under the working directory's "target/qa", so a
// self-test never touches the user's pins.
namespace brivanta::pin_window {

// The settings folder of a pin self-test case, relative to the working directory (the "menu" case
// has a folder of its own per run, see below).
std::string_view pin_smoke_settings_folder(std::string_view smoke_case);

struct PinMenuQaFolders {
    // The run's own folder, published in BRIVANTA_PIN_MENU_QA_DIR.
    std::filesystem::path case_dir;
    // Its "settings" folder, the run's data directory.
    std::filesystem::path settings_dir;
};

// The menu case's folder: `configured` (BRIVANTA_PIN_MENU_QA_DIR) or "target/qa/pin-menu/<pid>-<ns>"
// under `working_dir`. It must be an absolute folder strictly inside the canonical QA root, and
// where it leads once links are followed is checked before anything is created, so a link cannot
// make this create folders outside the QA root.
core::Result<PinMenuQaFolders> resolve_pin_menu_qa_dir(const std::filesystem::path& working_dir,
                                                       const std::optional<std::string>& configured);

} // namespace brivanta::pin_window
