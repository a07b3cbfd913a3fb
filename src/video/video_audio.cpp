#include "video/video_audio.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "core/time.hpp"
#include "recording/audio_reader.hpp"
#include "recording/audio_time_stretch.hpp"
#include "recording/pulse_library.hpp"

namespace brivanta::video {

namespace {

constexpr std::size_t kPieceFrames = recording::kAudioReaderRate / 50;  // 20 ms

struct SimpleDeleter {
    void operator()(pa_simple* s) const { recording::pulse().pa_simple_free(s); }
};

// The server's 100 ms target buffer, which it fills before it starts playing, and one piece more.
constexpr MediaTime kPrebuffer = std::chrono::milliseconds(100) + std::chrono::milliseconds(20);

// The stretch that keeps the pitch at `rate`; none at rate 1 and at rates it does not offer,
// which stay silent.
std::optional<recording::TimeStretcher> stretcher_for(float rate) {
    if (rate == 1.0f) return std::nullopt;
    auto made = recording::TimeStretcher::create(static_cast<double>(rate));
    if (!made) return std::nullopt;
    return std::move(*made);
}

// Up to one piece of sound at the stretched rate, fed from `pending` and then the decoder as the
// stretch asks; none at the end of the sound or when the stretch fails.
std::optional<std::vector<std::int16_t>> stretched_piece(recording::TimeStretcher& stretcher,
                                                         std::vector<std::int16_t>& pending,
                                                         recording::AudioReader& reader) {
    constexpr std::size_t kChannels = recording::kAudioReaderChannels;
    for (int round = 0; round < 64; ++round) {
        if (!pending.empty()) {
            std::vector<recording::StereoFrame> frames(std::min<std::size_t>(pending.size() / kChannels, 4'800));
            for (std::size_t i = 0; i < frames.size(); ++i)
                frames[i] = {pending[i * kChannels] / 32768.0f, pending[i * kChannels + 1] / 32768.0f};
            auto taken = stretcher.push(frames);
            if (!taken) return std::nullopt;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(*taken * kChannels));
        }
        auto block = stretcher.pull(kPieceFrames);
        if (!block) return std::nullopt;
        if (!block->frames.empty()) {
            std::vector<std::int16_t> piece;
            piece.reserve(block->frames.size() * kChannels);
            for (const auto& f : block->frames) {
                for (const float v : {f.left, f.right})
                    piece.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * 32768.0f, -32768.0f, 32767.0f))));
            }
            return piece;
        }
        if (!block->needs_input || !pending.empty()) continue;
        auto chunk = recording::read_audio_chunk(reader);
        if (!chunk || !*chunk) return std::nullopt;
        pending.insert(pending.end(), (*chunk)->samples.begin(), (*chunk)->samples.end());
    }
    return std::nullopt;
}

