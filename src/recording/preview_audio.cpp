/*
 * Decodes, mixes and plays preview sound on a detached thread that shares only a
 * PreviewAudioShared record with its handle. run_engine starts one PlaybackRun per audio
 * selection; the run opens the sources, then loops: copy the shared state, apply new commands by
 * restarting device and clock, publish the position, top up the device queue. Samples reach the
 * device either straight from mix or through a processing chain that pulls them by way of mix_at.
 * The change counter ties each published result to the commands it answers. The clock generation,
 * the anchor and the output stream belong to run_engine and so outlive a run.
 */
#include "recording/preview_audio.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/named_thread.hpp"
#include "recording/audio_reader.hpp"
#include "recording/preview_audio_processing.hpp"
#include "recording/preview_audio_source.hpp"

namespace brivanta::recording {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using S = PreviewClockState;

namespace {

// kIdlePark is for waits that only a command or a stop ends, kFullPark for a queue that is full or
// draining, kEmptyPark for a chain that has not yet produced a frame.
constexpr milliseconds kIdlePark{200};
constexpr milliseconds kFullPark{10};
constexpr milliseconds kEmptyPark{1};

core::Error clock_failed(PreviewClockError error) { return core::Error::internal(std::string(preview_clock_error_text(error))); }

core::Error media_time_invalid() { return core::Error::bad_input({"音频媒体时间无效", "Invalid audio media time"}); }

core::Result<nanoseconds> media_duration(double seconds) {
    const double ns = seconds * 1e9;
    // The negated comparison also rejects NaN. The upper test needs >= because the largest 64-bit
    // count rounds up to 2^63 as a double, which no longer fits the integer type.
    if (!(ns >= 0) || ns >= static_cast<double>(std::numeric_limits<nanoseconds::rep>::max())) return media_time_invalid();
    return nanoseconds(static_cast<nanoseconds::rep>(ns));
}

double seconds_of(nanoseconds t) { return static_cast<double>(t.count()) / 1e9; }

// The mix levels apply only to sources with a kind; one without a kind plays at its own level.
float source_gain(const PreviewSource& source, const MixLevels& mix) {
    if (!source.kind()) return 1.0f;
    return mix_gain(*source.kind() == AudioSourceKind::system ? mix.system_percent : mix.microphone_percent);
}

// How a run ended without a failure.
enum class RunEnd : std::uint8_t { superseded, no_audio };

// The engine's state for one playback run: its sources, the device and the clock.
class PlaybackRun : public PreviewMixInput {
public:
    // `last_generation` and `anchor` carry the clock from one run to the next, `output` the
    // device stream: a new selection plays on the stream the last one opened while that is still
    // the default endpoint, so that its sound starts without the server's start-up delay.
    PlaybackRun(PreviewAudioShared& shared, PreviewAudioDevice& device, std::optional<std::uint64_t>& last_generation, nanoseconds& anchor,
                std::unique_ptr<PreviewAudioOutput>& output)
        : shared_(shared), device_(device), last_generation_(last_generation), anchor_(anchor), output_(output) {}

    core::Result<RunEnd> run(const std::vector<PreviewTrackSpec>& specs, const PreviewAudioState& state);

    core::Result<Mixed> mix_at(nanoseconds t) override { return mix(seconds_of(t)); }
    // A source with nothing decoded yet has no known end and is left out, unless its stream is
    // already over, which counts as an end at 0. With ends of 2 s and 5 s and a third source still
    // unread, the result is 5 s; with only unread sources it is empty.
    std::optional<nanoseconds> furthest_decoded_end() const override {
        std::optional<nanoseconds> end;
        for (const auto& source : sources_) {
            const auto counted = source->decoded_end() != nanoseconds(0) ? std::optional(source->decoded_end())
                                 : source->end_of_stream()               ? std::optional(nanoseconds(0))
                                                                         : std::nullopt;
            if (counted) end = std::max(end.value_or(*counted), *counted);
        }
        return end;
    }

