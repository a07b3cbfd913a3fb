/*
 * Records PulseAudio streams through one threaded main loop and collects each stream's floats in
 * its own queue until take() removes them. start() resolves the endpoints, brings up the loop and
 * the context, connects the streams and waits for them to settle. From then on the loop's thread
 * runs the callbacks that fill the queues and status fields, while callers read them under the
 * state's mutex. The loop has a separate lock of its own, which start() holds while it sets things
 * up. Destroying the state stops the loop and releases the streams.
 */
#include "recording/pulse_audio_capture.hpp"

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <string>

#include "recording/mp4_writer.hpp"
#include "recording/pulse_library.hpp"

namespace brivanta::recording {
namespace {

// A source keeps at most ten seconds; older samples are dropped, as nobody takes them.
constexpr std::size_t kMaxBufferedFloats = kAudioSampleRate * kAudioChannels * 10;

// Needs the library loaded, as the server's text for the code comes from it; that text follows
// both translations unchanged.
core::Error pulse_error(const char* zh, const char* en, int code) {
    const std::string text = pulse().pa_strerror(code);
    return core::Error::unavailable({std::string(zh) + "：" + text, std::string(en) + ": " + text});
}

using Clock = std::chrono::steady_clock;

// One requested source and its stream. The callbacks get its address as userdata, so it lives
// behind a unique_ptr and must not move or go away while its stream can still call back.
struct Source {
    PulseAudioCapture::State* owner = nullptr;
    pa_stream* stream = nullptr;
    std::deque<float> samples;
    // Set when the stream fails or ends, and not cleared again. An ended stream sets it without a
    // failure text, which is how statuses() tells stopped from capture_error.
    bool failed = false;
    // The live status, under the owner's lock like the samples.
    AudioSourceKind kind = AudioSourceKind::system;
    std::optional<std::string> requested_id;
    std::optional<AudioDevice> device;
    std::string record_from;  // the server's name of what the stream records
    std::optional<EndpointError> fallback;
    std::optional<core::BilingualText> notice;
    std::optional<core::BilingualText> failure;
    std::optional<Clock::time_point> started;
    std::optional<Clock::time_point> last_packet;
    AudioLevelObservation level;  // of the last packet; its age is filled in by a snapshot
    std::uint64_t packets = 0;
    std::uint64_t frames = 0;
};

// Compares with the room left below the maximum, because a + b would already have wrapped.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The peaks and RMS of one packet of interleaved stereo; a NaN sample makes its channel's peak NaN.
AudioLevelObservation measure(const float* samples, std::size_t frames) {
    AudioLevelObservation level;
    level.frames = static_cast<std::uint32_t>(std::min<std::size_t>(frames, std::numeric_limits<std::uint32_t>::max()));
    double peak[2] = {0, 0}, squares[2] = {0, 0};
    bool nan[2] = {false, false};
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const float x = samples[i];
        const std::size_t c = i % 2;
        // Left out of the sums, where a single NaN would spoil the RMS of the whole packet; the
        // frame still counts in the divisor.
        if (std::isnan(x)) {
            nan[c] = true;
            continue;
        }
        peak[c] = std::max(peak[c], static_cast<double>(std::abs(x)));
        squares[c] += static_cast<double>(x) * x;
    }
    // An empty packet divides by 1, giving an RMS of 0 instead of 0/0. Left samples 0.6 and -0.8
    // give a peak of 0.8 and an RMS of sqrt(1.0 / 2), about 0.707.
    const double n = frames == 0 ? 1.0 : static_cast<double>(frames);
    const float qnan = std::numeric_limits<float>::quiet_NaN();
    level.peak_left = nan[0] ? qnan : static_cast<float>(peak[0]);
    level.peak_right = nan[1] ? qnan : static_cast<float>(peak[1]);
    level.rms_left = static_cast<float>(std::sqrt(squares[0] / n));
    level.rms_right = static_cast<float>(std::sqrt(squares[1] / n));
    // Uses the peaks gathered without NaN, so a channel holding NaN and 1.0 reports a NaN peak and
    // still counts as full scale.
    level.full_scale = peak[0] >= 1.0 || peak[1] >= 1.0;
    return level;
}

}  // namespace

