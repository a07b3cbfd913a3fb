/*
 * Carries out the work behind a save panel. The image is encoded in the background as soon as the
 * panel exists and after each restart of the estimate, and a save writes those ready bytes instead
 * of encoding again. submit either starts the save or records a name clash, which replace_existing
 * or keep_both then settles. Background jobs work on captured values and return a second function
 * that updates the panel if it still exists. The host receives one final outcome, empty when the
 * panel is closed without saving.
 */
#include "save/save_panel_work.hpp"

#include <sys/stat.h>

#include <span>
#include <utility>

#include "core/display_text.hpp"
#include "core/file_io/atomic_write.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/file_output.hpp"
#include "save/file_name.hpp"
#include "save/save_thumbnail.hpp"

namespace brivanta::save {
namespace {

constexpr int kLastKeepBothNumber = 10000;

// Whether anything is at `path`, whatever it is (a dangling link too).
bool path_exists(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the link itself instead of following it. A failure for whatever reason counts
    // as nothing there.
    return ::lstat(path.c_str(), &info) == 0;
}

core::BilingualText prefixed(const char* zh, const char* en, const core::BilingualText& detail) {
    return {zh + detail.zh, en + detail.en};
}

const core::BilingualText kKeepOriginal{"请使用新的文件名，保留原始图片", "Use a new file name to keep the original image"};

// Holds all that a background save needs, so the job can run on after the panel is gone. `bytes`
// shares the encoded data with the panel instead of copying it.
struct SaveJob {
    settings::SettingsPlaces places;
    std::filesystem::path folder;
    std::filesystem::path target;
    SharedBytes bytes;
    bool replace = false;
    std::optional<RememberedRules> remembered;
};

// The background save: folder, file, then save.json (whose failure only warns).
core::Result<SaveOutcome> run_save_job(const SaveJob& job) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(job.folder, error);
    if (error) {
        const std::string shown = core::display_text(job.folder.native());
        return core::Error::from_errno(error.value(), {"创建保存目录 " + shown, "Creating the save folder " + shown});
    }
    // save.json is touched only after this write succeeds, so a failed save adds no recent folder.
    BRIVANTA_TRY_VOID(core::write_file_atomically(
        std::span(*job.bytes), job.target,
        {.replace = job.replace ? core::ReplaceExisting::Allow : core::ReplaceExisting::Forbid}));
    SaveOutcome outcome{job.target, std::nullopt};
    // The image is already on disk at this point, so a failure becomes a warning within a
    // successful outcome.
    if (auto recorded = record_recent_folder(job.places, job.folder, job.remembered); !recorded) {
        outcome.warning = prefixed("图片已保存，但默认设置/最近目录未更新：",
                                   "Image saved, but the defaults/recent folders weren't updated: ",
                                   recorded.error().message());
    }
    return outcome;
}

}  // namespace

core::Result<std::filesystem::path> keep_both_path(const std::filesystem::path& target) {
    const std::string stem = core::display_text(target.stem().native());
    std::string extension = core::display_text(target.extension().native());
    if (stem.empty()) return core::Error::bad_input({"文件名无效", "Invalid file name"});
    // The extension includes its dot, so a length of 1 is a lone dot. Below, the dot is taken off
    // and put back after the number.
    if (extension.size() <= 1) return core::Error::bad_input({"文件扩展名无效", "Invalid file extension"});
    extension.erase(0, 1);
    // Counting starts at 2, the existing file being the first: "photo.png" gives "photo (2).png",
    // then "photo (3).png" if that is taken.
    for (int n = 2; n <= kLastKeepBothNumber; ++n) {
        auto candidate = target.parent_path() / (stem + " (" + std::to_string(n) + ")." + extension);
        if (!path_exists(candidate)) return candidate;
    }
    return core::Error::bad_input({"同名文件太多，请更改文件名", "Too many files with this name; change the file name"});
}

std::shared_ptr<SavePanelWork> SavePanelWork::create(Setup setup) {
    auto work = std::shared_ptr<SavePanelWork>(new SavePanelWork(std::move(setup)));
    // Started here and not in the constructor, because weak_from_this gives an empty pointer until
    // a shared_ptr owns the object.
    work->restart_estimate();
    work->start_thumbnail();
    return work;
}

// rules_ copies from the member, since the parameter has been moved from; setup_ must therefore be
// declared before rules_.
SavePanelWork::SavePanelWork(Setup setup) : setup_(std::move(setup)), rules_(setup_.rules) {}

void SavePanelWork::set_status(core::BilingualText text) {
    status_ = std::move(text);
    if (setup_.redraw) setup_.redraw();
}

// Makes the current bytes and any pending clash void, then encodes again. While a run is in
// progress none is added: its callback sees the newer generation and starts over. Three changes
// during one run thus cost one further encode, for the last choice.
void SavePanelWork::restart_estimate() {
    ++estimate_generation_;
    estimate_pending_ = true;
    encoded_bytes_.reset();
    pending_overwrite_.reset();
    status_ = {};
    if (!encode_running_) start_estimate();
}

