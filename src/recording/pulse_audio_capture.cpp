#include "recording/pulse_audio_capture.hpp"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include <pulse/pulseaudio.h>

#include "recording/mp4_writer.hpp"

namespace brivanta::recording {
namespace {

// A source keeps at most ten seconds; older samples are dropped, as nobody takes them.
constexpr std::size_t kMaxBufferedFloats = kAudioSampleRate * kAudioChannels * 10;

core::Error pulse_error(const char* zh, const char* en, int code) {
    const std::string text = pa_strerror(code);
    return core::Error::unavailable({std::string(zh) + "：" + text, std::string(en) + ": " + text});
}

struct Source {
    PulseAudioCapture::State* owner = nullptr;
    pa_stream* stream = nullptr;
    std::deque<float> samples;
    bool failed = false;
};

}  // namespace

struct PulseAudioCapture::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::vector<std::unique_ptr<Source>> sources;
    mutable std::mutex lock;  // guards every source's samples and flags

    ~State() {
        if (loop != nullptr) pa_threaded_mainloop_stop(loop);
        for (auto& source : sources)
            if (source->stream != nullptr) {
                pa_stream_disconnect(source->stream);
                pa_stream_unref(source->stream);
            }
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr) pa_threaded_mainloop_free(loop);
    }
};

namespace {

void on_context_state(pa_context*, void* userdata) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void on_stream_read(pa_stream* stream, std::size_t, void* userdata) {
    auto* source = static_cast<Source*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        {
            const std::lock_guard guard(source->owner->lock);
            auto& q = source->samples;
            const std::size_t n = bytes / sizeof(float);
            // A hole (no data) is silence of its length.
            if (data == nullptr) {
                q.insert(q.end(), n, 0.0f);
            } else {
                const auto* f = static_cast<const float*>(data);
                q.insert(q.end(), f, f + n);
            }
            while (q.size() > kMaxBufferedFloats) q.pop_front();
        }
        pa_stream_drop(stream);
    }
}

void on_stream_state(pa_stream* stream, void* userdata) {
    auto* source = static_cast<Source*>(userdata);
    const pa_stream_state_t s = pa_stream_get_state(stream);
    if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED) {
        const std::lock_guard guard(source->owner->lock);
        source->failed = true;
    }
    pa_threaded_mainloop_signal(source->owner->loop, 0);
}

}  // namespace

PulseAudioCapture::PulseAudioCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
PulseAudioCapture::~PulseAudioCapture() = default;

core::Result<std::unique_ptr<PulseAudioCapture>> PulseAudioCapture::start(std::span<const AudioSourceKind> sources) {
    auto state = std::make_unique<State>();
    state->loop = pa_threaded_mainloop_new();
    if (state->loop == nullptr) return std::unexpected(core::Error::unavailable({"无法启动音频循环", "The audio loop cannot start"}));
    state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "Lumetra recording");
    if (state->context == nullptr) return std::unexpected(core::Error::unavailable({"无法连接音频服务", "Cannot reach the sound server"}));
    pa_context_set_state_callback(state->context, on_context_state, state->loop);
    if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::unexpected(pulse_error("无法连接音频服务", "Cannot reach the sound server", pa_context_errno(state->context)));
    pa_threaded_mainloop_lock(state->loop);
    if (pa_threaded_mainloop_start(state->loop) < 0) {
        pa_threaded_mainloop_unlock(state->loop);
        return std::unexpected(core::Error::unavailable({"无法启动音频循环", "The audio loop cannot start"}));
    }
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(state->context);
        if (s == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(s)) {
            const int code = pa_context_errno(state->context);
            pa_threaded_mainloop_unlock(state->loop);
            return std::unexpected(pulse_error("无法连接音频服务", "Cannot reach the sound server", code));
        }
        pa_threaded_mainloop_wait(state->loop);
    }

    static const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kAudioSampleRate, kAudioChannels};
    // Fragments of 20 ms: the recording takes audio at its frame pace.
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &spec))};
    std::optional<core::Error> failure;
    for (const AudioSourceKind kind : sources) {
        auto source = std::make_unique<Source>();
        source->stream = pa_stream_new(state->context, kind == AudioSourceKind::system ? "System sound" : "Microphone", &spec, nullptr);
        if (source->stream == nullptr) {
            failure = pulse_error("无法创建录音流", "Cannot create the capture stream", pa_context_errno(state->context));
            break;
        }
        source->owner = state.get();
        pa_stream_set_read_callback(source->stream, on_stream_read, source.get());
        pa_stream_set_state_callback(source->stream, on_stream_state, source.get());
        pa_stream* stream = source->stream;
        state->sources.push_back(std::move(source));
        const char* device = kind == AudioSourceKind::system ? "@DEFAULT_MONITOR@" : nullptr;
        if (pa_stream_connect_record(stream, device, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
            failure = pulse_error("无法开始录音", "Cannot start capturing sound", pa_context_errno(state->context));
            break;
        }
    }
    // Wait until every stream is ready or one failed.
    while (!failure) {
        bool all_ready = true;
        for (const auto& source : state->sources) {
            const pa_stream_state_t s = pa_stream_get_state(source->stream);
            if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED) {
                failure = pulse_error("无法开始录音", "Cannot start capturing sound", pa_context_errno(state->context));
                break;
            }
            all_ready = all_ready && s == PA_STREAM_READY;
        }
        if (failure || all_ready) break;
        pa_threaded_mainloop_wait(state->loop);
    }
    pa_threaded_mainloop_unlock(state->loop);
    if (failure) return std::unexpected(std::move(*failure));
    return std::unique_ptr<PulseAudioCapture>(new PulseAudioCapture(std::move(state)));
}

std::vector<float> PulseAudioCapture::take(std::size_t index, std::size_t max_frames) {
    const std::lock_guard guard(state_->lock);
    auto& q = state_->sources.at(index)->samples;
    const std::size_t n = std::min(q.size() / kAudioChannels, max_frames) * kAudioChannels;
    std::vector<float> out(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::size_t PulseAudioCapture::available(std::size_t index) const {
    const std::lock_guard guard(state_->lock);
    return state_->sources.at(index)->samples.size() / kAudioChannels;
}

std::size_t PulseAudioCapture::source_count() const { return state_->sources.size(); }

void PulseAudioCapture::discard() {
    const std::lock_guard guard(state_->lock);
    for (auto& source : state_->sources) source->samples.clear();
}

std::optional<core::Error> PulseAudioCapture::fault() const {
    const std::lock_guard guard(state_->lock);
    for (const auto& source : state_->sources)
        if (source->failed) return core::Error::unavailable({"录音流已中断，之后为静音", "A sound source stopped; silence follows"});
    return std::nullopt;
}

}  // namespace brivanta::recording