struct PulseAudioCapture::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::vector<std::unique_ptr<Source>> sources;
    mutable std::mutex lock;  // guards every source's samples and flags

    // Stopping comes first: it joins the loop's thread, so no callback runs there during the rest.
    // It must be called without the loop's lock, or that thread could not finish. Disconnecting
    // can still run a state callback on this thread, which uses the mutex and the loop, so the
    // loop is freed last. The pointers are tested because start() can fail after any of its steps.
    ~State() {
        if (loop != nullptr) pulse().pa_threaded_mainloop_stop(loop);
        for (auto& source : sources)
            if (source->stream != nullptr) {
                pulse().pa_stream_disconnect(source->stream);
                pulse().pa_stream_unref(source->stream);
            }
        if (context != nullptr) {
            pulse().pa_context_disconnect(context);
            pulse().pa_context_unref(context);
        }
        if (loop != nullptr) pulse().pa_threaded_mainloop_free(loop);
    }
};

namespace {

// Only wakes the wait in start(), which reads the new state itself.
void on_context_state(pa_context*, void* userdata) {
    pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

// Runs on the loop's thread and empties the stream fragment by fragment.
void on_stream_read(pa_stream* stream, std::size_t, void* userdata) {
    auto* source = static_cast<Source*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pulse().pa_stream_readable_size(stream) > 0) {
        // Zero bytes means that nothing is buffered and nothing may be dropped. A hole also has
        // null data but a length, so it goes on below and is dropped like a packet.
        if (pulse().pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        {
            const std::lock_guard guard(source->owner->lock);
            auto& q = source->samples;
            // Counts floats, two to a frame: 7,680 bytes are 1,920 floats, or 960 frames, which is
            // 20 ms.
            const std::size_t n = bytes / sizeof(float);
            // A hole (no data) is silence of its length.
            if (data == nullptr) {
                // Written out as zeros so that the sound after the hole keeps its place in time.
                q.insert(q.end(), n, 0.0f);
                source->level = AudioLevelObservation{};
                source->level.frames = static_cast<std::uint32_t>(n / 2);
                source->level.silent = true;
            } else {
                const auto* f = static_cast<const float*>(data);
                q.insert(q.end(), f, f + n);
                source->level = measure(f, n / 2);
            }
            while (q.size() > kMaxBufferedFloats) q.pop_front();
            source->last_packet = Clock::now();
            source->packets = saturating_add(source->packets, 1);
            // Counts what arrived, including frames that the buffer limit has dropped.
            source->frames = saturating_add(source->frames, n / 2);
        }
        // Comes after the copy, since the data pointer is valid only until the drop; without it
        // the next peek would return the same fragment.
        pulse().pa_stream_drop(stream);
    }
}

// Notes when the stream became ready or stopped, then wakes start() in case it is still waiting
// for the streams to settle.
void on_stream_state(pa_stream* stream, void* userdata) {
    auto* source = static_cast<Source*>(userdata);
    const pa_stream_state_t s = pulse().pa_stream_get_state(stream);
    if (s == PA_STREAM_READY) {
        const std::lock_guard guard(source->owner->lock);
        source->started = Clock::now();
    }
    if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED) {
        const std::lock_guard guard(source->owner->lock);
        source->failed = true;
        // The first failure text is kept; a plain end gets none.
        if (s == PA_STREAM_FAILED && !source->failure) {
            const std::string text = pulse().pa_strerror(pulse().pa_context_errno(pulse().pa_stream_get_context(stream)));
            source->failure = core::BilingualText{"录音流已中断：" + text, "The sound source stopped: " + text};
        }
    }
    pulse().pa_threaded_mainloop_signal(source->owner->loop, 0);
}

}  // namespace

PulseAudioCapture::PulseAudioCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, as the unique_ptr needs its definition to destroy it.
PulseAudioCapture::~PulseAudioCapture() = default;