void SavePanelWork::start_estimate() {
    encode_running_ = true;
    const std::uint64_t generation = estimate_generation_;
    // Copied so that later changes to the rules don't reach a run in progress. The weak pointer
    // keeps the job from prolonging the panel's life.
    const auto encoding = rules_.encoding;
    std::weak_ptr<SavePanelWork> weak = weak_from_this();
    setup_.background([image = setup_.image, encoding, generation, weak]() -> std::function<void()> {
        auto encoded = image::encode_image_by_format(*image, encoding, core::CancelToken{});
        std::optional<core::BilingualText> failure;
        SharedBytes bytes;
        if (encoded) bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*encoded));
        else failure = encoded.error().message();
        return [weak, generation, bytes = std::move(bytes), failure = std::move(failure)] {
            const auto self = weak.lock();
            if (!self) return;  // the panel is gone: the result goes with it
            self->encode_running_ = false;
            if (generation != self->estimate_generation_) {
                // The choice changed meanwhile: one more run, for the current choice.
                self->start_estimate();
                return;
            }
            self->estimate_pending_ = false;
            if (bytes) {
                self->encoded_bytes_ = bytes;
                if (self->setup_.redraw) self->setup_.redraw();
            } else {
                self->set_status(prefixed("编码失败：", "Encoding failed: ", *failure));
            }
        };
    });
}

// Needs no generation number, because the thumbnail depends on the image alone and not on the
// chosen encoding.
void SavePanelWork::start_thumbnail() {
    std::weak_ptr<SavePanelWork> weak = weak_from_this();
    setup_.background([image = setup_.image, weak]() -> std::function<void()> {
        auto thumbnail = make_save_thumbnail(*image);
        return [weak, thumbnail = std::move(thumbnail)]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            self->thumbnail_ = std::move(thumbnail);
            if (self->setup_.redraw) self->setup_.redraw();
        };
    });
}

void SavePanelWork::submit(const PanelFields& fields) {
    // A repeated submit during a save, or one while text is still being composed, is dropped
    // without a message.
    if (saving_ || fields.composing) return;
    if (estimate_pending_ || !encoded_bytes_) {
        set_status({"图片正在编码，请稍候再保存。", "The image is still encoding; please wait before saving."});
        return;
    }
    // The fields go into rules_ before the check and stay there when it fails. The file takes its
    // name from fields.file_name; the template is checked and can be remembered, but isn't
    // rendered into this name.
    rules_.directory = fields.folder;
    rules_.filename_template = fields.name_template;
    rules_.date_format = fields.date_format;
    if (auto valid = validate_save_rules(rules_); !valid) return set_status(valid.error().message());
    auto name = finish_output_file_name(fields.file_name, rules_.encoding.format);
    if (!name) return set_status(name.error().message());
    const auto target = rules_.directory / *name;
    // Letter case is ignored, because on a case-insensitive file system "Photo.png" and
    // "photo.png" are the same file.
    if (setup_.source_path && image::paths_equal_ignoring_case(*setup_.source_path, target)) {
        return set_status(kKeepOriginal);
    }
    if (path_exists(target)) {
        // Nothing is written yet; the clash waits for replace_existing or keep_both, or for a
        // restart of the estimate to clear it.
        pending_overwrite_ = target;
        return set_status({"已有同名文件，请选择覆盖或保留两个文件。",
                           "A file with this name exists; choose to replace it or keep both."});
    }
    // Replacement stays forbidden, so a file that appears after the check above makes the write
    // fail instead of being overwritten.
    start_save(target, false);
}

void SavePanelWork::replace_existing() {
    if (pending_overwrite_) start_save(*pending_overwrite_, true);
}

void SavePanelWork::keep_both() {
    if (!pending_overwrite_) return;
    auto candidate = keep_both_path(*pending_overwrite_);
    // The clash stays pending after this failure, so replacing is still possible.
    if (!candidate) return set_status(candidate.error().message());
    start_save(*candidate, false);
}

// `target` is taken by value because replace_existing passes the content of pending_overwrite_,
// which is reset below.
void SavePanelWork::start_save(std::filesystem::path target, bool replace) {
    if (!encoded_bytes_ || saving_) return;
    // Tested again because replace_existing and keep_both come here without passing through
    // submit.
    if (setup_.source_path && image::paths_equal_ignoring_case(*setup_.source_path, target)) {
        return set_status(kKeepOriginal);
    }
    saving_ = true;
    pending_overwrite_.reset();
    SaveJob job{setup_.places, rules_.directory, target, encoded_bytes_, replace, std::nullopt};
    // Without remember_ the job carries no rules, and only the folder is there to be recorded.
    if (remember_) job.remembered = RememberedRules{rules_, setup_.baseline};
    set_status({"正在保存…", "Saving…"});
    std::weak_ptr<SavePanelWork> weak = weak_from_this();
    // The job owns its data, so closing the panel doesn't stop the write; only the report is lost.
    setup_.background([job = std::move(job), weak]() -> std::function<void()> {
        auto outcome = run_save_job(job);
        return [weak, outcome = std::move(outcome)]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            // Cleared before the outcome is examined, so the user can submit again after a failure
            // with the same encoded bytes.
            self->saving_ = false;
            if (!outcome) return self->set_status(prefixed("保存失败：", "Save failed: ", outcome.error().message()));
            self->finish(std::move(*outcome));
        };
    });
}

void SavePanelWork::finish(std::optional<SaveOutcome> outcome) {
    // The host hears once: a second finish finds no callback.
    auto callback = std::exchange(setup_.on_finish, nullptr);
    if (!callback) return;
    // The posted function owns the callback and the outcome and uses nothing of this object, which
    // may be gone by the time it runs.
    setup_.post([callback = std::move(callback), outcome = std::move(outcome)]() mutable { callback(std::move(outcome)); });
}

// Does not test saving_: a write already under way goes on, and its later finish finds no callback
// to tell.
void SavePanelWork::cancel() { finish(std::nullopt); }

// Refuses while a save runs, so that its result can still reach the host. Otherwise the host is
// told of an empty outcome, and true lets the window close.
bool SavePanelWork::request_close() {
    if (saving_) return false;
    finish(std::nullopt);
    return true;
}

}  // namespace brivanta::save