    // The counter of the newest state this run adopted, which may be later than the one it was
    // started with.
    std::uint64_t changes_seen() const { return changes_; }

private:
    // True after any new command, not just a new selection. mix hands it to the sources so that a
    // long decode can be broken off.
    bool superseded() const { return shared_.stopped() || shared_.copy().changes != changes_; }
    // A source counts as finished only when its stream is over and `t` has reached its decoded
    // end, so a shorter track does not cut off a longer one.
    bool all_finished(double t) const {
        return std::ranges::all_of(sources_, [t](const auto& s) { return s->end_of_stream() && t >= seconds_of(s->decoded_end()); });
    }
    core::Result<Mixed> mix(double t);
    core::Result<bool> open_sources(const std::vector<PreviewTrackSpec>& specs, const PreviewAudioState& state);
    core::Result<void> apply(const PreviewAudioState& state, nanoseconds start);
    core::Result<PreviewPosition> observe(S requested);
    core::Result<void> observe_and_publish(S requested);
    core::Result<void> render(std::uint32_t frames);
    core::Result<void> check_endpoint();

    PreviewAudioShared& shared_;
    PreviewAudioDevice& device_;
    std::optional<std::uint64_t>& last_generation_;
    nanoseconds& anchor_;
    // Stays the same for the whole run, while changes_ follows each state the loop adopts.
    std::uint64_t selection_generation_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t serial_ = 0;
    PreviewAudioState state_;
    std::vector<std::unique_ptr<PreviewSource>> sources_;
    std::vector<TrackFormat> formats_;
    std::unique_ptr<PreviewAudioOutput>& output_;
    std::optional<PreviewClock> clock_;
    std::optional<PreviewAudioChain> chain_;
    // Media time up to which sound has been handed to the device; the clock is given it with every
    // reading.
    nanoseconds queued_end_{0};
    // Media time of the next sample to mix. It runs ahead of what is heard by whatever is queued.
    double media_seconds_ = 0;
    S engine_state_ = S::paused;
    bool started_ = false;
    // Set once the sources have no more to give; the device may still be playing what was queued.
    bool input_finished_ = false;
};

// Sums one sample of every source at `t`, scaled by its gain and not clipped here. A source that
// returns no frame makes the whole result `interrupted`, so a partial sum is never passed on.
core::Result<PreviewMixInput::Mixed> PlaybackRun::mix(double t) {
    if (all_finished(t)) return Mixed{Outcome::finished, {}};
    StereoFrame sum;
    for (auto& source : sources_) {
        BRIVANTA_TRY(const auto frame, source->sample(t, [this] { return superseded(); }));
        if (!frame) return Mixed{Outcome::interrupted, {}};
        const float gain = source_gain(*source, state_.mix);
        sum.left += frame->left * gain;
        sum.right += frame->right * gain;
    }
    // Sampling may have been what discovered the end of the last stream, so the test is repeated
    // before the frame is used.
    if (all_finished(t)) return Mixed{Outcome::finished, {}};
    return Mixed{Outcome::frame, sum};
}

// Returns false when the engine was stopped or another selection was made while opening. Other
// commands, such as a seek, do not interrupt it; the run's loop applies them afterwards.
core::Result<bool> PlaybackRun::open_sources(const std::vector<PreviewTrackSpec>& specs, const PreviewAudioState& state) {
    for (const PreviewTrackSpec& spec : specs) {
        const PreviewAudioState now = shared_.copy();
        if (shared_.stopped() || now.selection_generation != state.selection_generation) return false;
        const bool indexed = state.selection.kind == PreviewAudioSelectionKind::indexed_audio_stream;
        BRIVANTA_TRY(auto reader, open_native_audio_reader(spec.path, indexed ? std::optional(static_cast<int>(state.selection.stream))
                                                                               : std::nullopt));
        if (reader && sources_.empty()) shared_.publish_audio_streams(audio_stream_numbers(**reader));
        else if (!reader && !indexed && !spec.kind) shared_.publish_audio_streams({});  // no audio stream at all
        if (!reader) {
            // A plain media file may have no sound, and the run then ends as no_audio if nothing
            // else opened. A track with a kind is expected to hold audio, so there it is an error.
            if (!spec.kind) continue;
            return core::Error::bad_input({"录屏分轨没有音频", "Recording track contains no audio"});
        }
        const AudioReaderFormat format = audio_reader_format(**reader);
        if (format.rate < 1 || format.rate > 384'000 || (format.channels != 1 && format.channels != 2))
            return core::Error::bad_input({"不支持的音轨格式", "Unsupported audio track format"});
        BRIVANTA_TRY(auto source, PreviewSource::open(spec.kind, std::move(*reader)));
        formats_.push_back({format.rate, format.channels});
        sources_.push_back(std::move(source));
    }
    return true;
}

// Pairs a fresh device reading with queued_end_. `requested` is only a proposal: the state that
// counts is the one in the returned position.
core::Result<PreviewPosition> PlaybackRun::observe(S requested) {
    BRIVANTA_TRY(const DeviceReading reading, output_->position());
    auto observed = clock_->observe(queued_end_, clock_->generation(), reading, requested);
    if (!observed) return clock_failed(observed.error());
    return *observed;
}

core::Result<void> PlaybackRun::observe_and_publish(S requested) {
    BRIVANTA_TRY(const PreviewPosition observed, observe(requested));
    shared_.publish_position(changes_, {observed, serial_}, *clock_);
    // Takes the clock's answer, not the request. This is how `ended` first appears: the loop asks
    // for `draining` until the clock reports the end.
    engine_state_ = observed.state;
    return core::ok();
}

// Restarts the device and the clock at `start` and readies every source there.
core::Result<void> PlaybackRun::apply(const PreviewAudioState& state, nanoseconds start) {
    std::uint32_t highest = kPreviewGridRate;
    if (!formats_.empty()) highest = std::ranges::max(formats_, {}, &TrackFormat::rate).rate;
    BRIVANTA_TRY(const std::uint32_t grid, preview_grid_rate(state.pitch_preserving, state.rate_processing, state.rate,
                                                             output_->format().rate, highest));
    // Stop, reset, then read: the queued sound of the old position is dropped first, and the
    // reading taken after that becomes the restarted clock's baseline. A reading taken before the
    // reset would not match the emptied device.
    BRIVANTA_TRY_VOID(output_->stop());
    started_ = false;
    BRIVANTA_TRY_VOID(output_->reset());
    BRIVANTA_TRY(const DeviceReading reading, output_->position());
    if (auto restarted = clock_->restart(clock_->generation() + 1, start, state.rate, reading); !restarted)
        return clock_failed(restarted.error());
    // Kept outside the run so that the next run's clock starts with a higher generation.
    last_generation_ = clock_->generation();
    serial_ = state.serial;
    // A following run takes this as the position of its new clock.
    anchor_ = start;
    const bool converted = state.rate_processing && !state.pitch_preserving;
    for (auto& source : sources_) {
        // A newer command makes the rest pointless. The loop finds the changed counter on its next
        // pass and applies again from the start.
        if (shared_.stopped() || shared_.copy().changes != changes_) return core::ok();
        // Only speed changes that let the pitch shift need sources on the common grid rate; a
        // source already at that rate is left as it is.
        const bool convert = converted && source->native_rate() != grid;
        BRIVANTA_TRY_VOID(source->prepare(start, convert ? std::optional(grid) : std::nullopt));
    }
    // May leave chain_ empty, in which case render mixes directly, one sample per output frame.
    BRIVANTA_TRY(chain_, PreviewAudioChain::build(state.pitch_preserving, state.rate_processing, state.rate, output_->format().rate, grid,
                                                 start));
    queued_end_ = start;
    media_seconds_ = seconds_of(start);
    engine_state_ = state.playing ? S::starting : S::paused;
    input_finished_ = false;
    return core::ok();
}

// Mixes up to `frames` output frames, writes them and publishes the new position. It returns
// without writing when a command arrives on the way; apply then resets media_seconds_, so the time
// already advanced does no harm.
core::Result<void> PlaybackRun::render(std::uint32_t frames) {
    std::vector<StereoFrame> produced;
    if (chain_) {
        BRIVANTA_TRY(auto pulled, chain_->pull(*this, frames));
        if (!pulled) return core::ok();
        produced = std::move(pulled->frames);
        media_seconds_ = seconds_of(pulled->media_end);
        // The frames that came with the drained mark are still written below.
        if (pulled->drained) input_finished_ = true;
    } else {
        // Media seconds per output frame. At rate 1.5 on a 48000 Hz device that is 0.00003125 s,
        // so 480 frames (10 ms of sound) cover 15 ms of media.
        const double step = state_.rate / output_->format().rate;
        produced.reserve(frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            BRIVANTA_TRY(const Mixed mixed, mix(media_seconds_));
            if (mixed.outcome == Outcome::interrupted) return core::ok();
            if (mixed.outcome == Outcome::finished) {
                input_finished_ = true;
                break;
            }
            produced.push_back(mixed.frame);
            media_seconds_ += step;
        }
    }
    if (produced.empty()) {
        // With the input over, only the queue is left to play out. Otherwise the chain needs more
        // input before it yields a frame, and the loop calls again after a short wait.
        if (input_finished_) return observe_and_publish(S::draining);
        shared_.park(kEmptyPark);
        return core::ok();
    }
    BRIVANTA_TRY(const nanoseconds end, media_duration(media_seconds_));
    {
        // The counter check and the write share one lock, so the block that is written belongs to
        // the commands it was mixed for. Volume and mute come from the locked state because state_
        // may be older.
        auto lock = shared_.lock_for_block();
        const PreviewAudioState& now = shared_.locked_state();
        if (shared_.stopped() || now.changes != changes_) return core::ok();
        const PreviewOutputFormat format = output_->format();
        std::vector<std::byte> bytes(produced.size() * format.channels * preview_sample_bytes(format.kind));
        convert_preview_frames(produced, format, now.volume, now.muted, bytes);
        BRIVANTA_TRY_VOID(output_->write(bytes));
    }
    // Moved only after the write succeeded, and never backwards, so the clock is not told of sound
    // the device does not have.
    queued_end_ = std::max(queued_end_, end);
    // The device starts only once it holds a first block, so it does not begin on an empty queue.
    if (!started_) {
        BRIVANTA_TRY_VOID(output_->start());
        started_ = true;
    }
    return observe_and_publish(input_finished_ ? S::draining : S::playing);
}

// The run does not follow a change of default device: either failure here ends it, and run_engine
// then closes the output.
core::Result<void> PlaybackRun::check_endpoint() {
    auto current = device_.default_endpoint();
    if (!current) {
        const auto& why = current.error().message();
        return core::Error::unavailable({"无法检查默认播放设备 " + output_->endpoint_name() + "：" + why.zh,
                                         "Cannot check the default playback endpoint " + output_->endpoint_name() + ": " + why.en});
    }
    if (*current != output_->endpoint_id())
        return core::Error::unavailable({"默认播放设备已变化（原设备 " + output_->endpoint_name() + "），声音已停止；请重新打开视频以使用新设备",
                                         "Default playback endpoint changed (previously " + output_->endpoint_name() +
                                             "). Audio stopped; reopen the video to use the new endpoint."});
    return core::ok();
}

core::Result<RunEnd> PlaybackRun::run(const std::vector<PreviewTrackSpec>& specs, const PreviewAudioState& state) {
    selection_generation_ = state.selection_generation;
    changes_ = state.changes;
    BRIVANTA_TRY(const bool opened, open_sources(specs, state));
    if (!opened) return RunEnd::superseded;
    if (sources_.empty()) return RunEnd::no_audio;
    // A stream left by an earlier run is reused only while it still belongs to the default
    // endpoint.
    if (output_) {
        BRIVANTA_TRY(const auto current, device_.default_endpoint());
        if (current != output_->endpoint_id()) output_.reset();
    }
    if (!output_) {
        BRIVANTA_TRY(output_, device_.open());
    }
    const std::uint32_t buffer = output_->buffer_frames();
    // At most two seconds of sound: 96000 frames at 48000 Hz. The 64-bit factor keeps the product
    // from overflowing.
    if (buffer < 1 || buffer > 2ull * output_->format().rate)
        return core::Error::budget({"音频输出缓冲超过限制", "Audio output buffer exceeds the limit"});
    {
        BRIVANTA_TRY(const DeviceReading reading, output_->position());
        const std::uint64_t generation = last_generation_ ? *last_generation_ + 1 : 0;
        auto made = PreviewClock::create(generation, anchor_, output_->frequency(), state.rate, reading);
        if (!made) return clock_failed(made.error());
        clock_ = std::move(*made);
        last_generation_ = generation;
        // Nothing is queued yet: the queued end is the anchor.
        queued_end_ = anchor_;
        media_seconds_ = seconds_of(anchor_);
        serial_ = state.serial;
    }
    auto next_check = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Empty at first, so the first pass always goes through apply, which positions the sources
    // before anything is rendered.
    std::optional<std::uint64_t> applied;
    // Keeps about 50 ms queued, 2400 frames at 48000 Hz, or the whole buffer if that is smaller.
    // Less delays commands less but leaves less time to mix; the lower bound of 1 keeps the target
    // above zero.
    const std::uint32_t target = std::min(buffer, std::max(output_->format().rate / 20, 1u));
    while (true) {
        state_ = shared_.copy();
        // Another selection needs other sources and so a new run; every other command is handled
        // below in this one.
        if (shared_.stopped() || state_.selection_generation != selection_generation_) return RunEnd::superseded;
        changes_ = state_.changes;
        if (std::chrono::steady_clock::now() >= next_check) {
            next_check += std::chrono::seconds(1);
            BRIVANTA_TRY_VOID(check_endpoint());
        }
        if (applied != state_.changes) {
            // Stopped before the position is read, so that `heard` is where the sound really
            // halted.
            BRIVANTA_TRY_VOID(output_->stop());
            started_ = false;
            BRIVANTA_TRY(const PreviewPosition heard,
                         observe(engine_state_ == S::stalled ? S::stalled : engine_state_ == S::ended ? S::ended : S::paused));
            const bool fixed = state_.selection.kind == PreviewAudioSelectionKind::fixed_tracks;
            // A pending seek wins, except for a recording's fixed tracks, then the command's
            // position, then what was heard. With a seek to 12 s, a command at 10 s and 9.8 s
            // heard, a media file restarts at 12 s and fixed tracks at 10 s.
            const nanoseconds start = !fixed && state_.pending_seek ? *state_.pending_seek
                                      : state_.command_position     ? *state_.command_position
                                                                     : heard.position;
            BRIVANTA_TRY_VOID(apply(state_, start));
            applied = state_.changes;
            if (!shared_.publish_ready(state_.changes, selection_generation_, formats_)) continue;
            BRIVANTA_TRY_VOID(observe_and_publish(engine_state_));
        }
        if (!state_.playing || shared_.copy().changes != state_.changes) {
            shared_.park(kIdlePark);
            continue;
        }
        if (engine_state_ == S::ended) {
            if (started_) {
                BRIVANTA_TRY_VOID(output_->stop());
                started_ = false;
            }
            shared_.park(kIdlePark);
            continue;
        }
        // Until the first block is written, and again once the input is over, the current state is
        // kept instead of asking for `playing`.
        BRIVANTA_TRY_VOID(observe_and_publish(started_ && !input_finished_ ? S::playing : engine_state_));
        if (engine_state_ == S::ended) continue;
        if (input_finished_) {
            shared_.park(kFullPark);
            continue;
        }
        BRIVANTA_TRY(const std::uint32_t queued, output_->queued_frames());
        // An empty queue is a stall only in mid-play. Before the first block it is normal, and the
        // draining case has already been handled above.
        if (engine_state_ == S::playing && queued == 0 && started_) {
            // The device ran dry: playback goes on from where it stopped.
            BRIVANTA_TRY_VOID(observe_and_publish(S::stalled));
            BRIVANTA_TRY(const PreviewPosition heard, observe(S::stalled));
            // Goes back to the heard position, which resets media_seconds_ and queued_end_ and
            // readies the sources there.
            BRIVANTA_TRY_VOID(apply(state_, heard.position));
            engine_state_ = S::starting;
            continue;
        }
        // Asks only for the shortfall: with a target of 2400 and 1900 queued, 500 frames.
        if (queued < target) BRIVANTA_TRY_VOID(render(target - queued));
        else shared_.park(kFullPark);
    }
}

void run_engine(PreviewAudioShared& shared, const std::vector<PreviewTrackSpec>& specs, PreviewAudioDevice& device) {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> failed_at;  // selection generation, change counter
    std::optional<std::uint64_t> off_at;
    std::optional<std::uint64_t> last_generation;
    nanoseconds anchor{0};
    std::unique_ptr<PreviewAudioOutput> output;
    while (!shared.stopped()) {
        const PreviewAudioState state = shared.copy();
        // After a failure any new command allows another try. After silence, chosen or for lack of
        // audio, only a new selection does, since a seek or a rate change could not bring sound.
        if ((failed_at && *failed_at == std::pair(state.selection_generation, state.changes)) ||
            (off_at && *off_at == state.selection_generation)) {
            shared.park(kIdlePark);
            continue;
        }
        failed_at.reset();
        off_at.reset();
        if (state.selection.kind == PreviewAudioSelectionKind::audio_off) {
            // Whatever the stream still holds is dropped: no sound goes on playing.
            if (output) (void)output->reset();
            shared.publish_outcome(state.changes, state.selection_generation, std::nullopt);
            off_at = state.selection_generation;
            continue;
        }
        PlaybackRun run(shared, device, last_generation, anchor, output);
        auto ended = run.run(specs, state);
        // The stream may be what failed, so the next run opens a new one.
        if (!ended) output.reset();
        if (!ended) {
            shared.publish_outcome(run.changes_seen(), state.selection_generation, ended.error().message());
            // Must be the counter the run reached. If it began at 7, adopted 9 and failed,
            // recording 7 would not match the current state and the same failure would repeat at
            // once.
            failed_at = std::pair(state.selection_generation, run.changes_seen());
        } else if (*ended == RunEnd::no_audio) {
            shared.publish_outcome(state.changes, state.selection_generation, std::nullopt);
            off_at = state.selection_generation;
        }
    }
}

}  // namespace

core::Result<std::unique_ptr<PreviewAudioEngine>> PreviewAudioEngine::start(std::vector<PreviewTrackSpec> sources,
                                                                            std::vector<std::filesystem::path> fixed_tracks, MixLevels mix,
                                                                            PreviewAudioDevice device) {
    auto shared = std::make_shared<PreviewAudioShared>(!fixed_tracks.empty(), mix);
    try {
        // The closure owns the sources and the device, and shares the state, so the references
        // run_engine holds stay valid after the handle is gone.
        core::NamedThread thread("brivanta-preview-audio", [shared, sources = std::move(sources),
                                                            device = std::move(device)](core::CancelToken) mutable -> core::Result<void> {
            run_engine(*shared, sources, device);
            shared->mark_finished();
            return {};
        });
        // The handle never waits for the thread: it ends by itself once it sees the stop flag.
        thread.detach();
    } catch (const std::system_error& failed) {
        return core::Error::from_errno(failed.code().value(), {"无法启动预览声音线程", "Cannot start the preview audio thread"});
    }
    return std::unique_ptr<PreviewAudioEngine>(new PreviewAudioEngine(std::move(shared), std::move(fixed_tracks)));
}

// Only raises the stop flag; the thread's own share of the state keeps it alive until the thread
// ends.
PreviewAudioEngine::~PreviewAudioEngine() { shared_->stop(); }

core::Result<std::unique_ptr<PreviewAudioEngine>> start_recording_preview_audio(const std::vector<PreviewTrackSpec>& tracks, MixLevels mix,
                                                                                PreviewAudioDevice device) {
    // No tracks is a success with a null engine, so callers must test the pointer.
    if (tracks.empty()) return std::unique_ptr<PreviewAudioEngine>();
    std::vector<std::filesystem::path> paths;
    for (const auto& track : tracks) paths.push_back(track.path);
    return PreviewAudioEngine::start(tracks, std::move(paths), mix, std::move(device));
}

core::Result<std::unique_ptr<PreviewAudioEngine>> start_media_preview_audio(const std::filesystem::path& path, PreviewAudioDevice device) {
    // The only source has no kind, so source_gain returns 1 and these levels do not scale it.
    return PreviewAudioEngine::start({PreviewTrackSpec{std::nullopt, path}}, {}, MixLevels{100, 200}, std::move(device));
}

}  // namespace brivanta::recording
