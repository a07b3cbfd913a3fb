#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "recording/recording_session.hpp"
#include "recording_window/recording_device_lists.hpp"
#include "recording_window/recording_input_check.hpp"
#include "recording_window/recording_keys.hpp"
#include "recording_window/recording_mix_steps.hpp"
#include "recording_window/recording_option_menus.hpp"
#include "recording_window/recording_options.hpp"
#include "recording_window/recording_output_records.hpp"
#include "recording_window/recording_popups.hpp"
#include "recording_window/recording_quality_editor.hpp"
#include "recording_window/recording_quality_popups.hpp"

// The recording control window's state without its window: the options, the mode of the take
// (one typed value), the session it drives and the status line. Everything runs on the UI thread;
// the session's own thread is only polled.
namespace brivanta::recording_window {

using ControlClock = std::chrono::steady_clock;

struct Ready {};
struct Countdown {
    ControlClock::time_point deadline;
};
struct Recording {};
struct Paused {};
// Asked to stop; the session is finishing the file.
struct Stopping {};
struct Finished {
    recording::RecordingOutcome take;
};
using ControlMode = std::variant<Ready, Countdown, Recording, Paused, Stopping, Finished>;

WindowPhase window_phase(const ControlMode& mode);

// 1: four seconds, 2: six seconds, 3: until replaced.
enum class StatusKind : std::uint8_t { brief = 1, notice = 2, lasting = 3 };
struct StatusLine {
    core::BilingualText text;
    StatusKind kind = StatusKind::brief;
    ControlClock::time_point shown;
};

using SessionStarter =
    std::function<core::Result<std::unique_ptr<recording::RecordingSession>>(recording::RecordingRequest)>;

struct RecordingControlSetup {
    core::DesktopRect region;
    std::filesystem::path data_dir;  // recording.json and the recordings folder
    SessionStarter start_session;
    // The name of the next take; the default is the recordings folder's timestamped name.
    std::function<core::Result<std::filesystem::path>(Preset)> output_path;
    // BRIVANTA_EXPERIMENTAL_MEDIA: the mix steps, the device choice, the input check and the
    // advanced quality request.
    bool experimental_media = false;
    // The sound devices and the input check; the defaults ask the sound server.
    DeviceLister list_devices = {};
    InputCheckStarter start_input_check = {};
};

class RecordingControl {
public:
    // Reads recording.json.
    explicit RecordingControl(RecordingControlSetup setup);
    ~RecordingControl();
    RecordingControl(const RecordingControl&) = delete;
    RecordingControl& operator=(const RecordingControl&) = delete;

    const ControlMode& mode() const { return mode_; }
    const RecordingOptions& options() const { return options_; }
    const core::DesktopRect& region() const { return region_; }
    // The finished take's file, while there is one.
    std::optional<std::filesystem::path> take_file() const;

    // Starts (through the countdown when a delay is set), cancels the countdown, or stops.
    void press_record(ControlClock::time_point now);
    void toggle_pause();
    // The countdown's end and the session's end; true when the mode changed.
    bool tick(ControlClock::time_point now);
    // Discards the finished take and returns to Ready: its file and a GIF made of it are deleted
    // unless they changed since they were written.
    void rerecord();
    // The GIF already made of this take while it is unchanged, or none.
    std::optional<std::filesystem::path> take_gif() const;
    // A GIF of this take was written.
    void remember_take_gif(const std::filesystem::path& gif);
    const RecordingOutputState& outputs() const { return outputs_; }
    // True when the window may close now; while a take is being recorded the session is asked to
    // stop and the window closes once the file is written (`should_close`).
    bool request_close();
    bool should_close() const { return close_now_; }

    // Option changes, each written to recording.json (a failure shows in the status line).
    void toggle_system_audio();
    void toggle_microphone();
    // One step of the next recording's mix, only for a ticked source, while Ready, not closing,
    // with an MP4 preset and experimental media on; true when a level changed (and was saved).
    bool step_mix_gain(MixSource source, MixStep step);
    // Ready, not closing, an MP4 preset, experimental media and no start waiting on the input
    // check: the mix steps act.
    bool mix_editable() const;

