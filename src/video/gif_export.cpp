/*
 * Drives a conversion from the opened video to the encoded GIF. The first pass decodes sampled
 * frames into a colour histogram and, when the estimate allows, keeps their keys in a
 * GifFrameCache; the histogram then becomes the palette. For the second pass a lambda supplies
 * indexed frames to run_gif_encoding_pass, from the cache or from a rewound or reopened reader.
 * One GifProgressState spans the job: decoding reports up to 0.35, the palette continues to 0.45
 * and encoding takes the rest.
 */
#include "video/gif_export.hpp"

#include <algorithm>
#include <cmath>

#include "gif_codec/pixels.hpp"
#include "image/decode/image_collection.hpp"
#include "recording/gif_segment_sampler.hpp"
#include "recording/video_reader.hpp"
#include "video/gif_frame_cache.hpp"

namespace brivanta::video {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kDefaultMaxSide = 1280;
// GIF stores width and height in 16 bits; the narrowing casts for the encoding pass rely on this
// limit.
constexpr std::uint32_t kGifDimensionLimit = 65535;

core::Error job_error(const char* zh) { return core::Error::untranslated(core::ErrorKind::bad_input, zh); }

// The palette builder's error is only text, so a cancellation is told from a failure by comparing
// it.
core::Error codec_error(const std::string& text) {
    return text == gif_codec::kCancelledText ? gif_cancelled() : job_error(text.c_str());
}

std::uint32_t clamped_fps(std::uint32_t fps) { return std::clamp<std::uint32_t>(fps, 1, 15); }

// Rounds to the nearest nanosecond by adding half the divisor: 15 fps gives 66,666,667. The clamp
// turns 0 fps into 1, so the divisor is never zero.
GifDuration frame_interval(std::uint32_t fps) {
    const std::int64_t f = clamped_fps(fps);
    return GifDuration((1'000'000'000 + f / 2) / f);
}

// Where frames come from in either pass: the segment sampler for a range, else the reader read
// forward one interval at a time.
class DecodedFrames {
public:
    DecodedFrames(recording::VideoReader& reader, std::optional<recording::GifSegmentSampler> sampler, GifDuration interval)
        : reader_(&reader), sampler_(std::move(sampler)), interval_(interval) {}
    core::Result<std::optional<recording::VideoFrame>> next(GifProgressState& progress) {
        if (sampler_) return sampler_->next(*reader_, [&progress] { return progress.check(); });
        BRIVANTA_TRY(std::optional<recording::VideoFrame> frame, recording::read_video_frame_after(*reader_, target_));
        // The next target counts from the frame actually read: at a 100 ms interval, a frame at
        // 130 ms sets it to 230 ms, with no catching up to a fixed grid.
        if (frame) target_ = frame->time + interval_;
        return frame;
    }
    // Needed after a rewind or reopen: the old pointer may be to a destroyed reader, and the old
    // target would skip the start of the video.
    void reset(recording::VideoReader& reader, std::optional<recording::GifSegmentSampler> sampler) {
        reader_ = &reader;
        sampler_ = std::move(sampler);
        target_ = GifDuration(0);
    }

private:
    recording::VideoReader* reader_;
    std::optional<recording::GifSegmentSampler> sampler_;
    GifDuration interval_;
    GifDuration target_{0};
};

}  // namespace

GifKeyEstimate gif_keys_fit_in_memory(GifDuration length, std::uint64_t output_pixels, std::uint32_t fps) {
    GifKeyEstimate estimate;
    if (length <= GifDuration::zero() || output_pixels == 0) return estimate;
    const std::int64_t step = 1'000'000'000 / clamped_fps(fps) - 1'000'000;
    // Rounds up and adds one: 1 s at 10 fps has a step of 99 ms, so 11 + 1 = 12 frames. At 640 ×
    // 360 and two bytes a key that is 5,529,600 bytes, within the budget.
    const auto frames = static_cast<std::uint64_t>((length.count() + step - 1) / step) + 1;
    std::uint64_t bytes = 0;
    // An overflow in either product counts as not fitting.
    estimate.fits = !__builtin_mul_overflow(frames, output_pixels, &bytes) && !__builtin_mul_overflow(bytes, 2ull, &bytes) &&
                    bytes <= kGifKeyBudget;
    return estimate;
}

core::Result<GifOutputSize> gif_output_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
    const std::uint32_t longer = std::max(width, height);
    GifOutputSize size{width, height};
    if (longer > limit) {
        // For 1920 × 1080 and a limit of 1280, s is 2/3 and the result 1280 × 720. A side that
        // rounds to 0, such as the 1 in 4000 × 1, becomes 1.
        const double s = static_cast<double>(limit) / longer;
        const auto scaled = [s](std::uint32_t v) {
            const double r = std::clamp(std::round(v * s), 0.0, 4294967295.0);
            return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(r));
        };
        size = {scaled(width), scaled(height)};
    }
    if (size.width > kGifDimensionLimit || size.height > kGifDimensionLimit) return job_error("GIF 尺寸超出格式上限");
    return size;
}

