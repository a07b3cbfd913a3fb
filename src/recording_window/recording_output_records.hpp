#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "core/error.hpp"
#include "recording_window/owned_output_file.hpp"
#include "recording_window/recording_options.hpp"

// What the window has already made from a finished take (the published recording with its mix, a
// GIF of it, a clipboard copy), so that a second request reuses a result that is still valid.
// Every check goes through the facts kept with the file.
namespace brivanta::recording_window {

struct SessionGif {
    std::filesystem::path source;  // the recording it was made from
    OwnedOutputFile gif;
};

struct RecordingOutputState {
    std::optional<OwnedOutputFile> session_output;
    std::optional<SessionGif> session_gif;
    RecordingMix mix;  // the mix the session output was written with
};

// Forgets everything (nothing is deleted on disk); the mix goes back to 100 and 200.
void reset_output_state(RecordingOutputState& state);
// A session was published: the state starts over with this file and mix. The mix is kept even
// when the file cannot be taken; the error is the caller's to show.
core::Result<void> adopt_session_output(RecordingOutputState& state, const std::filesystem::path& published,
                                        RecordingMix mix);
// A GIF of this session was published; on failure the previous record stays.
core::Result<void> remember_session_gif(RecordingOutputState& state, const std::filesystem::path& source,
                                        const std::filesystem::path& gif);
// After a save of the take wrote `saved`: a session output or GIF it replaced (unchanged before)
// has its facts read again; when the session output was, its mix becomes the save's.
core::Result<void> refresh_outputs_after_save(RecordingOutputState& state, const std::optional<OutputFileFacts>& before,
                                              const std::filesystem::path& saved, RecordingMix mix);
// The GIF already made from `source`, while it is unchanged.
std::optional<std::filesystem::path> find_session_gif(const RecordingOutputState& state,
                                                      const std::filesystem::path& source);
// Re-record: the slot empties and its file is deleted when unchanged.
std::optional<core::Error> take_session_gif(RecordingOutputState& state);
std::optional<core::Error> take_session_output(RecordingOutputState& state);

struct CopyJobResult {
    std::filesystem::path source;    // the session's recording source
    std::filesystem::path finished;  // the finished recording the copy was made from
    RecordingMix mix;
};

struct ClipboardCopyRecord {
    std::filesystem::path source;
    std::filesystem::path finished;
    RecordingMix mix;
    OwnedOutputFile copy;
};

core::Result<ClipboardCopyRecord> make_copy_record(const CopyJobResult& job, const std::filesystem::path& copy_path);
bool copy_record_matches(const ClipboardCopyRecord& record, const std::optional<std::filesystem::path>& source,
                         const std::optional<std::filesystem::path>& finished, RecordingMix mix);
// Matches and its file is unchanged: the copy goes on the clipboard again without a new job.
bool copy_record_reusable(const ClipboardCopyRecord& record, const std::optional<std::filesystem::path>& source,
                          const std::optional<std::filesystem::path>& finished, RecordingMix mix);

// The after-recording jobs, told apart by identity.
struct OutputJob {};
using OutputJobHandle = std::shared_ptr<const OutputJob>;

struct SaveTo {
    std::filesystem::path target;
    // Replacing a file: the identity and facts recorded of it when the user chose it.
    std::optional<OutputFileFacts> replaces;
    friend bool operator==(const SaveTo&, const SaveTo&) = default;
};
struct ClipboardCopy {
    friend bool operator==(const ClipboardCopy&, const ClipboardCopy&) = default;
};
struct VolumeWriteBack {
    friend bool operator==(const VolumeWriteBack&, const VolumeWriteBack&) = default;
};
using OutputRequestKind = std::variant<SaveTo, ClipboardCopy, VolumeWriteBack>;

struct PendingOutputRequest {
    OutputJobHandle job;
    OutputRequestKind kind;
};

// A job's answer arrived: true (and the request is cleared) only when it answers the pending
// request itself, its job, its kind and, for a save, its target; an answer for an earlier request
// leaves the current one pending.
bool take_matching_output_request(std::optional<PendingOutputRequest>& pending, const OutputJobHandle& job,
                                  const OutputRequestKind& answer);
// The GIF slot empties only for the job it holds.
bool take_if_same_job(OutputJobHandle& slot, const OutputJobHandle& ended);

// A new GIF's path in the recordings folder that nothing occupies yet.
core::Result<std::filesystem::path> reserve_recording_output(const std::filesystem::path& data_dir);

}  // namespace brivanta::recording_window
