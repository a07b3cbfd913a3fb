/*
 * Converts decoded pixels to the built-in sRGB profile with LittleCMS, for single 8-bit images,
 * for series of 8-bit frames sharing one profile, and for 16-bit RGB or RGBA. Each conversion
 * checks its sizes and memory budget before allocating pixel buffers, and has its profiles
 * validated before LittleCMS opens them. The work then goes row by row through convert_bgra_rows
 * or convert_rgb16_rows, where a null transform means that colours are copied as they are. Alpha
 * bypasses the transform, and cancellation is tested between the steps and around each row.
 */
#include "image/colour/color_transform.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <lcms2.h>

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"
#include "image/colour/builtin_srgb_profile.hpp"
#include "image/colour/icc_profile_validation.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint32_t kMaxSide = 65'535;
constexpr std::uint64_t kMaxPixels = 32'000'000;
// The built-in profile is taken off the 256 MiB in advance, so the budget check only has to add up
// the pixels, the rows and the source profile.
constexpr std::uint64_t kMaxConversionBytes = 268'435'456 - kBuiltinSrgbProfileBytes;
constexpr std::uint64_t kMaxSourceProfileBytes = 4'194'304;

Error conversion_cancelled() {
    return Error(core::ErrorKind::cancelled, {"颜色变换已取消", "Color conversion canceled"});
}

core::Result<void> check_cancelled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return conversion_cancelled();
    return {};
}

// The array of five is four characters and the terminator. Exactly four bytes are compared, so the
// trailing space in "RGB " counts.
bool signature_is(const std::array<char, 4>& signature, const char (&expected)[5]) {
    return std::memcmp(signature.data(), expected, 4) == 0;
}

// The last error LittleCMS logged in one conversion's own context, so that concurrent decodes
// never see each other's messages.
class LcmsContext {
public:
    // The context keeps `this` as its user data, so the object must stay at its address for as
    // long as the context lives.
    LcmsContext() : context_(cmsCreateContext(nullptr, this)) {
        if (context_ != nullptr) cmsSetLogErrorHandlerTHR(context_, &LcmsContext::log);
    }
    // Whatever was opened in this context has to be released before this runs, so an owner
    // declares its LcmsContext ahead of the profile and transform handles.
    ~LcmsContext() {
        if (context_ != nullptr) cmsDeleteContext(context_);
    }
    // Deleting the copies also suppresses the implicit moves, which would leave the context
    // pointing at the old object.
    LcmsContext(const LcmsContext&) = delete;
    LcmsContext& operator=(const LcmsContext&) = delete;

    cmsContext get() const { return context_; }
    // The library's code and text where the colour system of the design shows its error code.
    std::string last_error() const {
        // A zero code means the handler has not run, as when a call returned null without logging
        // anything.
        if (code_ == 0) return "LittleCMS reported no error";
        return "LittleCMS error " + std::to_string(code_) + ": " + text_;
    }
    Error failure(const char* zh, const char* en) const {
        const std::string detail = last_error();
        return Error::bad_input({std::string(zh) + ": " + detail, std::string(en) + ": " + detail});
    }

private:
    // A static function because the library takes a plain function pointer; the object is found
    // again through the context's user data. A later error replaces an earlier one, and the text
    // is copied because the pointer is only good during the call.
    static void log(cmsContext context, cmsUInt32Number code, const char* text) {
        auto* self = static_cast<LcmsContext*>(cmsGetContextUserData(context));
        self->code_ = code;
        self->text_ = text != nullptr ? text : "";
    }

    cmsContext context_ = nullptr;
    cmsUInt32Number code_ = 0;
    std::string text_;
};

// LittleCMS uses void* for profiles and transforms alike. Separate deleter types make the two
// handles distinct, so one cannot be assigned to the other and released with the wrong call.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

