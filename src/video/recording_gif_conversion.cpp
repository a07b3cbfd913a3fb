/*
 * Runs one GIF export on a worker thread and lets its owner watch, cancel and collect it. The
 * owner and the worker meet only in a shared block: the cancel flag and the progress are atomics,
 * the outcome is guarded by a mutex. The worker exports into a staging file, publishes it or
 * discards it, and stores the outcome as its last step. The owner polls for that outcome, and
 * destroying the owner's object cancels the export and waits for the worker.
 */
#include "video/recording_gif_conversion.hpp"

#include <cmath>
#include <mutex>
#include <system_error>

#include "video/gif_export.hpp"
#include "video/gif_export_options.hpp"
#include "video/gif_staging_file.hpp"

namespace brivanta::video {

// Held by shared pointer from both the owning object and the thread's closure, so it lives as long
// as either needs it.
struct RecordingGifConversion::Shared {
    std::atomic<bool> cancelled{false};
    std::atomic<float> progress{0.0f};
    std::mutex mutex;
    std::optional<core::Result<std::filesystem::path>> outcome;
};

namespace {

core::Result<std::filesystem::path> convert(RecordingGifConversion::Shared& shared, const std::filesystem::path& source,
                                            const std::filesystem::path& output, std::uint32_t fps) {
    // A conversion cancelled before it ran creates nothing.
    if (shared.cancelled.load()) return gif_cancelled_pair();
    BRIVANTA_TRY(GifStagingFile staging, create_gif_staging_file(output));
    const GifExportProgress progress = [&shared](float fraction) {
        // A non-finite fraction leaves the last progress standing; the returned value is what
        // tells the export to go on (true) or to stop (false).
        if (std::isfinite(fraction)) shared.progress.store(fraction);
        return !shared.cancelled.load();
    };
    auto exported = run_gif_export(source, staging, fps, progress, std::nullopt);
    if (!exported) {
        // A failed or cancelled export must not leave its partial file beside the output.
        discard_gif_staging_file(std::move(staging));
        return std::unexpected(std::move(exported).error());
    }
    BRIVANTA_TRY_VOID(publish_gif_staging_file(std::move(staging), output));
    return output;
}

}  // namespace

core::Result<std::unique_ptr<RecordingGifConversion>> RecordingGifConversion::start(std::filesystem::path source,
                                                                                    std::filesystem::path output,
                                                                                    std::uint32_t fps) {
    auto shared = std::make_shared<Shared>();
    std::unique_ptr<RecordingGifConversion> conversion(new RecordingGifConversion(shared));
    try {
        conversion->thread_ = core::NamedThread(
            "brivanta-gif-export",
            [shared, source = std::move(source), output = std::move(output), fps](core::CancelToken) -> core::Result<void> {
                auto outcome = convert(*shared, source, output, fps);
                // The lock is taken only after the conversion has finished, so a caller polling
                // for the outcome does not wait for the export.
                std::lock_guard lock(shared->mutex);
                shared->outcome = std::move(outcome);
                return {};
            });
    } catch (const std::system_error& failed) {
        return core::Error::untranslated(core::ErrorKind::unavailable, failed.what());
    }
    return conversion;
}

RecordingGifConversion::~RecordingGifConversion() {
    // The flag has to be set before the join, or destruction would last as long as the whole
    // remaining export.
    cancel();
    thread_.join();
}

void RecordingGifConversion::cancel() { shared_->cancelled.store(true); }
bool RecordingGifConversion::cancelled() const { return shared_->cancelled.load(); }
float RecordingGifConversion::progress() const { return shared_->progress.load(); }

std::optional<core::Result<std::filesystem::path>> RecordingGifConversion::take_outcome() {
    std::lock_guard lock(shared_->mutex);
    auto taken = std::move(shared_->outcome);
    // Moving from an optional leaves it engaged, so the reset is what makes a second call return
    // none.
    shared_->outcome.reset();
    return taken;
}

}  // namespace brivanta::video
