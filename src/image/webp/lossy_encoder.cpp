/*
 * Turns a BGRA image into a lossy WebP file in memory and passes the finished bytes to a
 * ByteWriter in one write. Memory is priced before libwebp is loaded: the caller's bytes, the
 * image buffer and the modeled workspace must fit 256 MiB together. libwebp then calls back into
 * one sink on the encoding call's stack, which grows the output under the same budget, watches the
 * cancel flag and keeps the first reason to stop. After the encode, cancellation is looked at
 * first, then the sink's reason, then libwebp's own code.
 */
#include "image/webp/lossy_encoder.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <optional>

#include "image/webp/picture.hpp"
#include "image/webp/webp_library.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::uint64_t kBudgetBytes = 268'435'456;
// 4 MiB, used twice: as the fixed part of the modeled encoder memory, and alone as a cheap first
// test before the image is scanned for alpha.
constexpr std::uint64_t kReserveBytes = 4'194'304;
// Copies and scans look at the cancel flag once per slice. It must stay a multiple of 4, because
// the alpha scan counts on each slice starting at a pixel's first byte.
constexpr std::size_t kSliceBytes = 65'536;

Error cancelled() { return Error{core::ErrorKind::cancelled, {"WebP编码已取消", "WebP encoding canceled"}}; }
Error workspace_exceeded() {
    return Error::budget({"WebP编码的已建模工作区超过256MiB预算", "Modeled WebP encode workspace exceeds the 256 MiB budget"});
}
Error output_limit_exceeded() {
    return Error::budget({"WebP编码字节超过输出上限", "WebP encoded bytes exceed the output limit"});
}
Error invalid_writer_input() {
    return Error{core::ErrorKind::internal, {"WebP写出回调参数无效", "Invalid WebP writer callback input"}};
}

// Indexed by the numeric value of WebPEncodingError, so the order must follow libwebp's enum,
// which starts at VP8_ENC_OK = 0.
constexpr std::array<const char*, 12> kEncodingErrorNames = {
    "VP8_ENC_OK", "VP8_ENC_ERROR_OUT_OF_MEMORY", "VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY",
    "VP8_ENC_ERROR_NULL_PARAMETER", "VP8_ENC_ERROR_INVALID_CONFIGURATION", "VP8_ENC_ERROR_BAD_DIMENSION",
    "VP8_ENC_ERROR_PARTITION0_OVERFLOW", "VP8_ENC_ERROR_PARTITION_OVERFLOW", "VP8_ENC_ERROR_BAD_WRITE",
    "VP8_ENC_ERROR_FILE_TOO_BIG", "VP8_ENC_ERROR_USER_ABORT", "VP8_ENC_ERROR_LAST"};

Error encoding_failed(WebPEncodingError code) {
    // A negative code becomes a huge index here, so it gets the same fallback name as one past the
    // table.
    const auto index = static_cast<std::size_t>(code);
    const std::string name = index < kEncodingErrorNames.size() ? kEncodingErrorNames[index] : "VP8_ENC_ERROR_LAST";
    return Error{core::ErrorKind::internal, {"WebP编码失败：" + name, "WebP encoding failed: " + name}};
}

// a + b, or nullopt on overflow; an overflow counts as exceeding the budget.
std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
    // Compared by subtraction, because the sum itself would already have wrapped.
    if (a > std::numeric_limits<std::uint64_t>::max() - b) return std::nullopt;
    return a + b;
}

// An overflowed sum (nullopt) does not fit; a total of exactly 256 MiB does.
bool fits_budget(std::optional<std::uint64_t> total) { return total && *total <= kBudgetBytes; }

enum class SinkStatus { Running, OutputLimit, Workspace, Allocation, InvalidInput, Cancelled };

// Shared by the writer and the progress callback during one encode. `cancel` is dereferenced
// without a test, so it must be set before libwebp is given the sink.
struct WebpOutputSink {
    std::vector<std::uint8_t> output;
    const core::CancelToken* cancel = nullptr;
    std::uint64_t output_limit = 0;
    // What is held before any output: caller's bytes, image buffer and modeled workspace. The
    // output buffers are added on top at each growth and never stored here.
    std::uint64_t charged = 0;
    SinkStatus status = SinkStatus::Running;

