/*
 * Drives a take through the modes held in mode_: Ready, Countdown, Recording, Paused, Stopping and
 * Finished. User actions change the mode or ask the session for something, while tick() has to be
 * called regularly to end the countdown, continue a start that waited for the input check, and
 * collect the session's notices and outcome. session_ is set before the mode becomes Recording and
 * is dropped only when tick() has its outcome, so Recording and Paused may use it without a null
 * test. A failed start or take returns to Ready with a status line giving the reason.
 */
#include "recording_window/recording_control.hpp"

#include <ctime>

#include "recording_window/recording_output_path.hpp"
#include "recording_window/recording_timer_text.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

// Joins several lambdas into one visitor for std::visit by inheriting their call operators. There
// is no deduction guide, so it relies on C++20 deducing the template arguments of an aggregate.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

core::BilingualText prefixed(const core::BilingualText& prefix, const core::Error& error) {
    return {prefix.zh + error.message().zh, prefix.en + error.message().en};
}

// The maximum duration stands for a line that does not expire; status() tests for it before
// comparing ages.
std::chrono::nanoseconds status_life(StatusKind kind) {
    switch (kind) {
        case StatusKind::brief: return std::chrono::seconds(4);
        case StatusKind::notice: return std::chrono::seconds(6);
        case StatusKind::lasting: break;
    }
    return std::chrono::nanoseconds::max();
}

core::Result<std::filesystem::path> timestamped_path(const std::filesystem::path& data_dir, Preset preset) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return recording_output_path(data_dir, preset, local);
}

}  // namespace

// The generic lambda takes whatever the exact overloads do not: Recording, Paused and Stopping. A
// mode added to the variant would also count as recording here unless it gets its own lambda.
WindowPhase window_phase(const ControlMode& mode) {
    return std::visit(Overloaded{[](const Ready&) { return WindowPhase::ready; },
                                 [](const Countdown&) { return WindowPhase::countdown; },
                                 [](const Finished&) { return WindowPhase::finished; },
                                 [](const auto&) { return WindowPhase::recording; }},
                      mode);
}

// Members are initialized in the order the class declares them, and options_ is loaded from
// data_dir_, so data_dir_ must stay declared before it. An empty callback gets its default in the
// body, except start_session_, which the caller has to supply.
RecordingControl::RecordingControl(RecordingControlSetup setup)
    : region_(setup.region),
      data_dir_(std::move(setup.data_dir)),
      start_session_(std::move(setup.start_session)),
      output_path_(std::move(setup.output_path)),
      options_(load_recording_options(data_dir_)),
      list_devices_(std::move(setup.list_devices)),
      start_input_check_(std::move(setup.start_input_check)),
      experimental_media_(setup.experimental_media) {
    // The lambda keeps its own copy of the directory, so it does not depend on this object's
    // address.
    if (!output_path_) output_path_ = [dir = data_dir_](Preset preset) { return timestamped_path(dir, preset); };
    if (!list_devices_) list_devices_ = list_recording_devices;
    if (!start_input_check_) start_input_check_ = system_input_check_starter();
}

RecordingControl::~RecordingControl() = default;

// Only Finished carries a file; rerecord() and the GIF methods use this as their test for a
// finished take.
std::optional<std::filesystem::path> RecordingControl::take_file() const {
    if (const auto* finished = std::get_if<Finished>(&mode_)) return finished->take.output;
    return std::nullopt;
}

