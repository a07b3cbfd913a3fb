/*
 * Keeps the window's records of finished output files and decides when one may be reused,
 * refreshed or deleted. Publishing fills a slot through take_published_file, a later request
 * compares paths and mix and then checks the file on disk, and re-recording empties the slot and
 * discards the file. The last functions match job answers to pending requests by job identity and
 * find a free path for a new GIF. State is passed in by the caller; nothing is held here between
 * calls.
 */
#include "recording_window/recording_output_records.hpp"

#include <ctime>

#include "recording_window/recording_output_path.hpp"

namespace brivanta::recording_window {
namespace {

// Compares text after normalising, without touching the disk: "a/./b" equals "a/b", but a link and
// its target differ. An absent path matches nothing, not even an empty kept path.
bool same_path(const std::optional<std::filesystem::path>& given, const std::filesystem::path& kept) {
    return given && given->lexically_normal().compare(kept.lexically_normal()) == 0;
}

// A check that fails counts as changed, so a file that cannot be verified is not offered for
// reuse.
bool unchanged(const OwnedOutputFile& file) {
    auto result = owned_output_unchanged(file);
    return result && *result;
}

// An empty slot is a success, so callers need not test for one first.
std::optional<core::Error> discard(std::optional<OwnedOutputFile> file) {
    if (!file) return std::nullopt;
    if (auto done = discard_owned_output(*file); !done) return done.error();
    return std::nullopt;
}

}  // namespace

void reset_output_state(RecordingOutputState& state) { state = RecordingOutputState{}; }

core::Result<void> adopt_session_output(RecordingOutputState& state, const std::filesystem::path& published,
                                        RecordingMix mix) {
    // Runs before the new file is taken, so a GIF of the previous session is forgotten even when
    // taking fails.
    reset_output_state(state);
    auto taken = take_published_file(published);
    state.mix = mix;
    if (!taken) return taken.error();
    state.session_output = std::move(*taken);
    return core::ok();
}

core::Result<void> remember_session_gif(RecordingOutputState& state, const std::filesystem::path& source,
                                        const std::filesystem::path& gif) {
    BRIVANTA_TRY(auto taken, take_published_file(gif));
    state.session_gif = SessionGif{source, std::move(taken)};
    return core::ok();
}

core::Result<void> refresh_outputs_after_save(RecordingOutputState& state, const std::optional<OutputFileFacts>& before,
                                              const std::filesystem::path& saved, RecordingMix mix) {
    // The session output goes first; an error there returns before the GIF's facts are read again.
    if (state.session_output) {
        BRIVANTA_TRY(const bool refreshed, refresh_owned_output_after_save(*state.session_output, before, saved));
        if (refreshed) state.mix = mix;
    }
    if (state.session_gif) BRIVANTA_TRY_VOID(refresh_owned_output_after_save(state.session_gif->gif, before, saved));
    return core::ok();
}

std::optional<std::filesystem::path> find_session_gif(const RecordingOutputState& state,
                                                      const std::filesystem::path& source) {
    if (!state.session_gif || !same_path(source, state.session_gif->source)) return std::nullopt;
    if (!unchanged(state.session_gif->gif)) return std::nullopt;
    return state.session_gif->gif.path;
}

std::optional<core::Error> take_session_gif(RecordingOutputState& state) {
    std::optional<OwnedOutputFile> file;
    if (state.session_gif) file = std::move(state.session_gif->gif);
    // Cleared before the deletion is tried: if that fails, the caller gets the error and the
    // record is gone all the same.
    state.session_gif.reset();
    return discard(std::move(file));
}

std::optional<core::Error> take_session_output(RecordingOutputState& state) {
    auto file = std::move(state.session_output);
    // Moving from an optional leaves it engaged with a moved-from value, so the slot has to be
    // reset explicitly.
    state.session_output.reset();
    return discard(std::move(file));
}

core::Result<ClipboardCopyRecord> make_copy_record(const CopyJobResult& job, const std::filesystem::path& copy_path) {
    BRIVANTA_TRY(auto copy, take_published_file(copy_path));
    return ClipboardCopyRecord{job.source, job.finished, job.mix, std::move(copy)};
}

bool copy_record_matches(const ClipboardCopyRecord& record, const std::optional<std::filesystem::path>& source,
                         const std::optional<std::filesystem::path>& finished, RecordingMix mix) {
    // The mix must be equal in both levels: a copy made at 100 and 200 does not serve a request
    // for 100 and 150.
    return same_path(source, record.source) && same_path(finished, record.finished) && mix == record.mix;
}

bool copy_record_reusable(const ClipboardCopyRecord& record, const std::optional<std::filesystem::path>& source,
                          const std::optional<std::filesystem::path>& finished, RecordingMix mix) {
    return copy_record_matches(record, source, finished, mix) && unchanged(record.copy);
}

bool take_matching_output_request(std::optional<PendingOutputRequest>& pending, const OutputJobHandle& job,
                                  const OutputRequestKind& answer) {
    if (!pending || pending->job != job) return false;
    // Comparing the alternatives first also guarantees that the std::get below finds a SaveTo and
    // cannot throw.
    if (pending->kind.index() != answer.index()) return false;
    if (const auto* save = std::get_if<SaveTo>(&pending->kind)) {
        const auto& answered = std::get<SaveTo>(answer);
        // A plain save and a replacing save are one family but must answer as the same kind.
        if (save->target.lexically_normal().compare(answered.target.lexically_normal()) != 0 ||
            save->replaces != answered.replaces)
            return false;
    }
    pending.reset();
    return true;
}

bool take_if_same_job(OutputJobHandle& slot, const OutputJobHandle& ended) {
    // Two empty handles compare equal, so an empty slot is refused before the comparison.
    if (!slot || slot != ended) return false;
    slot.reset();
    return true;
}

core::Result<std::filesystem::path> reserve_recording_output(const std::filesystem::path& data_dir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    BRIVANTA_TRY(auto path, recording_output_path(data_dir, Preset::gif, local));
    if (path.empty() || !path.has_filename())
        return core::Error::bad_input({"新录屏成品目标无效", "Invalid target for the new recording output"});
    std::error_code error;
    // Stricter than the search that produced the path: a status that cannot be read passed there
    // as free, while here anything but a definite not_found is refused.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
        return core::Error::busy({"新录屏成品目标已存在，未覆盖，可重试",
                                  "The new output target exists; it was not overwritten. Retry."});
    return path;
}

}  // namespace brivanta::recording_window