// With `keep_failed` only the sources' own failures are tolerated. A missing library, a loop that
// cannot start or an unreachable server still fails the whole start.
core::Result<std::unique_ptr<PulseAudioCapture>> PulseAudioCapture::start(std::span<const AudioSourceRequest> sources,
                                                                          bool keep_failed) {
    auto state = std::make_unique<State>();
    // Which endpoint each source records, decided before any stream exists.
    std::vector<std::unique_ptr<Source>> planned;
    for (const AudioSourceRequest& request : sources) {
        auto source = std::make_unique<Source>();
        // Stays valid after the return, because the capture takes over the unique_ptr and the
        // State itself does not move.
        source->owner = state.get();
        source->kind = request.kind;
        source->requested_id = request.endpoint;
        const auto direction = request.kind == AudioSourceKind::system ? AudioDirection::output : AudioDirection::input;
        auto resolved = open_audio_endpoint(direction, request.endpoint);
        if (!resolved) {
            if (!keep_failed) return std::unexpected(std::move(resolved).error());
            source->failure = resolved.error().message();
        } else {
            source->device = resolved->device;
            source->record_from = resolved->record_from;
            source->fallback = resolved->fallback;
            if (resolved->fallback) {
                const auto why = endpoint_error_text(*resolved->fallback);
                source->notice = core::BilingualText{"所选音频设备不可用（" + why.zh + "），已改用默认设备",
                                                     "The chosen audio device is unavailable (" + why.en + "); the default one is used"};
            }
        }
        // A source that failed is added as well, so the indexes of take() and available() match
        // the order of the requests.
        planned.push_back(std::move(source));
    }

    // Must come before the first use of pulse(). A return up to here leaves the state's pointers
    // null, so its destructor makes no library calls.
    BRIVANTA_TRY_VOID(load_pulse());
    state->loop = pulse().pa_threaded_mainloop_new();
    if (state->loop == nullptr) return std::unexpected(core::Error::unavailable({"无法启动音频循环", "The audio loop cannot start"}));
    state->context = pulse().pa_context_new(pulse().pa_threaded_mainloop_get_api(state->loop), "Lumetra recording");
    if (state->context == nullptr) return std::unexpected(core::Error::unavailable({"无法连接音频服务", "Cannot reach the sound server"}));
    // Set before connecting, so that no change of state goes unnoticed.
    pulse().pa_context_set_state_callback(state->context, on_context_state, state->loop);
    if (pulse().pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::unexpected(pulse_error("无法连接音频服务", "Cannot reach the sound server", pulse().pa_context_errno(state->context)));
    // Taken before the loop's thread starts, so the callbacks can run only while a wait below
    // releases it. Each return from here on unlocks first, as the state's destructor stops the
    // loop.
    pulse().pa_threaded_mainloop_lock(state->loop);
    if (pulse().pa_threaded_mainloop_start(state->loop) < 0) {
        pulse().pa_threaded_mainloop_unlock(state->loop);
        return std::unexpected(core::Error::unavailable({"无法启动音频循环", "The audio loop cannot start"}));
    }
    // The wait can end for any signal, so the state is read again each time round.
    for (;;) {
        const pa_context_state_t s = pulse().pa_context_get_state(state->context);
        if (s == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(s)) {
            // Read while the lock is still held, before the loop's thread can change it.
            const int code = pulse().pa_context_errno(state->context);
            pulse().pa_threaded_mainloop_unlock(state->loop);
            return std::unexpected(pulse_error("无法连接音频服务", "Cannot reach the sound server", code));
        }
        pulse().pa_threaded_mainloop_wait(state->loop);
    }

    static const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kAudioSampleRate, kAudioChannels};
    // Fragments of 20 ms: the recording takes audio at its frame pace.
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(pulse().pa_usec_to_bytes(20000, &spec))};
    std::optional<core::Error> failure;
    // A source that cannot start: the whole start fails, or with `keep_failed` the source keeps its
    // failure and the others go on.
    const auto refuse = [&](Source& source, core::Error error) {
        if (!keep_failed) failure = std::move(error);
        else source.failure = error.message();
    };
    for (auto& planned_source : planned) {
        Source& source = *planned_source;
        // Handed to the state before its stream exists, so the destructor releases the stream
        // whichever way start() ends. The reference stays good, since only the pointer moves.
        state->sources.push_back(std::move(planned_source));
        // Its endpoint could not be opened, so it keeps a null stream, which the wait below passes
        // over.
        if (source.failure) continue;
        source.stream = pulse().pa_stream_new(state->context, source.kind == AudioSourceKind::system ? "System sound" : "Microphone", &spec, nullptr);
        if (source.stream == nullptr) {
            refuse(source, pulse_error("无法创建录音流", "Cannot create the capture stream", pulse().pa_context_errno(state->context)));
            if (failure) break;
            continue;
        }
        // Both callbacks are in place before the connect, so the first packet and the first change
        // of state reach them.
        pulse().pa_stream_set_read_callback(source.stream, on_stream_read, &source);
        pulse().pa_stream_set_state_callback(source.stream, on_stream_state, &source);
        if (pulse().pa_stream_connect_record(source.stream, source.record_from.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            refuse(source, pulse_error("无法开始录音", "Cannot start capturing sound", pulse().pa_context_errno(state->context)));
            if (failure) break;
        }
    }
    // Wait until every stream is ready or has failed.
    while (!failure) {
        bool settled = true;
        for (const auto& source : state->sources) {
            if (source->stream == nullptr) continue;
            const pa_stream_state_t s = pulse().pa_stream_get_state(source->stream);
            if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED) {
                if (!keep_failed) {
                    failure = pulse_error("无法开始录音", "Cannot start capturing sound", pulse().pa_context_errno(state->context));
                    break;
                }
                // A failed stream that is kept does not hold up the others; on_stream_state() has
                // the reason for it.
                continue;
            }
            // One stream that is still connecting is enough to wait again.
            settled = settled && s == PA_STREAM_READY;
        }
        if (failure || settled) break;
        // Releases the loop's lock while it sleeps and takes it back on waking. As the states were
        // checked under that lock, no signal can slip in between check and sleep.
        pulse().pa_threaded_mainloop_wait(state->loop);
    }
    pulse().pa_threaded_mainloop_unlock(state->loop);
    if (failure) return std::unexpected(std::move(*failure));
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<PulseAudioCapture>(new PulseAudioCapture(std::move(state)));
}