core::Result<ProfileHandle> open_icc_profile(const LcmsContext& lcms,
                                             std::span<const std::uint8_t> bytes) {
    // The library takes a 32-bit length. Without this test the cast below would wrap:
    // 4,294,967,396 bytes would be passed as 100.
    if (bytes.size() > 0xffff'ffffULL)
        return Error::bad_input(
            {"ICC配置长度超出系统范围", "ICC profile length exceeds the system range"});
    ProfileHandle profile(cmsOpenProfileFromMemTHR(lcms.get(), bytes.data(),
                                                   static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile) return lcms.failure("无法打开ICC配置", "Could not open ICC profile");
    return profile;
}

// 16-bit rows get LittleCMS's finer precalculated table: with the default one, colours clipped at
// the gamut edge come out several 8-bit steps away from the exact result, worse than the 8-bit
// path, which defeats converting at 16 bits.
core::Result<TransformHandle> create_srgb_transform(const LcmsContext& lcms, void* source,
                                                    void* target,
                                                    cmsUInt32Number format = TYPE_BGR_8) {
    // The same format describes input and output, so the choice of row layout also selects the
    // precision. The default suits rows packed as blue, green, red.
    const cmsUInt32Number flags = format == TYPE_RGB_16 ? cmsFLAGS_HIGHRESPRECALC : 0;
    TransformHandle transform(cmsCreateTransformTHR(lcms.get(), source, format, target, format,
                                                    INTENT_RELATIVE_COLORIMETRIC, flags));
    if (!transform) return lcms.failure("无法创建颜色变换", "Could not create color transform");
    return transform;
}

// Returns a zero-filled buffer whose capacity does not exceed `bytes`, so the figures worked out
// by the budget checks hold for the memory really taken.
core::Result<std::vector<std::uint8_t>> allocate_color_buffer(std::uint64_t bytes) {
    std::vector<std::uint8_t> buffer;
    try {
        buffer.reserve(bytes);
    } catch (const std::bad_alloc&) {
        return Error::budget({"颜色像素分配失败", "Color pixel allocation failed"});
    }
    // reserve may provide more than was asked for, and the surplus would not be in the budget.
    if (buffer.capacity() > bytes)
        return Error::budget(
            {"颜色缓冲实际容量超过预留", "Color buffer capacity exceeds its reservation"});
    // Stays within the reserved storage, so it does not reallocate.
    buffer.resize(bytes);
    return buffer;
}

// The 8-bit row pipeline: each row's blue, green and red packed into triplets, run through
// `transform` (none: the identity) and unpacked beside the source's alpha into a new image.
core::Result<BgraImage> convert_bgra_rows(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                          std::uint32_t height, const ColorConversionSizes& sizes,
                                          void* transform, const core::CancelToken& cancel) {
    // The output and the two rows are what the budget check counted beside the source: 8 bytes for
    // each pixel and 6 for each column. A further buffer here would have to be added there.
    BRIVANTA_TRY(std::vector<std::uint8_t> output, allocate_color_buffer(sizes.output_bytes));
    BRIVANTA_TRY(std::vector<std::uint8_t> in_row, allocate_color_buffer(sizes.row_triplet_bytes));
    BRIVANTA_TRY(std::vector<std::uint8_t> out_row, allocate_color_buffer(sizes.row_triplet_bytes));
    for (std::uint32_t y = 0; y < height; ++y) {
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        // Relies on the caller having matched the span's length to the dimensions; rows are
        // contiguous, with no padding.
        const std::uint8_t* src = pixels.data() + y * sizes.row_stride;
        // Three of every four bytes are taken, leaving alpha behind: pixel 2 goes from source
        // bytes 8 to 10 to row bytes 6 to 8.
        for (std::uint32_t x = 0; x < width; ++x)
            std::memcpy(&in_row[3 * std::size_t{x}], src + 4 * std::size_t{x}, 3);
        if (transform == nullptr)
            out_row = in_row;
        else
            cmsDoTransform(transform, in_row.data(), out_row.data(), width);
        // Tested again after the transform, so a cancelled conversion stops before the row is
        // unpacked.
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        std::uint8_t* dst = output.data() + y * sizes.row_stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::memcpy(dst + 4 * std::size_t{x}, &out_row[3 * std::size_t{x}], 3);
            // Alpha comes from the source row, since the triplets that went through the transform
            // have none.
            dst[4 * std::size_t{x} + 3] = src[4 * std::size_t{x} + 3];
        }
    }
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    return BgraImage{std::move(output), {}, width, height};
}

// The fixed part of R: 4 MiB of the colour system's working memory and the built-in profile.
constexpr std::uint64_t kRgb16FixedResident = 4'194'304 + kBuiltinSrgbProfileBytes;

// Shared by the check made in advance and the checks made while allocating, so both refusals read
// the same.
Error rgb16_visible_budget_error() {
    return Error::budget({"16位颜色处理超过256MiB可见缓冲预算",
                          "16-bit color processing exceeds the 256 MiB visible-buffer budget"});
}

// Only reserves: the vector comes back empty and must be filled before it is indexed. A capacity
// above the request is not refused here; the caller counts the real capacity against the ceiling.
core::Result<std::vector<std::uint16_t>> allocate_rgb16_row(std::uint64_t samples) {
    std::vector<std::uint16_t> row;
    try {
        row.reserve(samples);
    } catch (const std::bad_alloc&) {
        return Error::budget({"16位颜色行分配失败", "16-bit color row allocation failed"});
    }
    return row;
}

// Packs each row's red, green and blue, runs `transform` over it (none: the identity), and
// narrows the result into BGRA. Every buffer is checked against the running figure R before it
// is reserved.
core::Result<BgraImage> convert_rgb16_rows(const Rgb16Source& source,
                                           const Rgb16ConversionSizes& sizes, void* transform,
                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // Three 16-bit samples for each pixel, so 6 bytes: a row 4,000 pixels wide takes 24,000.
    const std::uint64_t row_bytes = 6 * std::uint64_t{source.width};
    BRIVANTA_TRY(std::vector<std::uint8_t> output, allocate_color_buffer(sizes.output_bytes));
    const auto within = [&](std::initializer_list<std::uint64_t> terms) {
        return sum_fits(terms, kDecodeCeiling);
    };
    // Neither row exists yet, so both are counted at their planned size. After each reservation
    // the checks below replace the planned figure with the real capacity.
    if (!within({sizes.resident, output.capacity(), 2 * row_bytes}))
        return rgb16_visible_budget_error();
    BRIVANTA_TRY(std::vector<std::uint16_t> in_row, allocate_rgb16_row(sizes.packed_row_samples));
    // A row's capacity counts samples: twice that is its bytes.
    if (!within({sizes.resident, output.capacity(), 2 * in_row.capacity(), row_bytes}))
        return rgb16_visible_budget_error();
    BRIVANTA_TRY(std::vector<std::uint16_t> out_row, allocate_rgb16_row(sizes.packed_row_samples));
    if (!within({sizes.resident, output.capacity(), 2 * in_row.capacity(),
                 2 * out_row.capacity()})) {
        return rgb16_visible_budget_error();
    }
    // Both rows get their full length only now, after the last budget check. The lengths fit the
    // reserved capacity, so nothing is reallocated.
    in_row.assign(sizes.packed_row_samples, 0);
    out_row.assign(sizes.packed_row_samples, 0);
    const std::size_t channels = source.channels;
    for (std::uint32_t y = 0; y < source.height; ++y) {
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        const std::uint16_t* src = source.samples.data() + y * sizes.source_row_samples;
        // Copies the first three samples and steps by the channel count, so a fourth sample is
        // skipped. Pixel 2 of an RGBA row starts at sample 8 and is packed at sample 6.
        for (std::size_t x = 0; x < source.width; ++x)
            std::copy_n(src + x * channels, 3, &in_row[3 * x]);
        if (transform == nullptr)
            out_row = in_row;
        else
            cmsDoTransform(transform, in_row.data(), out_row.data(), source.width);
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        std::uint8_t* dst = output.data() + std::size_t{y} * 4 * source.width;
        for (std::size_t x = 0; x < source.width; ++x) {
            // The packed row is in red, green, blue order and the image in blue, green, red, so
            // indexes 0 and 2 change places during narrowing.
            dst[4 * x] = narrow_sample_16(out_row[3 * x + 2]);
            dst[4 * x + 1] = narrow_sample_16(out_row[3 * x + 1]);
            dst[4 * x + 2] = narrow_sample_16(out_row[3 * x]);
            // Alpha is narrowed straight from the source, past the transform; a three-channel
            // source gets opaque pixels.
            dst[4 * x + 3] = channels == 4 ? narrow_sample_16(src[x * channels + 3]) : 255;
        }
    }
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BgraImage image;
    image.width = source.width;
    image.height = source.height;
    image.pixels = std::move(output);
    return image;
}

} // namespace