MediaTime written_duration(std::uint64_t frames) {
    return MediaTime(static_cast<MediaTime::rep>(frames * 1'000'000'000ull / recording::kAudioReaderRate));
}

}  // namespace

struct VideoAudio::Shared {
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool playing = false;
    std::optional<MediaTime> start_at;  // where the next play begins
    std::uint64_t generation = 0;       // counts plays and pauses, so a piece decoded across one is dropped
    float rate = 1.0f;
    float volume = 1.0f;
    bool muted = false;
    bool stop = false;
    std::optional<core::BilingualText> text;
    std::optional<bool> output;
    std::uint64_t written = 0;
    // The clock of the sound heard: the position the last play started at, what was written since,
    // and the position heard at an instant, measured after each piece.
    std::uint64_t epoch = 0;
    std::int64_t clock_serial = 0;
    MediaTime anchor_from{0};
    std::uint64_t written_since_anchor = 0;
    std::optional<std::pair<MediaTime, QpcInstant>> heard;
    AudioTrackChoice choice;
    std::optional<std::pair<AudioTrackChoice, MediaTime>> wanted;  // a switch not yet made
    std::optional<std::vector<int>> streams;
};

namespace {

void run_audio(VideoAudio::Shared& s, const std::filesystem::path& path) {
    auto opened = recording::open_audio_reader(path);
    if (!opened || !*opened) {
        std::lock_guard lock(s.mutex);
        if (!opened) s.text = opened.error().message();
        s.output = false;
        s.streams.emplace();
        return;
    }
    std::unique_ptr<recording::AudioReader> reader = std::move(**opened);
    {
        std::lock_guard lock(s.mutex);
        s.streams = recording::audio_stream_numbers(*reader);
    }
    static const pa_sample_spec spec{PA_SAMPLE_S16LE, recording::kAudioReaderRate,
                                     static_cast<std::uint8_t>(recording::kAudioReaderChannels)};
    const std::uint32_t frame_bytes = recording::kAudioReaderChannels * sizeof(std::int16_t);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(recording::kAudioReaderRate / 10) * frame_bytes;
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    if (auto loaded = recording::load_pulse(); !loaded) {
        std::lock_guard lock(s.mutex);
        const auto& why = loaded.error().message();
        s.text = core::BilingualText{"预览声音不可用：" + why.zh, "Preview audio unavailable: " + why.en};
        s.output = false;
        return;
    }
    int error = 0;
    std::unique_ptr<pa_simple, SimpleDeleter> server(
        recording::pulse().pa_simple_new(nullptr, "Lumetra", PA_STREAM_PLAYBACK, nullptr, "video", &spec, nullptr, &buffer, &error));
    if (!server) {
        std::lock_guard lock(s.mutex);
        const std::string why = recording::pulse().pa_strerror(error);
        s.text = core::BilingualText{"预览声音不可用：" + why, "Preview audio unavailable: " + why};
        s.output = false;
        return;
    }
    std::vector<std::int16_t> pending;  // decoded, not yet written
    bool flushed = true;
    // At rates other than 1 the sound goes through a stretch that keeps its pitch; a seek, a
    // switch or a new rate starts it afresh (`stretch_rate` 0 asks for that).
    std::optional<recording::TimeStretcher> stretcher;
    float stretch_rate = 1.0f;
    std::uint64_t output_since_anchor = 0;  // frames written since the last play, at the output's rate
    std::unique_lock lock(s.mutex);
    s.output = true;
    while (!s.stop) {
        if (s.wanted) {
            const auto [choice, from] = *s.wanted;
            s.wanted.reset();
            lock.unlock();
            pending.clear();
            stretch_rate = 0.0f;
            (void)recording::pulse().pa_simple_flush(server.get(), &error);
            // Off keeps the stream it had and plays silence; the others read their stream anew.
            core::Result<void> switched = core::ok();
            if (choice.kind != AudioChoiceKind::Off) {
                auto next = recording::open_audio_reader(
                    path, choice.kind == AudioChoiceKind::Stream ? std::optional<int>(choice.stream) : std::nullopt);
                if (next && *next) {
                    reader = std::move(**next);
                } else if (!next) {
                    switched = std::unexpected(next.error());
                }
            }
            if (switched) switched = recording::seek_audio_reader(*reader, from);
            lock.lock();
            if (switched) {
                s.choice = choice;
            } else {
                s.text = switched.error().message();
            }
            continue;
        }
        if (!s.playing) {
            if (!flushed) {
                // What the server still holds is dropped, so a pause is heard at once.
                lock.unlock();
                (void)recording::pulse().pa_simple_flush(server.get(), &error);
                lock.lock();
                flushed = true;
                continue;
            }
            s.wake.wait(lock);
            continue;
        }
        flushed = false;
        const std::uint64_t generation = s.generation;
        if (s.start_at) {
            const MediaTime from = *s.start_at;
            s.start_at.reset();
            s.anchor_from = from;
            s.written_since_anchor = 0;
            s.heard.reset();
            lock.unlock();
            pending.clear();
            stretch_rate = 0.0f;
            output_since_anchor = 0;
            (void)recording::pulse().pa_simple_flush(server.get(), &error);
            auto sought = recording::seek_audio_reader(*reader, from);
            lock.lock();
            if (!sought) {
                s.text = sought.error().message();
                s.playing = false;
            }
            continue;
        }
        const float rate = s.rate;
        if (rate != stretch_rate) {
            stretcher = stretcher_for(rate);
            stretch_rate = rate;
        }
        const bool audible_rate = rate == 1.0f || stretcher.has_value();
        const float gain = s.muted || !audible_rate || s.choice.kind == AudioChoiceKind::Off ? 0.0f : s.volume;
        lock.unlock();
        std::vector<std::int16_t> piece;
        if (stretcher) {
            auto made = stretched_piece(*stretcher, pending, *reader);
            if (!made) {
                lock.lock();
                // The end of the sound (or a damaged packet): silent until the next play.
                if (generation == s.generation) s.playing = false;
                continue;
            }
            piece = std::move(*made);
        } else {
            if (pending.size() < kPieceFrames * recording::kAudioReaderChannels) {
                auto chunk = recording::read_audio_chunk(*reader);
                if (!chunk || !*chunk) {
                    lock.lock();
                    if (generation == s.generation) s.playing = false;
                    continue;
                }
                pending.insert(pending.end(), (*chunk)->samples.begin(), (*chunk)->samples.end());
            }
            const std::size_t take = std::min(pending.size(), kPieceFrames * recording::kAudioReaderChannels);
            piece.assign(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(take));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(take));
        }
        const std::size_t count = piece.size();
        for (std::int16_t& sample : piece) sample = static_cast<std::int16_t>(std::lround(static_cast<float>(sample) * gain));
        const bool written = recording::pulse().pa_simple_write(server.get(), piece.data(), piece.size() * sizeof(std::int16_t), &error) == 0;
        const std::uint64_t out_frames = count / recording::kAudioReaderChannels;
        // What the written frames cover of the source: the stretch plays `rate` source frames in one.
        const auto source_frames = static_cast<std::uint64_t>(std::llround(static_cast<double>(out_frames) * rate));
        output_since_anchor += out_frames;
        // The server reports its latency once the stream plays: asked while it still fills its
        // first buffer after a start or a flush, the call would wait for that.
        const bool started = written_duration(output_since_anchor) > kPrebuffer;
        const pa_usec_t latency = written && started ? recording::pulse().pa_simple_get_latency(server.get(), &error) : 0;
        const std::optional<QpcInstant> measured = core::monotonic_now_qpc();
        lock.lock();
        if (!written) {
            const std::string why = recording::pulse().pa_strerror(error);
            s.text = core::BilingualText{"预览声音不可用：" + why, "Preview audio unavailable: " + why};
            s.playing = false;
            continue;
        }
        s.written += out_frames;
        if (generation != s.generation) continue;
        s.written_since_anchor += stretcher ? source_frames : out_frames;
        if (started && measured && latency != static_cast<pa_usec_t>(-1)) {
            // The server's latency is output time; the source moves `rate` times as fast.
            const auto behind = std::chrono::microseconds(stretcher ? std::llround(static_cast<double>(latency) * rate)
                                                                    : static_cast<long long>(latency));
            s.heard = std::pair{s.anchor_from + written_duration(s.written_since_anchor) - behind, *measured};
        }
    }
    lock.unlock();
    (void)recording::pulse().pa_simple_flush(server.get(), &error);
}

}  // namespace

