#include "recording/recording_session.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/ascii.hpp"
#include "core/display_text.hpp"
#include "core/named_thread.hpp"
#include "grab/live_capture.hpp"
#include "recording/control_timeline.hpp"
#include "recording/encoder_pipe.hpp"
#include "recording/frame_resize.hpp"
#include "recording/incomplete_recording.hpp"
#include "recording/mp4_writer.hpp"
#include "recording/playable_remux.hpp"
#include "recording/pulse_audio_capture.hpp"
#include "recording/recording_clock.hpp"
#include "recording/recording_recovery.hpp"
#include "recording/recording_staging.hpp"
#include "recording/recording_stop.hpp"

namespace brivanta::recording {
namespace {

using std::chrono::nanoseconds;

// How far the sound may trail the pictures before the missing part is filled with silence: the
// server hands samples over in fragments, so a little lag is normal.
constexpr std::int64_t kAudioLagFrames = kAudioSampleRate / 5;

std::int64_t audio_frames_at(nanoseconds active) {
    const std::int64_t ns = active.count();
    return ns / 1'000'000'000 * kAudioSampleRate + ns % 1'000'000'000 * kAudioSampleRate / 1'000'000'000;
}

class LiveRegionFrames final : public FrameSource {
public:
    LiveRegionFrames(grab::LiveCapture capture, core::DesktopRect region) : capture_(std::move(capture)), region_(region) {}
    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        grab::LiveAreaPixels frame{.pixels = std::move(bgra)};
        BRIVANTA_TRY_VOID(capture_.read_region_into(region_, frame));
        bgra = std::move(frame.pixels);
        return {};
    }

private:
    grab::LiveCapture capture_;
    core::DesktopRect region_;
};

}  // namespace

FrameSourceFactory live_region_frames() {
    return [](const core::DesktopRect& region, std::uint32_t width, std::uint32_t height)
               -> core::Result<std::unique_ptr<FrameSource>> {
        const core::DesktopRect even{region.x, region.y, width, height};
        BRIVANTA_TRY(auto capture, grab::LiveCapture::open_region(even));
        return std::make_unique<LiveRegionFrames>(std::move(capture), even);
    };
}

struct RecordingSession::State {
    std::atomic<RecordingPhase> phase{RecordingPhase::preparing};
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> elapsed_ms{0};
    // Pause, resume and stop as receipts; each push and take with a time point taken under the lock.
    std::mutex control_lock;
    ControlQueue controls;
    mutable std::mutex lock;  // guards the fields below
    std::condition_variable ended;
    std::optional<core::Result<RecordingOutcome>> outcome;
    std::vector<core::BilingualText> notices;
    std::optional<RecordingReport> report;
    core::NamedThread thread;

    void notice(const core::BilingualText& text) {
        const std::lock_guard guard(lock);
        if (std::find(notices.begin(), notices.end(), text) == notices.end()) notices.push_back(text);
    }
};

namespace {

// The sound side of a running take: its capture and how much of the timeline it has filled.
struct AudioTrack {
    std::unique_ptr<PulseAudioCapture> capture;
    std::optional<std::size_t> system;
    std::optional<std::size_t> microphone;
    MixLevels levels;
    std::int64_t written = 0;