    // The first reason stays, so a later callback can't hide the real cause.
    void fail(SinkStatus reason) {
        if (status == SinkStatus::Running) status = reason;
    }

    // Grows the buffer to exactly the length needed, charging the old and new buffers together.
    bool reserve(std::size_t additional) {
        if (cancel->is_cancelled()) {
            fail(SinkStatus::Cancelled);
            return false;
        }
        if (status != SinkStatus::Running) return false;
        const auto required = add(output.size(), additional);
        // A length equal to the limit passes. From 2^63 on it is refused whatever the limit, since
        // the iterator offsets below are signed.
        if (!required || *required > output_limit || *required >= (std::uint64_t{1} << 63)) {
            fail(SinkStatus::OutputLimit);
            return false;
        }
        if (*required <= output.capacity()) return true;
        // Both buffers exist during the copy. With 100 MiB charged, an old buffer of 60 MiB and
        // 100 MiB required, the sum is 260 MiB and growth is refused, though the new buffer alone
        // would fit.
        if (!fits_budget(add(charged, output.capacity()).and_then([&](auto v) { return add(v, *required); }))) {
            fail(SinkStatus::Workspace);
            return false;
        }
        std::vector<std::uint8_t> grown;
        try {
            grown.reserve(static_cast<std::size_t>(*required));
        } catch (const std::bad_alloc&) {
            fail(SinkStatus::Allocation);
            return false;
        }
        // reserve() may give more than was asked for, so the real capacity is tested again before
        // a byte is copied.
        if (grown.capacity() > output_limit ||
            !fits_budget(add(charged, output.capacity()).and_then([&](auto v) { return add(v, grown.capacity()); }))) {
            fail(SinkStatus::Workspace);
            return false;
        }
        for (std::size_t at = 0; at < output.size(); at += kSliceBytes) {
            if (cancel->is_cancelled()) {
                fail(SinkStatus::Cancelled);
                return false;
            }
            const auto end = std::min(output.size(), at + kSliceBytes);
            // The capacity is already there, so these inserts don't reallocate and the charge
            // stays true.
            grown.insert(grown.end(), output.begin() + static_cast<std::ptrdiff_t>(at),
                         output.begin() + static_cast<std::ptrdiff_t>(end));
        }
        // Moving the new buffer in frees the old one, which ends the double charge.
        output = std::move(grown);
        if (cancel->is_cancelled()) {
            fail(SinkStatus::Cancelled);
            return false;
        }
        return true;
    }
};

// Called once the sink has stopped. Running has no message of its own and shares the cancelled
// error.
Error status_error(SinkStatus status) {
    switch (status) {
    case SinkStatus::OutputLimit: return output_limit_exceeded();
    case SinkStatus::Workspace: return workspace_exceeded();
    case SinkStatus::Allocation:
        return Error::budget({"无法分配WebP输出缓冲", "Cannot allocate WebP output buffer"});
    case SinkStatus::InvalidInput: return invalid_writer_input();
    case SinkStatus::Cancelled:
    case SinkStatus::Running: break;
    }
    return cancelled();
}

// Follows libwebp's writer convention: 1 goes on, 0 ends the encode. It can be called many times
// for one file, and each call appends. Without a picture or sink there is nowhere to record a
// reason, so it just returns 0.
int write_webp_output(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    if (picture == nullptr || picture->custom_ptr == nullptr) return 0;
    auto& sink = *static_cast<WebpOutputSink*>(picture->custom_ptr);
    if (sink.cancel->is_cancelled()) {
        sink.fail(SinkStatus::Cancelled);
        return 0;
    }
    // Space is charged and reserved before the append, so the loop below only copies.
    if (!sink.reserve(size)) return 0;
    // Comes before the null test, so an empty write succeeds even with a null pointer.
    if (size == 0) return 1;
    if (data == nullptr) {
        sink.fail(SinkStatus::InvalidInput);
        return 0;
    }
    for (std::size_t at = 0; at < size; at += kSliceBytes) {
        if (sink.cancel->is_cancelled()) {
            sink.fail(SinkStatus::Cancelled);
            return 0;
        }
        sink.output.insert(sink.output.end(), data + at, data + std::min(size, at + kSliceBytes));
    }
    return 1;
}