// One button for several actions: in Ready it starts or counts down, in Countdown it cancels, and
// in Recording or Paused it asks the session to stop. In Stopping and Finished it only closes the
// popup.
void RecordingControl::press_record(ControlClock::time_point now) {
    if (std::holds_alternative<Ready>(mode_)) {
        // The input check holds the sound devices: the start waits until it has let them go,
        // and a second press cancels the wait.
        if (input_check_.start_waits()) {
            input_check_.cancel_start_wait();
            show_status({"已取消开始录制", "Recording start canceled"}, StatusKind::brief, now);
            return;
        }
        // The mode stays Ready during this wait. tick() notices the release and calls this method
        // again, which then goes on to the countdown or the start.
        if (input_check_.present() && !input_check_.finished()) {
            input_check_.stop_then_start();
            popup_.reset();
            show_status({"正在停止输入检测，随后开始录制；再次按开始可取消",
                         "Stopping input check before recording; press Record again to cancel"},
                        StatusKind::brief, now);
            return;
        }
        // Reached with no check or a finished one, whose results are cleared before the take
        // begins.
        input_check_.drop();
    }
    popup_.reset();
    if (std::holds_alternative<Ready>(mode_)) {
        // With a delay of 3, a press at 10 s sets the deadline to 13 s, and the first tick() at or
        // after that starts the take.
        if (options_.delay == 0)
            start(now);
        else
            mode_ = Countdown{now + std::chrono::seconds(options_.delay)};
    } else if (std::holds_alternative<Countdown>(mode_)) {
        mode_ = Ready{};
    } else if (std::holds_alternative<Recording>(mode_) || std::holds_alternative<Paused>(mode_)) {
        // This only asks for the end; the take becomes Finished when tick() receives the outcome.
        session_->request_stop();
        mode_ = Stopping{};
    }
}

// Does nothing outside Recording and Paused, so it cannot reach a missing session.
void RecordingControl::toggle_pause() {
    if (std::holds_alternative<Recording>(mode_)) {
        session_->set_paused(true);
        mode_ = Paused{};
    } else if (std::holds_alternative<Paused>(mode_)) {
        session_->set_paused(false);
        mode_ = Recording{};
    }
}

// Everything that can refuse the take is settled before the session starts. Each refusal sets
// Ready explicitly, because the call may come from a Countdown whose deadline has passed: left in
// that mode, the next tick() would try again at once.
void RecordingControl::start(ControlClock::time_point now) {
    // A draft that cannot be used refuses the start, with the advanced popup open on its reason.
    std::optional<QualityDraftRequest> quality;
    if (quality_editor_.active(quality_editable())) {
        auto built = build_quality_request_from_draft(quality_editor_.draft(), region_, options_, quality_candidate_,
                                                      experimental_media_);
        if (!built) {
            mode_ = Ready{};
            quality_editor_.set_validation(std::string(settings::pick_ui_text_pair(built.error().message())));
            popup_ = RecordingPopup::advanced_quality;
            show_status(prefixed({"无法开始录屏：", "Cannot start recording: "}, built.error()), StatusKind::lasting, now);
            return;
        }
        quality = std::move(*built);
    }
    // The engine records MP4 only; a stored GIF preset records its take as a compact MP4, which
    // the finished take's GIF action converts.
    const Preset preset = options_.preset == Preset::gif ? Preset::compact_mp4 : options_.preset;
    // Asked with the mapped preset, so a take made under the GIF preset gets the path for a
    // compact MP4.
    auto output = output_path_(preset);
    if (!output) {
        mode_ = Ready{};
        show_status(prefixed({"无法开始录屏：", "Cannot start recording: "}, output.error()), StatusKind::lasting, now);
        return;
    }
    recording::RecordingRequest request;
    request.region = region_;
    request.fps = options_.fps;
    request.system_audio = options_.system_audio;
    request.microphone = options_.microphone;
    request.levels = {options_.initial_mix.system, options_.initial_mix.microphone};
    // Pinned devices only with experiments, where they can be chosen.
    if (experimental_media_) {
        request.system_output = options_.system_output;
        request.microphone_input = options_.microphone_input;
    }
    request.compact = preset == Preset::compact_mp4;
    request.policy = encoder_policy_;
    // A candidate or an advanced request only with experiments, where they can be chosen.
    if (experimental_media_ && options_.preset != Preset::gif && quality_candidate_ != kCurrentSettingsCandidate)
        request.profile = quality_candidate_profile(quality_candidate_, options_.preset);
    if (quality) {
        request.quality = std::move(quality->prepared);
        if (quality->resize) request.resize = core::Size<std::uint32_t>{quality->resize->target_width, quality->resize->target_height};
    }
    request.destination = std::move(*output);
    session_started_ = now;
    auto session = start_session_(std::move(request));
    if (!session) {
        mode_ = Ready{};
        show_status(prefixed({"无法开始录屏：", "Cannot start recording: "}, session.error()), StatusKind::lasting, now);
        return;
    }
    // The session has to be in place before the mode says Recording, since stop and pause then use
    // it directly.
    session_ = std::move(*session);
    mode_ = Recording{};
    popup_.reset();
}

