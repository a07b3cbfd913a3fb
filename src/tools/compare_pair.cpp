/*
 * Prepares the two images of a comparison within limits on pixels and resident memory. There are
 * two ways in: load_compare_image decodes a file against the pixels still available, and
 * resolve_compare_sources takes two tool results, decoding those that are still encoded. The
 * second side is resolved after the first, with the first one's bytes added to what is already
 * held. Cancellation is checked between the costly steps and is passed on as it is, while file
 * errors gain the image's name.
 */
#include "tools/compare_pair.hpp"

#include "core/checked_math.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "image/image_limits.hpp"
#include "tools/image_tool_preview.hpp"
#include "tools/processing_limits.hpp"

namespace brivanta::tools {

namespace {

// The largest pixel count whose four bytes per pixel still fit in 64 bits: 4 × (2^62 - 1) is 2^64
// - 4.
constexpr std::uint64_t kLargestRemainder = (std::uint64_t{1} << 62) - 1;
constexpr std::uint64_t kPairPixelBytes = 268'435'456;

core::Error reservation_overflow() {
    return core::Error::budget({"对照驻留预算溢出", "Comparison resident budget overflow"});
}

// A tool's image as it is, or its file bytes decoded beside the `base` bytes already held.
core::Result<std::shared_ptr<const image::BgraImage>> resolve_compare_source(const CompareSource& source, std::uint64_t base,
                                                                             const core::CancelToken& cancel) {
    // Sharing the pointer makes no pixel copy, so both sides may end up as the same image;
    // compare_pair_bytes relies on that identity.
    if (const auto* shared = std::get_if<std::shared_ptr<const image::BgraImage>>(&source)) return *shared;
    BRIVANTA_TRY(image::BgraImage decoded,
                 read_back_encoded(*std::get<std::shared_ptr<const CompressionResult>>(source), base, cancel));
    return std::make_shared<const image::BgraImage>(std::move(decoded));
}

// A cancellation keeps its original error so that callers can still recognise it; other errors
// keep their kind and get the name in both languages.
core::Error named_failure(const std::string& name, const core::Error& reason) {
    if (core::is_cancelled_error(reason)) return reason;
    return core::Error(reason.kind(), {"无法读取图片“" + name + "”：" + reason.message().zh,
                                       "Could not read image \"" + name + "\": " + reason.message().en});
}

} // namespace

core::Error pair_budget_error() {
    return core::Error::budget({"双图累计像素或驻留数据超过对照预算",
                                "The image pair exceeds the pixel or resident-data budget"});
}

core::Result<CompareImage> load_compare_image(const std::filesystem::path& path,
                                              const std::string& display_name,
                                              std::uint64_t remaining_pixels,
                                              std::uint64_t resident_bytes,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    if (remaining_pixels == 0) return named_failure(display_name, pair_budget_error());
    if (auto local = image::check_local_file_path(path); !local)
        return named_failure(display_name, local.error());
    // Must precede the multiplication by 4 below, which would otherwise wrap to a small budget.
    if (remaining_pixels > kLargestRemainder) return pair_budget_error();
    auto decoded = image::read_and_decode_image_file_extended(
        path, {.output_budget = 4 * remaining_pixels, .resident_bytes = resident_bytes}, cancel);
    // Tested before the decode result, so a cancelled read reports cancellation and not whatever
    // error the decoder stopped with.
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    if (!decoded) return named_failure(display_name, decoded.error());
    // The output budget limits bytes during decoding; this checks the finished buffer against the
    // remaining pixels and yields the count returned with the image.
    const auto pixels = image::check_bgra_buffer(decoded->pixels, {remaining_pixels, 0xFFFF'FFFFu});
    if (!pixels) return named_failure(display_name, pixels.error());
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    return CompareImage{std::move(*decoded), *pixels};
}

// Adds up everything the pair keeps in memory and returns the total, or the budget error on
// overflow or above the ceiling; a total equal to the ceiling passes. Names count by capacity, the
// memory they hold, and a null buffer pointer adds nothing. After a failed addition the short
// circuit skips the rest.
core::Result<std::uint64_t> check_pair_resident_budget(std::uint64_t start,
                                                       std::initializer_list<std::uint64_t> counts,
                                                       const std::string& first_name,
                                                       const std::string& second_name,
                                                       const std::uint64_t* first_buffer,
                                                       const std::uint64_t* second_buffer) {
    std::uint64_t total = start;
    const auto add = [&total](std::uint64_t term) {
        const auto next = core::checked_add(total, term);
        if (next) total = *next;
        return next.has_value();
    };
    bool fits = true;
    for (const std::uint64_t count : counts) fits = fits && add(count);
    fits = fits && add(first_name.capacity()) && add(second_name.capacity());
    if (first_buffer != nullptr) fits = fits && add(*first_buffer);
    if (second_buffer != nullptr) fits = fits && add(*second_buffer);
    if (!fits || total > image::kDecodeCeiling) return pair_budget_error();
    return total;
}

// One image shown on both sides is counted once, by address: 150 MiB shared passes, while two
// separate buffers of 150 MiB are refused.
core::Result<std::uint64_t> compare_pair_bytes(const image::BgraImage& first, const image::BgraImage& second) {
    std::uint64_t bytes = first.pixels.capacity();
    if (&first != &second) bytes += second.pixels.capacity();
    if (bytes > kPairPixelBytes)
        return core::Error::budget({"对照冻结像素超过 256 MiB 预算", "Comparison pixels exceed the 256 MiB budget"});
    return bytes;
}

core::Result<CompareSidePair> resolve_compare_sources(const CompareSource& first, const CompareSource& second,
                                                      std::uint64_t base, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    BRIVANTA_TRY(auto side1, resolve_compare_source(first, base, cancel));
    // The first side now occupies memory too, so the second decode must start from the larger
    // base.
    const auto grown = core::checked_add(base, std::uint64_t{side1->pixels.capacity()});
    if (!grown) return reservation_overflow();
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    BRIVANTA_TRY(auto side2, resolve_compare_source(second, *grown, cancel));
    for (const auto* side : {side1.get(), side2.get()}) BRIVANTA_TRY_VOID(image::check_bgra_buffer(*side, kToolWindowLimits.input()));
    BRIVANTA_TRY_VOID(compare_pair_bytes(*side1, *side2));
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    // The second source alone decides the label: encoded bytes were decoded back, so that side
    // shows the result as its file format keeps it.
    const bool encoded = std::holds_alternative<std::shared_ptr<const CompressionResult>>(second);
    return CompareSidePair{{std::move(side1), std::move(side2)},
                           {{"原图", "Original"},
                            encoded ? core::BilingualText{"处理后（按保存格式）", "Result (as saved)"}
                                    : core::BilingualText{"处理后", "Result"}}};
}

} // namespace brivanta::tools