VideoAudio::VideoAudio(std::filesystem::path path) : shared_(std::make_shared<Shared>()) {
    try {
        thread_ = core::NamedThread("brivanta-video-audio",
                                    [shared = shared_, path = std::move(path)](core::CancelToken) -> core::Result<void> {
                                        run_audio(*shared, path);
                                        return {};
                                    });
    } catch (const std::system_error& failed) {
        std::lock_guard lock(shared_->mutex);
        shared_->text = core::BilingualText{std::string("预览声音不可用：") + failed.what(),
                                            std::string("Preview audio unavailable: ") + failed.what()};
    }
}

VideoAudio::~VideoAudio() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->wake.notify_all();
    thread_.join();
}

void VideoAudio::play(MediaTime from, std::uint64_t epoch) {
    std::lock_guard lock(shared_->mutex);
    shared_->playing = true;
    shared_->start_at = from;
    shared_->epoch = epoch;
    ++shared_->clock_serial;
    shared_->heard.reset();
    ++shared_->generation;
    shared_->wake.notify_all();
}

void VideoAudio::pause() {
    std::lock_guard lock(shared_->mutex);
    shared_->playing = false;
    ++shared_->generation;
    shared_->wake.notify_all();
}

void VideoAudio::set_rate(float rate) {
    std::lock_guard lock(shared_->mutex);
    shared_->rate = rate;
}

void VideoAudio::set_volume(float volume) {
    std::lock_guard lock(shared_->mutex);
    shared_->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : shared_->volume;
}

void VideoAudio::set_muted(bool muted) {
    std::lock_guard lock(shared_->mutex);
    shared_->muted = muted;
}

std::optional<core::BilingualText> VideoAudio::text() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->text;
}

void VideoAudio::choose(AudioTrackChoice choice, MediaTime position) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->output != true || choice.kind == AudioChoiceKind::Unavailable) return;
    shared_->wanted = std::make_pair(choice, position);
    shared_->wake.notify_all();
}

AudioTrackChoice VideoAudio::selection() const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->output != true) return {AudioChoiceKind::Unavailable, -1};
    return shared_->choice;
}

bool VideoAudio::switching() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->wanted.has_value();
}

std::optional<std::vector<int>> VideoAudio::audio_streams() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->streams;
}

std::optional<bool> VideoAudio::has_output() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->output;
}

AudioClockSnapshot VideoAudio::clock_snapshot(QpcInstant instant) const {
    std::lock_guard lock(shared_->mutex);
    const Shared& s = *shared_;
    AudioClockSnapshot snapshot;
    snapshot.serial = s.clock_serial;
    snapshot.instant = instant;
    snapshot.state = s.playing ? 1 : 2;
    snapshot.epoch = s.epoch;
    if (!s.heard) return snapshot;
    const auto [heard, at] = *s.heard;
    const MediaTime limit = s.anchor_from + written_duration(s.written_since_anchor);
    MediaTime position = heard;
    if (s.playing) {
        const auto since = static_cast<std::int64_t>(instant) - static_cast<std::int64_t>(at);
        position += MediaTime(since * 100);
    }
    snapshot.advancing = s.playing && position < limit;
    position = std::max(std::min(position, limit), MediaTime(0));
    snapshot.position = MediaTimestamp{position.count() / 1'000'000'000,
                                       static_cast<std::uint32_t>(position.count() % 1'000'000'000)};
    return snapshot;
}

std::uint64_t VideoAudio::written_frames() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->written;
}

}  // namespace brivanta::video