core::Result<GifConversionStats> run_gif_export(const std::filesystem::path& source, const GifStagingFile& target,
                                             std::uint32_t fps, const GifExportProgress& callback,
                                             const std::optional<GifExportOptions>& options) {
    GifProgressState progress(callback);
    if (options && !progress.report(0)) return gif_cancelled_pair();
    GifConversionStats report;
    auto stage = Clock::now();
    BRIVANTA_TRY(std::unique_ptr<recording::VideoReader> reader, recording::open_video_reader_with_fallback(source));
    add_elapsed_ms(stage, report.decoder_open_ms);
    const std::uint32_t w = reader->width();
    const std::uint32_t h = reader->height();
    if (w == 0 || h == 0) return job_error("GIF 来源尺寸无效");
    BRIVANTA_TRY(const GifOutputSize out, gif_output_size(w, h, options ? options->max_side : kDefaultMaxSide));
    const GifDuration interval = frame_interval(fps);

    GifDuration range_start{0};
    GifDuration length = reader->duration();
    std::optional<recording::GifSegmentSampler> sampler;
    if (options) {
        // The range can be resolved only after the reader is open, since a missing end takes its
        // duration.
        BRIVANTA_TRY(const GifRange range, resolve_gif_export_range(*options, reader->duration()));
        range_start = range.start;
        length = range.end - range.start;
        if (length < std::chrono::milliseconds(10))
            return core::Error::bad_input({"GIF 片段至少需要 10 毫秒，时长按 10 毫秒量化",
                                           "A GIF segment must be at least 10 ms; timing is quantized to 10 ms"});
        BRIVANTA_TRY(sampler, recording::GifSegmentSampler::create(range.start, range.end, fps));
    }
    // The floor of 0.001 keeps the progress divisions finite when the duration is zero.
    const double range_seconds =
        length > std::chrono::milliseconds(1) ? std::chrono::duration<double>(length).count() : 0.001;

    const gif_codec::FrameScaler scaler({w, h}, {out.width, out.height});
    gif_codec::ColorHistogram histogram;
    const std::uint64_t pixels = static_cast<std::uint64_t>(out.width) * out.height;
    std::optional<GifFrameCache> cache;
    report.width = out.width;
    report.height = out.height;
    report.strategy = "two-pass-seek";
    if (gif_keys_fit_in_memory(length, pixels, fps).fits) {
        // The estimate may still fall short; the cache then spills to a file in the target's
        // folder instead of failing.
        BRIVANTA_TRY(cache, GifFrameCache::create(target.path(), pixels, kGifKeyBudget));
        report.strategy = "cached-keys";
    }
    if (!progress.report(0)) return gif_cancelled();

    DecodedFrames decoded(*reader, sampler, interval);
    const GifCancelCheck cancel = progress.cancel_check();
    for (;;) {
        stage = Clock::now();
        BRIVANTA_TRY(std::optional<recording::VideoFrame> frame, decoded.next(progress));
        add_elapsed_ms(stage, report.decode_ms);
        if (!frame) break;
        ++report.sampled_frames;
        const double t = std::chrono::duration<double>(frame->time).count();
        // At 2 s of a 10 s range this is 0.07; times past the range stay at 0.35.
        const float p = std::min(0.35f, static_cast<float>(t * 0.35 / range_seconds));
        if (!progress.report(p)) return gif_cancelled();
        stage = Clock::now();
        if (!cache) {
            gif_codec::sample_frame_histogram(scaler, histogram, frame->pixels);
            add_elapsed_ms(stage, report.histogram_sample_ms);
            // The histogram call takes no cancel check, so cancellation is asked again after it.
            if (!progress.report(p)) return gif_cancelled();
        } else {
            // Computes the keys and fills the histogram in one go; an empty result means the check
            // asked to stop.
            auto keys = gif_codec::compute_frame_keys(scaler, histogram, frame->pixels, cancel);
            add_elapsed_ms(stage, report.prepare_keys_ms);
            if (!keys) return gif_cancelled();
            stage = Clock::now();
            BRIVANTA_TRY_VOID(cache->push({std::move(*keys), frame->time}, cancel));
            add_elapsed_ms(stage, report.cache_write_ms);
        }
    }
    // The cached route decodes nothing more, so the decoder is released before the palette is
    // built. `decoded` still points to the destroyed reader, so this route must not call it.
    if (cache) reader.reset();

    const auto palette_progress = [&progress](float q) { return progress.report(0.35f + 0.1f * q); };
    stage = Clock::now();
    // Both builders consume the histogram, so every sampled frame must be in it by now.
    auto built = options ? gif_codec::build_gif_palette(std::move(histogram), options->colors, palette_progress)
                         : gif_codec::build_full_gif_palette(std::move(histogram), palette_progress);
    add_elapsed_ms(stage, report.palette_ms);
    if (!built) return codec_error(built.error());
    const gif_codec::GifPalette& palette = *built;

    if (cache) {
        report.key_memory_peak_bytes = cache->peak_memory_bytes();
        report.key_spilled_bytes = cache->spilled_bytes();
        BRIVANTA_TRY_VOID(cache->begin_read());
    } else {
        if (!progress.report(0.45f)) return gif_cancelled();
        stage = Clock::now();
        const bool rewound = recording::seek_source_reader(*reader, GifDuration(0)).has_value();
        add_elapsed_ms(stage, report.seek_ms);
        if (!rewound) {
            if (options) BRIVANTA_TRY_VOID(image::check_local_file_path(source));
            stage = Clock::now();
            BRIVANTA_TRY(reader, recording::open_video_reader_with_fallback(source));
            add_elapsed_ms(stage, report.decoder_open_ms);
            // The scaler was built for w × h, so a source of another size cannot be replayed
            // through it.
            if (reader->width() != w || reader->height() != h) return job_error("GIF重放来源尺寸发生变化");
            report.strategy = "two-pass-reopen";
        }
        // The first sampler has already run through the range, so the second pass starts a new one
        // over the same bounds.
        std::optional<recording::GifSegmentSampler> fresh;
        if (options) {
            BRIVANTA_TRY(fresh, recording::GifSegmentSampler::create(range_start, range_start + length, fps));
        }
        decoded.reset(*reader, std::move(fresh));
    }

    // Captures locals by reference, so it may run only while this function does, as in the call
    // below. It returns an empty optional at the end of the source, which ends the pass's loop.
    const GifFrameSource frames = [&]() -> core::Result<std::optional<GifPassFrame>> {
        GifPassFrame pass_frame;
        auto at = Clock::now();
        if (cache) {
            BRIVANTA_TRY(std::optional<GifKeyFrame> keys, cache->next(cancel));
            add_elapsed_ms(at, report.cache_read_ms);
            if (!keys) return std::optional<GifPassFrame>();
            at = Clock::now();
            pass_frame = {gif_codec::map_keys_to_indices(palette, keys->keys), keys->time};
        } else {
            if (!progress.check()) return gif_cancelled();
            BRIVANTA_TRY(std::optional<recording::VideoFrame> frame, decoded.next(progress));
            add_elapsed_ms(at, report.decode_ms);
            if (!frame) return std::optional<GifPassFrame>();
            at = Clock::now();
            pass_frame = {gif_codec::index_frame_directly(scaler, frame->pixels, palette), frame->time};
        }
        add_elapsed_ms(at, report.index_ms);
        return std::optional<GifPassFrame>(std::move(pass_frame));
    };
    const GifEncodingInputs inputs{static_cast<std::uint16_t>(out.width), static_cast<std::uint16_t>(out.height), interval,
                                   length, range_seconds, options.has_value()};
    GifPassTimes times;
    BRIVANTA_TRY_VOID(run_gif_encoding_pass(target, inputs, palette, frames, progress, times));
    report.difference_ms = times.difference_ms;
    report.submit_ms = times.submit_ms;
    report.finish_ms = times.finish_ms;
    // Derived from the strategy text, so a new strategy name would count as two passes.
    report.decode_passes = report.strategy == "cached-keys" ? 1 : 2;
    return report;
}

}  // namespace brivanta::video
