/*
 * Saves an image without asking the user anything. The name and the encoded bytes are prepared
 * before the disk is touched; then numbered names are tried until an atomic write finds a free
 * one. Once the file exists the save counts as successful, and trouble with the recent folders or
 * the history is only added to the notices, which can be joined to the saved path for display.
 */
#include "save/save_workflow.hpp"

#include <cerrno>
#include <span>
#include <string>

#include "core/display_text.hpp"
#include "core/file_io/atomic_write.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/file_output.hpp"
#include "save/file_name.hpp"
#include "save/format_names.hpp"
#include "save/save_store.hpp"

namespace brivanta::save {
namespace {

// Counts the plain name too, so the highest suffix tried is (9999).
constexpr int kNameAttempts = 10000;

core::Error quick_save_cancelled() {
    return core::Error(core::ErrorKind::cancelled, {"快速保存已取消", "Quick save canceled"});
}

core::BilingualText notice(const char* zh, const char* en, const core::Error& error) {
    return {zh + error.message().zh, en + error.message().en};
}

// Uses the error code alone, because `create_directories` also returns false for a folder that
// already exists, which is fine here.
Result<void> create_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return core::Error::from_errno(error.value(), {"创建保存目录 " + core::display_text(folder.native()),
                                                       "Creating the save folder " + core::display_text(folder.native())});
    }
    return core::ok();
}

}  // namespace

Result<QuickSaveOutcome> quick_save_image(const settings::SettingsPlaces& places, const image::BgraImage& image,
                                          const SaveRules& rules, const QuickSaveOptions& options) {
    if (options.cancel.is_cancelled()) return quick_save_cancelled();
    BRIVANTA_TRY_VOID(validate_save_rules(rules));
    const auto format = rules.encoding.format;
    BRIVANTA_TRY(const auto rendered, render_file_name_template_now(rules, image.width, image.height));
    BRIVANTA_TRY(const auto name, finish_output_file_name(rendered, format));
    // The extension is split off so that a number can go before it: "shot.png" gives "shot", then
    // "shot (1).png".
    const std::string stem = std::filesystem::path(name).stem().native();
    if (stem.empty()) return core::Error::bad_input({"快速保存文件名无效", "Invalid quick save file name"});
    // Encoded once, ahead of the loop, so further name attempts reuse the bytes and an encoding
    // error leaves no folder behind. The token here is not the caller's: a cancel during encoding
    // takes effect at the check in the loop.
    BRIVANTA_TRY(const auto bytes, image::encode_image_by_format(image, rules.encoding, core::CancelToken{}));
    BRIVANTA_TRY_VOID(create_folder(rules.directory));

    const std::string extension(image_format_extension(format));
    std::optional<std::filesystem::path> saved;
    for (int n = 0; n < kNameAttempts && !saved; ++n) {
        const std::string candidate_name =
            n == 0 ? stem + "." + extension : stem + " (" + std::to_string(n) + ")." + extension;
        BRIVANTA_TRY(const auto finished, finish_output_file_name(candidate_name, format));
        const auto candidate = rules.directory / finished;
        // Skipping the source file uses up its number, so an image opened from "shot.png" goes to
        // "shot (1).png" at the earliest. Ignoring case also covers a path that differs from the
        // source only in case.
        if (options.source && image::paths_equal_ignoring_case(*options.source, candidate)) continue;
        if (options.cancel.is_cancelled()) return quick_save_cancelled();
        // Never replacing: a name another process took meanwhile fails as existing, and the next
        // number is tried.
        auto written = core::write_file_atomically(std::span(bytes), candidate, {}, options.cancel);
        if (!written) {
            // Only an existing file moves on to the next number; any other error, such as a full
            // disk, would not be cured by a new name and is returned.
            if (written.error().detail() == EEXIST) continue;
            return std::unexpected(std::move(written).error());
        }
        // A write that returns false without an error is reported as cancelled.
        if (!*written) return quick_save_cancelled();
        saved = candidate;
    }
    if (!saved) {
        return core::Error::bad_input({"同名文件过多，请调整名称模板或保存目录",
                                       "Too many files with the same name; adjust the name template or save folder"});
    }

    QuickSaveOutcome outcome{*saved, {}, false};
    // Passing no remembered rules means only the folder list changes; the rules in save.json stay
    // as they are.
    if (auto recorded = record_recent_folder(places, rules.directory, std::nullopt); !recorded) {
        outcome.notices.push_back(notice("最近目录保存失败：", "Failed to save recent folders: ", recorded.error()));
    }
    // The sink may be empty even when the flag is set, and calling an empty `std::function` would
    // throw after the image was already saved.
    if (options.add_to_history && options.history) {
        if (auto added = options.history(image); added) {
            outcome.history_added = true;
        } else {
            outcome.notices.push_back(
                notice("图片已保存，但历史保存失败：", "Image saved, but saving history failed: ", added.error()));
        }
    }
    return outcome;
}

Result<QuickSaveOutcome> quick_save_with_saved_rules(const settings::SettingsPlaces& places,
                                                     const image::BgraImage& image,
                                                     const QuickSaveOptions& options) {
    // A failed load is not an error here: the defaults it returns are used for the save.
    return quick_save_image(places, image, load_save_file(places).rules, options);
}

core::BilingualText format_saved_text(const std::filesystem::path& path,
                                      const std::vector<core::BilingualText>& notices) {
    const std::string shown = core::display_text(path.native());
    core::BilingualText text{"已保存：" + shown, "Saved: " + shown};
    for (const auto& item : notices) {
        text.zh += "；" + item.zh;
        text.en += "；" + item.en;
    }
    return text;
}

}  // namespace brivanta::save