// Returns true when device lists arrived, a waiting start went ahead, the countdown ended or the
// take's outcome came in. Without a session the rest is skipped.
bool RecordingControl::tick(ControlClock::time_point now) {
    const bool lists_arrived = device_lists_.take_loaded();
    // Goes through press_record() rather than start(), so a chosen delay still counts after the
    // check has released the devices.
    if (input_check_.collect_release()) {
        press_record(now);
        return true;
    }
    if (const auto* countdown = std::get_if<Countdown>(&mode_); countdown && now >= countdown->deadline) {
        start(now);
        return true;
    }
    if (!session_) return lists_arrived;
    // There is a single status line, so notices that arrive together are joined: "a" and "b"
    // become "a; b". They are read before the outcome, while the session still exists; a failure
    // found in the same tick replaces them.
    if (auto notices = session_->notices(); !notices.empty()) {
        core::BilingualText joined;
        for (const auto& notice : notices) {
            joined.zh += (joined.zh.empty() ? "" : "；") + notice.zh;
            joined.en += (joined.en.empty() ? "" : "; ") + notice.en;
        }
        show_status(std::move(joined), StatusKind::notice, now);
    }
    auto outcome = session_->outcome();
    if (!outcome) return lists_arrived;
    // The report must be taken before the session is dropped. When there is none, the one from an
    // earlier take stays.
    if (auto report = session_->report()) encoding_report_ = std::move(report);
    session_.reset();
    // The outer optional says whether the session is done, the result inside it whether it
    // succeeded; hence one star for the test and two for the take.
    if (!*outcome) {
        mode_ = Ready{};
        show_status(prefixed({"录屏失败：", "Recording failed: "}, outcome->error()), StatusKind::lasting, now);
    } else {
        mode_ = Finished{std::move(**outcome)};
        // A failure here only shows a notice; the take stays Finished with its file.
        if (auto adopted = adopt_session_output(outputs_, std::get<Finished>(mode_).take.output, options_.initial_mix);
            !adopted)
            show_status(adopted.error().message(), StatusKind::notice, now);
    }
    // Applies to success and failure alike, so a window waiting to close does not stay open
    // because the recording failed.
    if (closing_) close_now_ = true;
    return true;
}

void RecordingControl::rerecord() {
    if (!take_file()) return;
    // Both calls run, GIF first, before the loop looks at either result, so a failure of the first
    // does not skip the second. If both fail, the second message is the one left showing. The
    // output state is reset only afterwards, since both calls need it.
    for (auto failed : {take_session_gif(outputs_), take_session_output(outputs_)})
        if (failed) show_status(failed->message(), StatusKind::notice, ControlClock::now());
    reset_output_state(outputs_);
    mode_ = Ready{};
}

std::optional<std::filesystem::path> RecordingControl::take_gif() const {
    const auto file = take_file();
    return file ? find_session_gif(outputs_, *file) : std::nullopt;
}

void RecordingControl::remember_take_gif(const std::filesystem::path& gif) {
    const auto file = take_file();
    if (!file) return;
    if (auto remembered = remember_session_gif(outputs_, *file, gif); !remembered)
        show_status(remembered.error().message(), StatusKind::notice, ControlClock::now());
}

// Returns true when the window may close now. A running take is asked to stop and falls into the
// Stopping branch, which returns false and leaves it to tick() to set close_now_ once the outcome
// is in.
bool RecordingControl::request_close() {
    // Cancelled before the check is stopped; otherwise its release could make tick() begin a
    // recording while the window is closing.
    input_check_.cancel_start_wait();
    input_check_.stop();
    if (std::holds_alternative<Recording>(mode_) || std::holds_alternative<Paused>(mode_)) {
        session_->request_stop();
        mode_ = Stopping{};
    }
    if (std::holds_alternative<Stopping>(mode_)) {
        closing_ = true;
        show_status({"正在完成编码，完成后自动关闭…", "Finishing encoding; closes automatically when done…"},
                    StatusKind::brief, ControlClock::now());
        return false;
    }
    close_now_ = true;
    return true;
}

