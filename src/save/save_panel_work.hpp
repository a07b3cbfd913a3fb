#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "save/save_options.hpp"
#include "save/save_store.hpp"
#include "settings/preferences.hpp"

// The work of the save panel beside its user interface: the background encoding whose bytes are
// both the size shown and the bytes saved, the one-time preview, the submit checks, the keep-both
// naming, the background save, and the single hand-back to the host. The panel's window owns one
// and renders from its state; everything here runs on the UI thread except the jobs, which share
// only immutable data (the image, the encoded bytes, the save job's own snapshot).
namespace brivanta::save {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The result a host receives for a saved image: the file and, when save.json was not updated, the
// warning that says so.
struct SaveOutcome {
    std::filesystem::path path;
    std::optional<core::BilingualText> warning;
};

// Runs `job` off the UI thread; the function it returns then runs on the UI thread.
using BackgroundRunner = std::function<void(std::function<std::function<void()>()> job)>;
// Runs a function on the UI thread after the current update.
using UiPoster = std::function<void(std::function<void()>)>;

// What the panel's text fields hold when the user submits.
struct PanelFields {
    std::string folder;
    std::string name_template;
    std::string date_format;
    std::string file_name;
    // An input method is composing in one of the fields.
    bool composing = false;
};

// The first free keep-both name for `target`: "<stem> (n).<extension>" for n = 2 … 10000.
core::Result<std::filesystem::path> keep_both_path(const std::filesystem::path& target);

class SavePanelWork : public std::enable_shared_from_this<SavePanelWork> {
public:
    struct Setup {
        settings::SettingsPlaces places;
        std::shared_ptr<const image::BgraImage> image;
        std::optional<std::filesystem::path> source_path;
        // The rules and the baseline save.json gave the panel.
        SaveRules rules;
        SaveRules baseline;
        BackgroundRunner background;
        UiPoster post;
        std::function<void(std::optional<SaveOutcome>)> on_finish;
        // Called on the UI thread whenever a job changed what the panel shows.
        std::function<void()> redraw;
    };

    // Starts the first size estimate and the thumbnail.
    static std::shared_ptr<SavePanelWork> create(Setup setup);

    SaveRules& rules() { return rules_; }
    const SaveRules& rules() const { return rules_; }
    bool& remember() { return remember_; }
    bool remember() const { return remember_; }
    const core::BilingualText& status() const { return status_; }
    const std::optional<std::filesystem::path>& pending_overwrite() const { return pending_overwrite_; }
    const SharedBytes& encoded_bytes() const { return encoded_bytes_; }
    const std::optional<image::BgraImage>& thumbnail() const { return thumbnail_; }
    bool estimate_pending() const { return estimate_pending_; }
    bool saving() const { return saving_; }
    // The four text fields and the quality slider take input only while nothing is being saved.
    bool fields_enabled() const { return !saving_; }
    std::uint64_t estimate_generation() const { return estimate_generation_; }

    // A change of the encoding choice: one new encoding, coalesced with any change while one runs.
    void restart_estimate();
    // Save (button, Control+S, Enter in a field).
    void submit(const PanelFields& fields);
    // The overwrite prompt's answers.
    void replace_existing();
    void keep_both();
    // Cancel (button, Escape): finishes with nothing.
    void cancel();
    // The window's close request: refused while saving, else finishes with nothing.
    bool request_close();
    // The panel's own messages and choices that withdraw the overwrite prompt.
    void set_status(core::BilingualText text);
    void drop_pending_overwrite() { pending_overwrite_.reset(); }

private:
    explicit SavePanelWork(Setup setup);
    void start_estimate();
    void start_thumbnail();
    void start_save(std::filesystem::path target, bool replace);
    void finish(std::optional<SaveOutcome> outcome);

    Setup setup_;
    SaveRules rules_;
    bool remember_ = false;
    core::BilingualText status_;
    std::optional<std::filesystem::path> pending_overwrite_;
    SharedBytes encoded_bytes_;
    std::optional<image::BgraImage> thumbnail_;
    std::uint64_t estimate_generation_ = 0;
    bool estimate_pending_ = false;
    bool encode_running_ = false;
    bool saving_ = false;
};

}  // namespace brivanta::save