    // Fills the track up to `active`; at the end (`final`) missing samples become silence at once.
    core::Result<void> pump(EncoderPipe& encoder, nanoseconds active, bool final) {
        const std::int64_t need = audio_frames_at(active) - written;
        if (need <= 0) return {};
        std::int64_t take = need;
        if (!final) {
            std::int64_t ready = need;
            for (std::size_t i = 0; i < capture->source_count(); ++i)
                ready = std::min(ready, static_cast<std::int64_t>(capture->available(i)));
            take = std::min(need, std::max(ready, need - kAudioLagFrames));
            if (take <= 0) return {};
        }
        const auto frames = static_cast<std::size_t>(take);
        const auto a = system ? capture->take(*system, frames) : std::vector<float>{};
        const auto b = microphone ? capture->take(*microphone, frames) : std::vector<float>{};
        BRIVANTA_TRY_VOID(encoder.audio(mix_audio(a, b, frames, levels)));
        written += take;
        return {};
    }
};

struct TakeResult {
    std::uint64_t frames = 0;
    nanoseconds active{0};
};

ControlBatch take_controls(RecordingSession::State& state) {
    const std::lock_guard guard(state.control_lock);
    return state.controls.take(control_time_point_now());
}

// Records frames and sound until the fence of the first Stop; `result` follows the take's active
// time fence by fence.
core::Result<void> record_frames(RecordingSession::State& state, const RecordingRequest& request, FrameSource& source,
                                 EncoderPipe& encoder, std::uint32_t width, std::uint32_t height, AudioTrack* audio,
                                 ControlTimeline& timeline, TakeResult& result) {
    BRIVANTA_TRY_VOID(timeline.check_begin());
    if (audio != nullptr) audio->capture->discard();
    state.phase = RecordingPhase::recording;
    std::vector<std::uint8_t> picture;
    std::int64_t last_slot = -1;
    for (;;) {
        // The sound up to a pause belongs to the take; what is captured while paused to no frame.
        std::optional<core::Error> sound_fault;
        const PauseListener heard = [&](bool paused, const MonotonicInstant& at) {
            if (audio == nullptr) return;
            if (paused && !sound_fault) {
                if (auto pumped = audio->pump(encoder, timeline.active_at(at).value_or(result.active), false); !pumped)
                    sound_fault = std::move(pumped).error();
            }
            audio->capture->discard();
        };
        BRIVANTA_TRY(const ControlFence fence, timeline.apply(take_controls(state), heard));
        if (sound_fault) return std::unexpected(std::move(*sound_fault));
        result.active = fence.active;
        state.elapsed_ms = static_cast<std::uint64_t>(fence.active.count() / 1'000'000);
        if (!fence.closed) state.phase = timeline.paused() ? RecordingPhase::paused : RecordingPhase::recording;
        // A stop before the first frame still keeps that frame (its slot starts at zero): the
        // capture gave one, and a take stopped at once is a short take, not a failed one.
        const std::int64_t slot = frame_slot_at(fence.active, request.fps);
        if (slot > last_slot && !timeline.paused()) {
            if (auto read = source.read(picture); !read) return std::unexpected(std::move(read).error());
            if (picture.size() < static_cast<std::size_t>(width) * height * 4)
                return std::unexpected(core::Error::internal("录屏画面尺寸不符"));
            if (auto queued = encoder.video(std::move(picture), width * 4, slot); !queued) return std::unexpected(std::move(queued).error());
            picture = encoder.spare_picture();
            last_slot = slot;
            result.frames = ++state.frames;
        }
        if (audio != nullptr) {
            if (auto pumped = audio->pump(encoder, fence.active, false); !pumped) return std::unexpected(std::move(pumped).error());
            if (auto fault = audio->capture->fault()) state.notice(fault->message());
        }
        if (fence.closed) return {};
        if (timeline.paused()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const nanoseconds next = frame_slot_start(last_slot + 1, request.fps);
        const auto now = timeline.active_at(control_time_point_now().instant).value_or(fence.active);
        const auto wait = next - now;
        if (wait > nanoseconds(0)) std::this_thread::sleep_for(std::min<nanoseconds>(wait, std::chrono::milliseconds(20)));
    }
}

// The take up to its tail audio: the clock starts as the controls begin; at the end the last batch
// and the clock closure fix the take's length, and the tail audio is written whatever happened
// before it. Every failure goes to `stages`.
TakeResult run_take(RecordingSession::State& state, const RecordingRequest& request, FrameSource& source,
                    EncoderPipe& encoder, std::uint32_t width, std::uint32_t height, AudioTrack* audio,
                    StageErrors& stages) {
    TakeResult result;
    ControlTimeline timeline = [&] {
        const std::lock_guard guard(state.control_lock);
        return ControlTimeline(state.controls.begin(control_time_point_now()));
    }();
    stages.record_result(stage_label::recording,
                         record_frames(state, request, source, encoder, width, height, audio, timeline, result));
    if (!timeline.last_fence().closed) {
        if (auto last = timeline.apply(take_controls(state), {}); !last)
            stages.record(stage_label::stop_boundary, std::move(last).error());
    }
    if (auto closed = timeline.close(); closed) {
        result.active = closed->active;
    } else {
        stages.record(stage_label::clock_closure, std::move(closed).error());
    }
    state.elapsed_ms = static_cast<std::uint64_t>(result.active.count() / 1'000'000);
    if (audio != nullptr) stages.record_result(stage_label::tail_audio, audio->pump(encoder, result.active, true));
    return result;
}

// What the encoder is asked for: the encode size, and the quality plan when a candidate or an
// advanced request was chosen.
struct TakeQuality {
    std::uint32_t width = 0, height = 0;
    std::optional<ResizeRequest> resize;
    std::optional<QualityPlan> plan;
};

// The resize and the advanced request were prepared for the region and rate when the window
// started the take; one that no longer matches them is refused before anything starts.
core::Result<TakeQuality> quality_plan_of(const RecordingRequest& request, std::uint32_t width, std::uint32_t height) {
    TakeQuality out{width, height, {}, {}};
    if (request.resize) {
        BRIVANTA_TRY(out.resize, check_resize_request(request.region, false, request.resize, true));
        out.width = out.resize->target_width;
        out.height = out.resize->target_height;
    }
    if (const auto& prepared = request.quality) {
        // The engine records GIFs through an H.264 take of its own settings.
        if (prepared->profile == QualityProfile::current_gif_intermediate)
            return core::Error::bad_input({"高级码率请求仅用于 MP4 录制", "Advanced bitrate requests apply to MP4 recording only"});
        const auto again = apply_quality_requests(out.width, out.height, std::max(request.fps, 1u), prepared->profile, prepared->request);
        if (!again || *again != *prepared)
            return core::Error::bad_input({"画质请求与当前选区或参数不一致，请重新准备",
                                           "The quality request no longer matches the region or settings; prepare it again"});
        out.plan = prepared->plan;
    } else if (request.profile) {
        BRIVANTA_TRY(out.plan, check_recording_frame_rate(out.width, out.height, request.fps, *request.profile));
    }
    return out;
}

core::Result<RecordingOutcome> record(RecordingSession::State& state, const RecordingRequest& request,
                                      const FrameSourceFactory& frames) {
    const std::uint32_t width = request.region.width & ~1u;
    const std::uint32_t height = request.region.height & ~1u;
    if (width < 2 || height < 2 || request.fps == 0 || request.fps > 240)
        return std::unexpected(core::Error::bad_input({"录屏区域或帧率无效", "The recording region or frame rate is invalid"}));
    const std::string extension = request.destination.extension().string();
    if (request.destination.filename().empty() || core::display_text(request.destination.string()) != request.destination.string() ||
        !core::equals_ignoring_ascii_case(extension, ".mp4"))
        return std::unexpected(core::Error::bad_input({"录屏目标扩展名必须与请求的 MP4 或 GIF 格式一致",
                                                       "The recording destination extension must match the requested MP4 or GIF format"}));
    BRIVANTA_TRY(const auto plan, quality_plan_of(request, width, height));
    // A take a crash interrupted in this folder is saved before the next one starts.
    const auto folder = request.destination.parent_path().empty() ? std::filesystem::path(".") : request.destination.parent_path();
    const RecoveryReport recovered = recover_interrupted_recordings(folder);
    for (const RecoveredRecording& take : recovered.recovered)
        state.notice({"已保存中断的录屏：" + take.path.string(), "Saved an interrupted recording: " + take.path.string()});
    for (const core::Error& problem : recovered.problems) state.notice(problem.message());
    BRIVANTA_TRY(auto staging, RecordingStaging::prepare(request.destination));
    auto discard = [&](core::Error error) -> core::Result<RecordingOutcome> {
        (void)staging.remove();
        return std::unexpected(std::move(error));
    };

    auto source = frames(request.region, width, height);
    if (!source) return discard(std::move(source).error());
    // The first picture is read now: a capture that cannot give one fails before anything starts,
    // and the first real frame does not pay for setting the capture up.
    {
        std::vector<std::uint8_t> first;
        if (auto read = (*source)->read(first); !read) return discard(std::move(read).error());
    }

    std::optional<AudioTrack> audio;
    if (request.system_audio || request.microphone) {
        std::vector<AudioSourceRequest> kinds;
        AudioTrack track;
        track.levels = request.levels;
        if (request.system_audio) track.system = kinds.size(), kinds.push_back({AudioSourceKind::system, request.system_output});
        if (request.microphone) track.microphone = kinds.size(), kinds.push_back({AudioSourceKind::microphone, request.microphone_input});
        auto capture = PulseAudioCapture::start(kinds);
        if (!capture) return discard(std::move(capture).error());
        // A pinned device that gave way to the default says so.
        for (const auto& status : (*capture)->statuses(std::chrono::steady_clock::now()))
            if (status.notice) state.notice(*status.notice);
        track.capture = std::move(*capture);
        audio = std::move(track);
    }

    const Mp4WriterParams params{.path = staging.video_path(), .width = plan.width, .height = plan.height, .fps = request.fps,
                                 .bitrate = plain_bitrate(request.fps, width, height, request.compact),
                                 .source_width = plan.resize ? width : 0, .source_height = plan.resize ? height : 0,
                                 .plan = plan.plan,
                                 .requested = request.quality ? std::optional(request.quality->request) : std::nullopt,
                                 .audio = audio.has_value()};
    auto choice = run_encoder_attempts(request.policy, system_encoder_opener(params));
    if (!choice) return discard(std::move(choice).error());
    for (const AttemptFailure& failure : choice->failures) state.notice(failure.cause.message());
    Mp4Writer& writer = *choice->encoder.writer;
    const SelectedEncoderAttempt accepted{static_cast<std::uint32_t>(choice->failures.size()), choice->step};
    writer.add_report_value("encoder_attempt", encoder_attempt_json(accepted, request.policy));
    if (auto registered = staging.register_video(); !registered) return discard(std::move(registered).error());
    if (auto marked = staging.mark(StagingPhase::recording); !marked) return discard(std::move(marked).error());

    TakeResult take;
    StageErrors stages;
    {
        EncoderPipe encoder(writer);
        take = run_take(state, request, **source, encoder, width, height, audio ? &*audio : nullptr, stages);
        state.phase = RecordingPhase::stopping;
        audio.reset();
        // Whatever was captured reaches the file, also after a failure, so recovery finds it.
        stages.record_result(stage_label::encoder_handoff, encoder.close());
    }
    stages.record_result(stage_label::mp4_finalization, writer.finish());
    {
        RecordingReport report;
        report.writer_report = writer.report();
        report.resize = plan.resize;
        report.quality_request = request.quality;
        report.profile = plan.plan ? plan.plan->profile
                                   : request.compact ? QualityProfile::current_compact : QualityProfile::current_high_quality;
        report.policy = request.policy;
        report.audio_requested = params.audio;
        report = attach_encoder_choice(std::move(report), accepted, choice->failures);
        const std::lock_guard guard(state.lock);
        state.report = std::move(report);
    }
    auto kept = [&](core::Error error) -> core::Result<RecordingOutcome> {
        if (auto marked = staging.keep_for_recovery(); !marked) return std::unexpected(std::move(error));
        return std::unexpected(incomplete_recording(std::move(error), staging.directory()));
    };
    if (auto failure = combine_stage_errors(stages)) {
        // Frames already staged are kept for the next start to recover, and the message says
        // where; without any there is nothing worth keeping.
        if (take.frames > 0) return kept(std::move(*failure));
        return discard(std::move(*failure));
    }
    if (take.frames == 0) return discard(core::Error::bad_input({"没有采集到画面", "No frames were captured"}));
    // The staged fragments become one plain MP4 whose header knows the whole duration.
    const auto finished = staging.directory() / "finished.mp4";
    if (auto remuxed = remux_playable_prefix(staging.video_path(), finished); !remuxed) return kept(std::move(remuxed).error());
    auto published = staging.publish(finished);
    if (!published) return kept(std::move(published).error());
    if (auto removed = staging.remove(); !removed) state.notice(removed.error().message());
    RecordingOutcome outcome;
    outcome.output = std::move(*published);
    outcome.frames = take.frames;
    outcome.duration = take.active;
    std::error_code ignored;
    outcome.output_bytes = std::filesystem::file_size(outcome.output, ignored);
    outcome.audio = params.audio;
    return outcome;
}

}  // namespace

RecordingSession::RecordingSession(std::shared_ptr<State> state) : state_(std::move(state)) {}

RecordingSession::~RecordingSession() {
    request_stop();
    state_->thread.join();
}

RecordingPhase RecordingSession::phase() const { return state_->phase.load(); }
std::uint64_t RecordingSession::frames_captured() const { return state_->frames.load(); }
std::uint64_t RecordingSession::elapsed_ms() const { return state_->elapsed_ms.load(); }
void RecordingSession::set_paused(bool paused) {
    const std::lock_guard guard(state_->control_lock);
    (void)state_->controls.push(paused ? ControlAction::Pause : ControlAction::Resume, control_time_point_now());
}

void RecordingSession::request_stop() {
    const std::lock_guard guard(state_->control_lock);
    (void)state_->controls.push(ControlAction::Stop, control_time_point_now());
}

std::optional<core::Result<RecordingOutcome>> RecordingSession::outcome() const {
    const std::lock_guard guard(state_->lock);
    return state_->outcome;
}

core::Result<RecordingOutcome> RecordingSession::wait() {
    std::unique_lock guard(state_->lock);
    state_->ended.wait(guard, [&] { return state_->outcome.has_value(); });
    return *state_->outcome;
}

std::vector<core::BilingualText> RecordingSession::notices() const {
    const std::lock_guard guard(state_->lock);
    return state_->notices;
}

std::optional<RecordingReport> RecordingSession::report() const {
    const std::lock_guard guard(state_->lock);
    return state_->report;
}

core::Result<std::unique_ptr<RecordingSession>> create_recording_session(RecordingRequest request, FrameSourceFactory frames) {
    auto state = std::make_shared<RecordingSession::State>();
    std::unique_ptr<RecordingSession> session(new RecordingSession(state));
    state->thread = core::NamedThread(
        "brivanta-recording", [state, request = std::move(request), frames = std::move(frames)](core::CancelToken) -> core::Result<void> {
            auto outcome = record(*state, request, frames);
            state->phase = outcome ? RecordingPhase::finished : RecordingPhase::failed;
            {
                const std::lock_guard guard(state->lock);
                state->outcome = std::move(outcome);
            }
            state->ended.notify_all();
            return {};
        });
    return session;
}

}  // namespace brivanta::recording
