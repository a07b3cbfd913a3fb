#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "capture_view/translation/local_image_job.hpp"
#include "core/cancel_token.hpp"
#include "translate/block_translation.hpp"

// The view's image translations: the one job that runs (a picture sent to the picture service,
// or the recognised blocks translated one request each), the recognition started on behalf of a
// translation, and the translations kept for a second run over the same text.
namespace brivanta::capture_view {

class ImageTranslationState {
public:
    // Empty until the window lends one: then no picture is sent and no block translated.
    const BackgroundRunner& background() const { return background_; }
    void lend_background(BackgroundRunner background) { background_ = std::move(background); }
    // A fresh id for a job; ids are never reused within the view.
    std::uint64_t next_job_id() { return ++job_counter_; }

    bool running() const { return picture_cancel_.has_value() || local_job_.has_value(); }

    // The picture job: current from its start until its result, its cancel or a newer one.
    void start_picture(std::uint64_t id, core::CancelSource cancel) {
        picture_job_id_ = id;
        picture_cancel_ = std::move(cancel);
    }
    bool picture_is_current(std::uint64_t id) const { return picture_cancel_ && picture_job_id_ == id; }
    void end_picture() { picture_cancel_.reset(); }
    // False when no picture job is current.
    bool cancel_picture() {
        if (!picture_cancel_) return false;
        picture_cancel_->cancel_and_drop();
        picture_cancel_.reset();
        return true;
    }

    // The block job: current from its start until it is taken to be laid out or cancelled.
    const std::optional<LocalImageJob>& local_job() const { return local_job_; }
    // The current block job when it is the one with `id`.
    LocalImageJob* local_job(std::uint64_t id) { return local_job_ && local_job_->id == id ? &*local_job_ : nullptr; }
    void start_local(LocalImageJob job) { local_job_ = std::move(job); }
    std::optional<LocalImageJob> take_local_job() { return std::exchange(local_job_, std::nullopt); }
    // False when no block job is current.
    bool cancel_local() {
        if (!local_job_) return false;
        local_job_->cancel.cancel_and_drop();
        local_job_.reset();
        return true;
    }

    // A translation asked for before the text was recognised runs once the recognition ends.
    bool translates_after_recognition() const { return translate_after_recognition_; }
    void set_translate_after_recognition(bool waiting) { translate_after_recognition_ = waiting; }
    bool take_translate_after_recognition() { return std::exchange(translate_after_recognition_, false); }

    // Whether the last block job laid out every block; the quick action reads and clears it.
    void set_last_local_complete(bool complete) { last_local_translation_complete_ = complete; }
    bool last_local_complete() const { return last_local_translation_complete_; }
    bool take_last_local_complete() { return std::exchange(last_local_translation_complete_, false); }

    // The translations kept for a second run over the same text.
    translate::TranslationCache& cache() { return cache_; }

private:
    BackgroundRunner background_;
    std::uint64_t job_counter_ = 0;
    std::uint64_t picture_job_id_ = 0;
    // Present exactly while a picture job is current.
    std::optional<core::CancelSource> picture_cancel_;
    // Present exactly while a block job is current.
    std::optional<LocalImageJob> local_job_;
    bool translate_after_recognition_ = false;
    bool last_local_translation_complete_ = false;
    translate::TranslationCache cache_;
};

}  // namespace brivanta::capture_view