// Normalizes first, so the options in memory and those written are the same. If writing fails, the
// new options still apply in this window.
void RecordingControl::save_options(ControlClock::time_point now) {
    options_ = normalize_recording_options(options_);
    if (auto saved = save_recording_options(data_dir_, options_); !saved)
        show_status(prefixed({"无法保存录屏设置：", "Cannot save recording settings: "}, saved.error()), StatusKind::lasting,
                    now);
}

// A GIF has no sound: its sources stay as they are.
void RecordingControl::toggle_system_audio() {
    if (!std::holds_alternative<Ready>(mode_) || options_.preset == Preset::gif) return;
    // A running check was started with the previous selection, so it is stopped rather than left
    // showing sources that no longer match.
    input_check_.stop();
    options_.system_audio = !options_.system_audio;
    save_options(ControlClock::now());
}

void RecordingControl::toggle_microphone() {
    if (!std::holds_alternative<Ready>(mode_) || options_.preset == Preset::gif) return;
    input_check_.stop();
    options_.microphone = !options_.microphone;
    save_options(ControlClock::now());
}

// While a start waits for the check to release its devices, the mix is frozen too.
bool RecordingControl::mix_editable() const { return input_check_idle() && !input_check_.start_waits(); }

bool RecordingControl::input_check_idle() const {
    return std::holds_alternative<Ready>(mode_) && !closing_ && options_.preset != Preset::gif && experimental_media_;
}

void RecordingControl::load_devices() {
    if (experimental_media_ && options_.preset != Preset::gif) device_lists_.load(list_devices_);
}

// Choosing the device already stored neither stops the check nor saves, but still leads back to
// the audio popup.
void RecordingControl::choose_device(DeviceDirection direction, std::optional<std::string> id) {
    if (!std::holds_alternative<Ready>(mode_) || options_.preset == Preset::gif) return;
    auto& stored = direction == DeviceDirection::system_output ? options_.system_output : options_.microphone_input;
    if (stored != id) {
        input_check_.stop();
        stored = std::move(id);
        save_options(ControlClock::now());
    }
    popup_ = RecordingPopup::audio;
}

void RecordingControl::toggle_input_check() {
    if (!input_check_idle() || input_check_.start_waits() || input_check_.stopping()) return;
    const auto now = ControlClock::now();
    if (input_check_.present()) {
        // An ended check's results are cleared; a running one is asked to stop.
        if (input_check_.finished())
            input_check_.drop();
        else
            input_check_.stop();
        return;
    }
    // System comes before microphone; the status area pairs reported and requested sources by
    // position, so this order matters there.
    std::vector<recording::AudioSourceKind> sources;
    if (options_.system_audio) sources.push_back(recording::AudioSourceKind::system);
    if (options_.microphone) sources.push_back(recording::AudioSourceKind::microphone);
    if (sources.empty()) {
        show_status({"请先勾选系统音频或麦克风", "Select system audio or microphone first"}, StatusKind::brief, now);
        return;
    }
    if (auto started = input_check_.start(start_input_check_, std::move(sources), options_.system_output,
                                          options_.microphone_input);
        !started)
        show_status(prefixed({"无法检测音频输入：", "Cannot check audio input: "}, started.error()), StatusKind::lasting, now);
}

// Returns true only when the stored mix changed. An unticked source is refused, and a step that
// leaves the mix equal is not saved.
bool RecordingControl::step_mix_gain(MixSource source, MixStep step) {
    const bool ticked = source == MixSource::system ? options_.system_audio : options_.microphone;
    if (!ticked || !mix_editable()) return false;
    const RecordingMix stepped = step_mix_level(options_.initial_mix, source, step);
    if (stepped == options_.initial_mix) return false;
    options_.initial_mix = stepped;
    save_options(ControlClock::now());
    return true;
}

// The popup already open is closed; another one replaces it. Opening one that shows devices also
// asks for the device lists.
void RecordingControl::toggle_popup(RecordingPopup popup) {
    if (popup_ == popup) {
        popup_.reset();
        return;
    }
    popup_ = popup;
    if (popup == RecordingPopup::audio || popup == RecordingPopup::output_devices || popup == RecordingPopup::input_devices)
        load_devices();
}

bool RecordingControl::quality_editable() const {
    return advanced_quality_available(window_phase(mode_), experimental_media_, options_.preset);
}