// The one test for what may be converted, used both by the inspection and by the conversions. All
// three fields must match: a "prtr" profile with a "CMYK" colour space is refused, although its
// class is in the list.
bool is_convertible_icc_class(const IccSummary& summary) {
    const auto& device = summary.device_class;
    return signature_is(summary.colour_space, "RGB ") &&
           (signature_is(summary.connection_space, "XYZ ") ||
            signature_is(summary.connection_space, "Lab ")) &&
           (signature_is(device, "scnr") || signature_is(device, "mntr") ||
            signature_is(device, "prtr") || signature_is(device, "spac"));
}

// Validation comes first because the class test reads the summary it produces. The conversions
// also run this on the built-in target profile, so a mistake in its hand-written header would
// surface as an error here.
core::Result<void> check_icc_conversion_class(std::span<const std::uint8_t> profile) {
    BRIVANTA_TRY(const IccSummary summary, validate_icc_profile(profile));
    if (!is_convertible_icc_class(summary)) {
        return Error::bad_input({"颜色变换仅支持RGB输入、显示、输出或颜色空间配置，PCS须为XYZ或Lab",
                                 "Color conversion requires an RGB input, display, output or "
                                 "color-space profile with XYZ or Lab PCS"});
    }
    return {};
}

core::Result<ColorConversionSizes> check_color_conversion_budget(std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 std::uint64_t bgra_length,
                                                                 std::uint64_t profile_length) {
    // Widened before multiplying, so the product of two 32-bit sides cannot overflow even before
    // the limits are tested.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || pixels > kMaxPixels)
        return Error::budget({"颜色变换尺寸无效或超过3200万像素上限",
                              "Invalid color conversion dimensions or more than 32 million pixels"});
    // The row loops index by the dimensions alone, so this equality is what keeps their reads
    // inside the buffer.
    if (bgra_length != 4 * pixels)
        return Error::bad_input({"颜色变换的BGRA缓冲长度与尺寸不符",
                                 "Color conversion BGRA buffer length does not match its dimensions"});
    // Source and output images take 4 bytes a pixel each, and the two triplet rows 3 bytes a
    // column each. For 8,000 by 4,000 that is 48,000 + 256,000,000 = 256,048,000 bytes, which
    // leaves 12,386,868 for the profile.
    const auto memory = core::checked_add(6 * std::uint64_t{width}, 8 * pixels);
    // The order matters: the subtraction is reached only once the memory is known to be within the
    // limit, so it cannot wrap below zero. Adding the profile length instead could overflow.
    if (!memory || *memory > kMaxConversionBytes ||
        profile_length > kMaxConversionBytes - *memory)
        return Error::budget({"颜色变换的像素副本超过256MiB预算",
                              "Color conversion pixel copies exceed the 256 MiB budget"});
    // In order: bytes of the output image, bytes of one BGRA row, bytes of one row of triplets.
    return ColorConversionSizes{4 * pixels, 4 * std::uint64_t{width}, 3 * std::uint64_t{width}};
}