    // The sound devices of the two directions; loaded when the sound popup or a device menu
    // opens (experiments on, an MP4 preset) and by the menus' refresh.
    const RecordingDeviceLists& device_lists() const { return device_lists_; }
    void load_devices();
    // A device menu's choice (none: the system default), only while Ready with an MP4 preset: a
    // changed one stops the input check and is saved; either way the sound popup shows again.
    void choose_device(DeviceDirection direction, std::optional<std::string> id);
    // The input check of the ticked sources with the chosen devices: started, stopped, or its
    // results cleared once it has ended.
    const RecordingInputCheck& input_check() const { return input_check_; }
    void toggle_input_check();
    // Ready, not closing, an MP4 preset and experiments on: the input check may be started.
    bool input_check_idle() const;
    bool experimental_media() const { return experimental_media_; }

    // The open popup (at most one). Opening one closes the other; asking for the open one closes it.
    const std::optional<RecordingPopup>& popup() const { return popup_; }
    void toggle_popup(RecordingPopup popup);
    void close_popup() { popup_.reset(); }
    void open_popup(RecordingPopup popup) { popup_ = popup; }
    // A row of an option menu: applies it where the phase allows, saves the options when they
    // changed and closes the menu where it closes. Choosing a preset drops a chosen quality
    // candidate; the encoder policy is kept for the next start only.
    void choose_option(const OptionChoice& choice);
    // 7: the current settings. Never stored in recording.json.
    std::uint8_t quality_candidate() const { return quality_candidate_; }
    // Only while Ready, with experiments and an MP4 preset.
    void choose_quality_candidate(std::uint8_t candidate);
    recording::EncoderPolicy encoder_policy() const { return encoder_policy_; }
    RecordingQualityEditor& quality_editor() { return quality_editor_; }
    const RecordingQualityEditor& quality_editor() const { return quality_editor_; }
    // Ready, experiments on and an MP4 preset: the advanced quality draft may be edited.
    bool quality_editable() const;
    // The advanced popup's switch, a request's mode chip and its reset; each drops the editor's
    // validation text. A mode changes only while the switch is on and the draft editable.
    void toggle_advanced_quality();
    void set_quality_mode(const QualityModeChoice& choice);
    void reset_quality_draft();

    std::string timer_text(ControlClock::time_point now) const;
    std::uint32_t countdown_number(ControlClock::time_point now) const;
    std::optional<StatusLine> status(ControlClock::time_point now) const;
    void show_status(core::BilingualText text, StatusKind kind, ControlClock::time_point now);
    // The pointer rests on the status line's bubble: a warning stays at least 1.5 s from now, so
    // it is not taken away while being read.
    void hold_status(ControlClock::time_point now);
    // The user clicked the status line's bubble away.
    void dismiss_status() { status_.reset(); }
    // The encoding report of the last session whose writer was finished, kept after a failed or
    // discarded take until the next one ends.
    const std::optional<recording::RecordingReport>& encoding_report() const { return encoding_report_; }
    // The frames the running session has captured (0 without one).
    std::uint64_t frames_captured() const;
    // When the session of the current take was asked for (the start of its first frame's road).
    std::optional<ControlClock::time_point> session_started() const { return session_started_; }

private:
    void start(ControlClock::time_point now);
    void save_options(ControlClock::time_point now);

    core::DesktopRect region_;
    std::filesystem::path data_dir_;
    SessionStarter start_session_;
    std::function<core::Result<std::filesystem::path>(Preset)> output_path_;
    RecordingOptions options_;
    ControlMode mode_ = Ready{};
    std::unique_ptr<recording::RecordingSession> session_;
    std::optional<recording::RecordingReport> encoding_report_;
    DeviceLister list_devices_;
    InputCheckStarter start_input_check_;
    RecordingDeviceLists device_lists_;
    RecordingInputCheck input_check_;
    std::optional<ControlClock::time_point> session_started_;
    std::optional<StatusLine> status_;
    RecordingOutputState outputs_;
    bool experimental_media_ = false;
    std::optional<RecordingPopup> popup_;
    std::uint8_t quality_candidate_ = kCurrentSettingsCandidate;
    recording::EncoderPolicy encoder_policy_ = recording::EncoderPolicy::automatic;
    RecordingQualityEditor quality_editor_;
    bool closing_ = false;
    bool close_now_ = false;
};

}  // namespace brivanta::recording_window
