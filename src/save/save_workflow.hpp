#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "save/save_options.hpp"
#include "settings/preferences.hpp"

// Quick save: a finished image saved in one step, without the save panel, by the remembered save
// rules, under the first free numbered name and never over the file it was opened from.
namespace brivanta::save {

// The capture history that a saved image may also go into (the main window's store).
using HistorySink = std::function<core::Result<void>(const image::BgraImage&)>;

struct QuickSaveOptions {
    // The file the image was opened from; quick save never writes over it.
    std::optional<std::filesystem::path> source;
    // Set: the image also goes to `history` once it is saved.
    bool add_to_history = false;
    HistorySink history;
    // Looked at before the first step and before each write.
    core::CancelToken cancel;
};

struct QuickSaveOutcome {
    std::filesystem::path saved_path;
    // Warnings about the steps after the image was written, in the order they arose.
    std::vector<core::BilingualText> notices;
    bool history_added = false;
};

// Saves with `rules`. Failures before the file is written are returned (only folders may have been
// made); failures after it (recent folders, history) become notices of a successful save.
core::Result<QuickSaveOutcome> quick_save_image(const settings::SettingsPlaces& places, const image::BgraImage& image,
                                                const SaveRules& rules, const QuickSaveOptions& options);

// The same with the rules of save.json (the defaults after a failed read).
core::Result<QuickSaveOutcome> quick_save_with_saved_rules(const settings::SettingsPlaces& places,
                                                           const image::BgraImage& image,
                                                           const QuickSaveOptions& options);

// "已保存：<path>" / "Saved: <path>", followed by "；" and the notices joined with "；".
core::BilingualText format_saved_text(const std::filesystem::path& path,
                                      const std::vector<core::BilingualText>& notices);

}  // namespace brivanta::save