// Encoder policy and quality candidates are handled first because they are not part of options_:
// they are kept in memory and never reach save_options().
void RecordingControl::choose_option(const OptionChoice& choice) {
    const bool ready = std::holds_alternative<Ready>(mode_);
    if (const auto* policy = std::get_if<EncoderPolicyChoice>(&choice)) {
        if (ready) encoder_policy_ = policy->policy;
        return;
    }
    if (std::holds_alternative<QualityCandidatesChoice>(choice)) {
        if (ready && experimental_media_) popup_ = RecordingPopup::quality_candidates;
        return;
    }
    // The input display may change at any time; what the take is recorded with only before it.
    if (!ready && !std::holds_alternative<InputFlagChoice>(choice) && !std::holds_alternative<KeyPositionChoice>(choice))
        return;
    // A candidate's profile is built from candidate and preset together, so choosing a preset goes
    // back to the current settings.
    if (std::holds_alternative<PresetChoice>(choice)) quality_candidate_ = kCurrentSettingsCandidate;
    if (apply_option_choice(options_, choice)) save_options(ControlClock::now());
    if (option_choice_closes_popup(choice)) popup_.reset();
}

// The validation text belongs to the draft as it was, so it is dropped with each change.
void RecordingControl::toggle_advanced_quality() {
    if (!quality_editable()) return;
    quality_editor_.draft().enabled = !quality_editor_.draft().enabled;
    quality_editor_.drop_validation();
    quality_editor_.update_rows(true);
}

void RecordingControl::set_quality_mode(const QualityModeChoice& choice) {
    if (!quality_editor_.active(quality_editable())) return;
    set_quality_setting_mode(quality_editor_.draft(), choice);
    quality_editor_.drop_validation();
    // The rate control has no input of its own.
    if (choice.setting != QualitySetting::rate) quality_editor_.update_rows(true);
}

void RecordingControl::reset_quality_draft() {
    if (quality_editable()) quality_editor_.reset();
}

void RecordingControl::choose_quality_candidate(std::uint8_t candidate) {
    if (std::holds_alternative<Ready>(mode_) && experimental_media_ && options_.preset != Preset::gif)
        quality_candidate_ = candidate;
}

// session_ exists while recording, paused and stopping, so `recording` holds in all three and
// `encoding` is added for the last.
std::string RecordingControl::timer_text(ControlClock::time_point now) const {
    TimerInput input;
    if (const auto* countdown = std::get_if<Countdown>(&mode_)) {
        input.countdown = true;
        input.countdown_left = countdown->deadline - now;
    }
    input.recording = session_ != nullptr;
    input.encoding = std::holds_alternative<Stopping>(mode_);
    input.elapsed_ms = session_ ? session_->elapsed_ms() : 0;
    return recording_timer_text(input);
}

std::uint32_t RecordingControl::countdown_number(ControlClock::time_point now) const {
    const auto* countdown = std::get_if<Countdown>(&mode_);
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function. Outside a countdown it is given zero time left.
    return recording_window::countdown_number(countdown ? countdown->deadline - now : std::chrono::nanoseconds(0));
}

// An expired line is hidden, not erased: a brief one shown at 10 s is no longer returned from 14 s
// on.
std::optional<StatusLine> RecordingControl::status(ControlClock::time_point now) const {
    if (!status_) return std::nullopt;
    const auto life = status_life(status_->kind);
    if (life != std::chrono::nanoseconds::max() && now - status_->shown >= life) return std::nullopt;
    return status_;
}

void RecordingControl::show_status(core::BilingualText text, StatusKind kind, ControlClock::time_point now) {
    status_ = StatusLine{std::move(text), kind, now};
}

// Gives a notice at least 1.5 s more from now. Its life is 6 s, so the earliest allowed time is
// now − 4.5 s: one shown 5.5 s ago is moved to that and has 1.5 s left, while one shown 1 s ago
// keeps its own later time and its remaining 5 s.
void RecordingControl::hold_status(ControlClock::time_point now) {
    if (!status_ || status_->kind != StatusKind::notice) return;
    const auto earliest_shown = now + std::chrono::milliseconds(1500) - status_life(StatusKind::notice);
    status_->shown = std::max(status_->shown, earliest_shown);
}

std::uint64_t RecordingControl::frames_captured() const { return session_ ? session_->frames_captured() : 0; }

}  // namespace brivanta::recording_window