core::Result<BgraImage> convert_bgra_to_srgb(const BgraImage& image,
                                             std::span<const std::uint8_t> source_profile,
                                             const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    if (source_profile.size() > kMaxSourceProfileBytes)
        return Error::budget({"ICC配置超过4MiB上限", "ICC profile exceeds the 4 MiB limit"});
    BRIVANTA_TRY(const ColorConversionSizes sizes,
                 check_color_conversion_budget(image.width, image.height, image.pixels.size(),
                                               source_profile.size()));
    const auto target_profile = builtin_srgb_icc();
    BRIVANTA_TRY_VOID(check_icc_conversion_class(source_profile));
    BRIVANTA_TRY_VOID(check_icc_conversion_class(target_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // Equal bytes mean there is nothing to convert. The transform then stays null, LittleCMS opens
    // nothing, and the colours are copied without any rounding.
    const bool identity = std::ranges::equal(source_profile, target_profile);

    // The handles are declared before the buffers so that every path releases them last, in the
    // reverse order of acquisition.
    LcmsContext lcms;
    ProfileHandle source, target;
    TransformHandle transform;
    if (!identity) {
        BRIVANTA_TRY(source, open_icc_profile(lcms, source_profile));
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        BRIVANTA_TRY(target, open_icc_profile(lcms, target_profile));
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
        BRIVANTA_TRY(transform, create_srgb_transform(lcms, source.get(), target.get()));
        BRIVANTA_TRY_VOID(check_cancelled(cancel));
    }
    BRIVANTA_TRY(BgraImage converted, convert_bgra_rows(image.pixels, image.width, image.height,
                                                         sizes, transform.get(), cancel));
    // convert_bgra_rows sees only pixels and dimensions, so this member has to be carried over
    // from the source image here.
    converted.extra = image.extra;
    return converted;
}

// The transform of a frame converter with the context and profiles it was made from, released
// transform first. It never moves: the context's log handler points at it.
struct FrameColorConverter::Handles {
    // Members are destroyed in reverse order, so the context has to stay first: the transform and
    // both profiles must be gone before it is deleted.
    LcmsContext lcms;
    ProfileHandle source;
    ProfileHandle target;
    TransformHandle transform;
};

FrameColorConverter::FrameColorConverter(std::shared_ptr<const std::vector<std::uint8_t>> profile,
                                         std::unique_ptr<Handles> handles)
    : profile_(std::move(profile)), handles_(std::move(handles)) {}
// Moving a converter hands over only the pointer; the Handles object keeps its address on the
// heap, as its context requires. The move operations and the destructor are defined after Handles
// because deleting it needs the complete type.
FrameColorConverter::FrameColorConverter(FrameColorConverter&&) noexcept = default;
FrameColorConverter& FrameColorConverter::operator=(FrameColorConverter&&) noexcept = default;
FrameColorConverter::~FrameColorConverter() = default;

core::Result<FrameColorConverter>
create_frame_color_converter(std::shared_ptr<const std::vector<std::uint8_t>> profile,
                             const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // A missing profile is reported as an internal error, unlike a bad one, and must be caught
    // before the dereferences below.
    if (!profile) return Error::internal("帧颜色变换缺少配置");
    const auto target_profile = builtin_srgb_icc();
    BRIVANTA_TRY_VOID(check_icc_conversion_class(*profile));
    BRIVANTA_TRY_VOID(check_icc_conversion_class(target_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // A converter with no handles stands for the identity. It still keeps the profile, whose
    // length convert_frame_to_srgb counts in each frame's budget.
    if (std::ranges::equal(*profile, target_profile)) return FrameColorConverter(std::move(profile), nullptr);
    // Allocated before anything is opened, so the context is created at its final address and the
    // profiles are opened in it there.
    auto handles = std::make_unique<FrameColorConverter::Handles>();
    BRIVANTA_TRY(handles->source, open_icc_profile(handles->lcms, *profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BRIVANTA_TRY(handles->target, open_icc_profile(handles->lcms, target_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BRIVANTA_TRY(handles->transform,
                 create_srgb_transform(handles->lcms, handles->source.get(), handles->target.get()));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    return FrameColorConverter(std::move(profile), std::move(handles));
}

// Reuses the transform built by create_frame_color_converter, so a frame costs a budget check and
// the row loop but no profile parsing. The converter must not have been moved from, because its
// profile pointer is read without a test.
core::Result<BgraImage> convert_frame_to_srgb(const FrameColorConverter& converter,
                                              std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint8_t> bgra,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BRIVANTA_TRY(const ColorConversionSizes sizes,
                 check_color_conversion_budget(width, height, bgra.size(), converter.profile_->size()));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    void* transform = converter.handles_ ? converter.handles_->transform.get() : nullptr;
    return convert_bgra_rows(bgra, width, height, sizes, transform, cancel);
}

core::Result<Rgb16ConversionSizes>
check_16bit_color_budget(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                         std::uint64_t resident_bytes, std::uint64_t profile_length,
                         std::uint64_t output_budget) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Limits the sides, the pixel count and the channels first, so the products below stay far
    // from overflowing 64 bits.
    if ((channels != 3 && channels != 4) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide || pixels > kMaxPixels) {
        return Error::bad_input({"16位颜色尺寸、通道或缓冲长度无效",
                                 "Invalid 16-bit color dimensions, channels or buffer length"});
    }
    // The resident figure must cover at least the samples themselves. For 4,000 by 3,000 RGBA that
    // is 2 * 4 * 12,000,000 = 96,000,000 bytes, and the output budget must allow 48,000,000.
    if (resident_bytes < 2 * channels * pixels || output_budget < 4 * pixels) {
        return Error::budget({"16位颜色驻留或输出预算不足",
                              "Insufficient resident or output budget for 16-bit color"});
    }
    // Both terms come from the caller without an upper limit, so each addition is checked; an
    // overflow in the first carries through to the test below.
    const auto resident = core::checked_add(resident_bytes, profile_length);
    const auto total = resident ? core::checked_add(*resident, kRgb16FixedResident) : std::nullopt;
    if (!total) return Error::budget({"16位颜色预算溢出", "16-bit color budget overflow"});
    // The peak: resident memory, the BGRA output and two packed rows. With 96,000,000 resident
    // bytes, no profile and 4,000 by 3,000 pixels, the total is 100,194,892; the output adds
    // 48,000,000 and the rows 48,000, making 148,242,892 to compare with the ceiling.
    if (!sum_fits({*total, 4 * pixels, 6 * std::uint64_t{width}, 6 * std::uint64_t{width}},
                  kDecodeCeiling)) {
        return rgb16_visible_budget_error();
    }
    // The last field leaves out the output and the rows, because convert_rgb16_rows adds those
    // itself from their real capacities.
    return Rgb16ConversionSizes{4 * pixels, std::uint64_t{channels} * width,
                                3 * std::uint64_t{width}, *total};
}

core::Result<Rgb16ConversionSizes> check_16bit_color_input(const Rgb16Source& source,
                                                           std::uint64_t profile_length) {
    BRIVANTA_TRY(const Rgb16ConversionSizes sizes,
                 check_16bit_color_budget(source.width, source.height, source.channels,
                                          source.resident_bytes, profile_length,
                                          source.output_budget));
    // Compared in samples, not bytes, and only after the dimensions were limited. The row loop
    // reads by dimensions alone, so it depends on this match.
    if (source.samples.size() != sizes.source_row_samples * source.height) {
        return Error::bad_input({"16位颜色缓冲长度与尺寸不符",
                                 "16-bit color buffer length does not match its dimensions"});
    }
    return sizes;
}

core::Result<BgraImage> convert_rgb16_to_bgra(const Rgb16Source& source,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BRIVANTA_TRY(const Rgb16ConversionSizes sizes, check_16bit_color_input(source, 0));
    // With no transform the samples are only narrowed and reordered, and no profile counts towards
    // the budget. color_manage_rgb16_image falls back on this when a conversion is not due or has
    // failed.
    return convert_rgb16_rows(source, sizes, nullptr, cancel);
}

core::Result<BgraImage> convert_rgb16_to_srgb(const Rgb16Source& source,
                                              std::span<const std::uint8_t> source_profile,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // The profile's length is part of the running figure, so an input close to the ceiling can be
    // refused here and still pass convert_rgb16_to_bgra.
    BRIVANTA_TRY(const Rgb16ConversionSizes sizes,
                 check_16bit_color_input(source, source_profile.size()));
    const auto target_profile = builtin_srgb_icc();
    BRIVANTA_TRY_VOID(check_icc_conversion_class(source_profile));
    BRIVANTA_TRY_VOID(check_icc_conversion_class(target_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // The identity still goes through the row loop, since the samples have to be narrowed to 8
    // bits either way.
    if (std::ranges::equal(source_profile, target_profile))
        return convert_rgb16_rows(source, sizes, nullptr, cancel);
    // Declared before the handles, so it is destroyed after them on every return path.
    LcmsContext lcms;
    BRIVANTA_TRY(const ProfileHandle source_handle, open_icc_profile(lcms, source_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    BRIVANTA_TRY(const ProfileHandle target_handle, open_icc_profile(lcms, target_profile));
    BRIVANTA_TRY_VOID(check_cancelled(cancel));
    // TYPE_RGB_16 has to match how convert_rgb16_rows packs its rows; it also turns on the finer
    // precalculated table.
    BRIVANTA_TRY(const TransformHandle transform,
                 create_srgb_transform(lcms, source_handle.get(), target_handle.get(),
                                       TYPE_RGB_16));
    // No cancellation test is needed just before this call, because convert_rgb16_rows begins with
    // one.
    return convert_rgb16_rows(source, sizes, transform.get(), cancel);
}

} // namespace brivanta::image