// Gives interleaved floats, fewer than asked when the buffer runs short and none when it is empty.
// An index out of range throws.
std::vector<float> PulseAudioCapture::take(std::size_t index, std::size_t max_frames) {
    const std::lock_guard guard(state_->lock);
    auto& q = state_->sources.at(index)->samples;
    // Rounds down to whole pairs: with 10 floats buffered and `max_frames` 4, min(5, 4) × 2 takes
    // 8 floats and leaves 2.
    const std::size_t n = std::min(q.size() / kAudioChannels, max_frames) * kAudioChannels;
    std::vector<float> out(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

// True only for the moment of the call, as a packet may arrive once the lock is released.
std::size_t PulseAudioCapture::available(std::size_t index) const {
    const std::lock_guard guard(state_->lock);
    return state_->sources.at(index)->samples.size() / kAudioChannels;
}

// Needs no lock, because the list does not change after start().
std::size_t PulseAudioCapture::source_count() const { return state_->sources.size(); }

// Clears the samples only; the packet counts, the last level and the start time stay.
void PulseAudioCapture::discard() {
    const std::lock_guard guard(state_->lock);
    for (auto& source : state_->sources) source->samples.clear();
}

// Goes by the flag and not by the failure text, so a source whose endpoint could not be opened
// shows up in statuses() but not here. The flag stays set, so later calls report the fault again.
std::optional<core::Error> PulseAudioCapture::fault() const {
    const std::lock_guard guard(state_->lock);
    for (const auto& source : state_->sources)
        if (source->failed) return core::Error::unavailable({"录音流已中断，之后为静音", "A sound source stopped; silence follows"});
    return std::nullopt;
}

std::vector<AudioSourceStatus> PulseAudioCapture::statuses(std::chrono::steady_clock::time_point now) const {
    // Held for the whole list, so all the sources are seen at the same moment.
    const std::lock_guard guard(state_->lock);
    std::vector<AudioSourceStatus> out;
    for (const auto& source : state_->sources) {
        AudioSourceStatus status;
        status.requested_id = source->requested_id;
        status.device = source->device;
        status.notice = source->notice;
        status.failure = source->failure;
        status.fallback = source->fallback;
        status.packets = source->packets;
        status.frames = source->frames;
        status.kind = source->kind;
        // The order matters: a failed stream has the flag set too, and a stopped one keeps its
        // start time, so running is what remains when neither applies.
        if (source->failure) status.state = AudioSourceState::capture_error;
        else if (source->failed) status.state = AudioSourceState::stopped;
        else if (!source->started) status.state = AudioSourceState::waiting;
        else {
            status.state = AudioSourceState::running;
            status.running = now - *source->started;
        }
        // No level before the first packet. A source that stopped keeps its last one with a
        // growing age, which is set on the copy and not on the stored level.
        if (source->last_packet) {
            status.level = source->level;
            status.level->age = now - *source->last_packet;
        }
        out.push_back(std::move(status));
    }
    return out;
}

}  // namespace brivanta::recording