// Same convention as the writer. It lets a cancel end the encode during stretches that write
// nothing, and also stops it once the sink has failed.
int report_webp_progress(int /*percent*/, const WebPPicture* picture) {
    if (picture == nullptr || picture->user_data == nullptr) return 0;
    auto& sink = *static_cast<WebpOutputSink*>(picture->user_data);
    if (!sink.cancel->is_cancelled()) return sink.status == SinkStatus::Running ? 1 : 0;
    sink.fail(SinkStatus::Cancelled);
    return 0;
}

core::Result<std::vector<std::uint8_t>> encode(const BgraImage& image, std::uint8_t quality,
                                               std::uint64_t resident_bytes, std::uint64_t output_limit,
                                               const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return cancelled();
    BRIVANTA_TRY_VOID(validate_webp_quality(quality));
    const std::uint64_t w = image.width;
    const std::uint64_t h = image.height;
    const std::uint64_t pixels = w * h;
    // Keeps `pixels * 4` below from wrapping.
    if (pixels > (std::uint64_t{1} << 62) - 1) return workspace_exceeded();
    // 8000 × 4000 is exactly 32,000,000 pixels and passes with a buffer of exactly 128,000,000
    // bytes. Rows must be packed without padding, because the import uses a stride of w * 4.
    if (w < 1 || w > WEBP_MAX_DIMENSION || h < 1 || h > WEBP_MAX_DIMENSION || pixels > 32'000'000 ||
        image.pixels.size() != pixels * 4) {
        return Error::bad_input({"WebP图片尺寸或BGRA缓冲无效", "Invalid WebP image dimensions or BGRA buffer"});
    }
    if (output_limit == 0) return output_limit_exceeded();
    // The capacity is charged, not the size, since spare room is held as well.
    const auto base = add(resident_bytes, image.pixels.capacity());
    // The model is never below this reserve, so an image refused here would be refused later too,
    // after a full scan.
    if (!base || !fits_budget(add(*base, kReserveBytes))) return workspace_exceeded();

    bool has_alpha = false;
    for (std::size_t at = 0; at < image.pixels.size(); at += kSliceBytes) {
        if (cancel.is_cancelled()) return cancelled();
        const auto end = std::min(image.pixels.size(), at + kSliceBytes);
        for (std::size_t i = at + 3; i < end; i += 4) {
            // One alpha byte other than 255 means libwebp will make an alpha plane, which the
            // model must price.
            if (image.pixels[i] != 255) {
                has_alpha = true;
                break;
            }
        }
    }
    const auto charged = add(*base, model_webp_encode_workspace(image.width, image.height, has_alpha));
    if (!fits_budget(charged)) return workspace_exceeded();

    BRIVANTA_TRY_VOID(load_webp());
    WebPConfig config;
    // Fills in the preset's defaults, so it has to run before the single fields are set.
    if (!webp_api().WebPConfigInitInternal(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality), WEBP_ENCODER_ABI_VERSION)) {
        return Error{core::ErrorKind::internal, {"WebP配置接口版本不兼容", "Incompatible WebP configuration API version"}};
    }
    config.lossless = 0;
    config.quality = static_cast<float>(quality);
    // Alpha is stored raw, and threads and sharp YUV stay off. The workspace model prices this
    // setup, so a change here needs a matching change there.
    config.alpha_compression = 0;
    config.alpha_filtering = 0;
    config.alpha_quality = 100;
    config.show_compressed = 0;
    config.preprocessing = 0;
    config.thread_level = 0;
    config.low_memory = 1;
    // Keeps the colour values under fully transparent pixels.
    config.exact = 1;
    config.use_sharp_yuv = 0;
    if (!webp_api().WebPValidateConfig(&config)) {
        return Error{core::ErrorKind::internal, {"WebP编码配置无效", "Invalid WebP encode configuration"}};
    }
    WebPPicture picture;
    if (!webp_api().WebPPictureInitInternal(&picture, WEBP_ENCODER_ABI_VERSION)) {
        return Error{core::ErrorKind::internal, {"WebP图片接口版本不兼容", "Incompatible WebP picture API version"}};
    }
    // Made after the init, so the free sees defined fields, and before the import, so every later
    // return frees the planes.
    const WebpPictureOwner owner(&picture);
    // Must be set before the import: it makes libwebp fill YUV 4:2:0 planes, the layout the model
    // counts, instead of an ARGB buffer.
    picture.use_argb = 0;
    picture.width = static_cast<int>(w);
    picture.height = static_cast<int>(h);
    if (cancel.is_cancelled()) return cancelled();
    if (!webp_api().WebPPictureImportBGRA(&picture, image.pixels.data(), static_cast<int>(w * 4))) {
        return encoding_failed(picture.error_code);
    }
    if (cancel.is_cancelled()) return cancelled();
    const auto half_width = static_cast<int>((w + 1) / 2);
    // Checks that libwebp allocated what was priced. A width of 101 must give a luma stride of 101
    // and a chroma stride of 51, with an alpha plane only if the scan found alpha.
    if (picture.use_argb != 0 || picture.argb != nullptr || picture.memory_argb_ != nullptr ||
        picture.y_stride != static_cast<int>(w) || picture.uv_stride != half_width ||
        (picture.a != nullptr) != has_alpha || (has_alpha && picture.a_stride != static_cast<int>(w))) {
        return Error{core::ErrorKind::internal, {"WebP原生导入布局与预算不符", "WebP native import layout differs from its budget"}};
    }
    WebpOutputSink sink;
    sink.cancel = &cancel;
    sink.output_limit = output_limit;
    sink.charged = *charged;
    picture.writer = write_webp_output;
    picture.custom_ptr = &sink;
    picture.progress_hook = report_webp_progress;
    picture.user_data = &sink;
    if (cancel.is_cancelled()) return cancelled();
    const int encoded = webp_api().WebPEncode(&config, &picture);
    const WebPEncodingError code = picture.error_code;
    if (cancel.is_cancelled()) return cancelled();
    // When a callback returns 0, libwebp reports a general write or abort error, so the sink's
    // more exact reason goes first.
    if (sink.status != SinkStatus::Running) return status_error(sink.status);
    if (!encoded) return encoding_failed(code);
    if (sink.output.empty()) return invalid_writer_input();
    if (!fits_budget(add(*base, sink.output.capacity()))) return workspace_exceeded();
    // A member isn't moved on return by itself; without std::move the whole file would be copied.
    return std::move(sink.output);
}

}  // namespace

core::Result<void> validate_webp_quality(std::uint8_t quality) {
    if (quality < 1 || quality > 100) {
        return Error::bad_input({"WebP质量须为1–100", "WebP quality must be 1–100"});
    }
    return core::ok();
}

// A 100 × 100 opaque image has 15,000 bytes of planes and 6,400 + 6,272 + 4,194,304 of encoder
// memory, 4,221,976 in all; alpha raises that to 4,251,977. The sums are unchecked, so the sides
// must be bounded first, as encode() does.
std::uint64_t model_webp_encode_workspace(std::uint32_t width, std::uint32_t height, bool has_alpha) {
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    const std::uint64_t pixels = w * h;
    const std::uint64_t half_w = (w + 1) / 2;
    const std::uint64_t half_h = (h + 1) / 2;
    const std::uint64_t planes = pixels + 2 * half_w * half_h + (has_alpha ? pixels : 0);
    const std::uint64_t row_scratch = 8 * half_w;
    const std::uint64_t encoder = 64 * w + 128 * ((w + 15) / 16) * ((h + 15) / 16) + kReserveBytes +
                                  (has_alpha ? pixels + std::max<std::uint64_t>(pixels + 1, 1024) : 0);
    // Row scratch and encoder memory count as alternatives, so only the larger is added to the
    // planes.
    return planes + std::max(row_scratch, encoder);
}

// `out` is untouched until the file is complete, so a failed or cancelled encode writes nothing.
core::Result<void> encode_webp_lossy(const BgraImage& image, const WebpLossyOptions& options, ByteWriter& out,
                                     const core::CancelToken& cancel) {
    auto bytes = encode(image, options.quality, options.resident_bytes, options.output_limit, cancel);
    // A cancel that arrives as the encode ends wins over both its result and its error.
    if (cancel.is_cancelled()) return cancelled();
    if (!bytes) return std::move(bytes).error();
    BRIVANTA_TRY_VOID(out.write(*bytes));
    return out.flush();
}

}  // namespace brivanta::image
