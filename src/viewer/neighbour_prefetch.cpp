/*
 * Decodes a neighbouring image ahead of time while keeping its memory within a per-entry limit and
 * a shared ceiling. A job is first checked for cancellation, path and budget, then the file's
 * identity is read, the image decoded, its real memory cost worked out and the identity read
 * again. The result is handed over only if the cost still fits and both identities match.
 * Cancellation is polled between these steps, and a failure at any of them ends the job with an
 * error.
 */
#include "viewer/neighbour_prefetch.hpp"

#include <algorithm>

#include "core/checked_math.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::viewer {

namespace {

using core::Error;

constexpr std::uint64_t kMaxPathCapacity = 65'536;
constexpr std::uint64_t kPrefetchReserve = 2'097'152;

Error prefetch_cancelled() {
    return Error(core::ErrorKind::cancelled, {"邻图预取已取消", "Neighbor prefetch canceled"});
}

Error prefetch_budget_error() {
    return Error::budget({"邻图预取超过缓存或共享驻留预算",
                          "Neighbor prefetch exceeds its cache or shared resident budget"});
}

Error source_changed() {
    return Error::not_found({"邻图源文件已变化或不存在", "Neighbor source changed or is missing"});
}

core::Result<void> check_prefetch_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return prefetch_cancelled();
    return {};
}

// Resident bytes + `weight` + the 2 MiB reserve within 256 MiB.
bool resident_fits(std::uint64_t resident, std::uint64_t weight) {
    // A sum that overflows counts as not fitting, so a huge weight cannot wrap round to a small
    // one.
    const auto sum = core::checked_add(resident, weight);
    return sum && *sum <= image::kDecodeCeiling - kPrefetchReserve;
}

core::Result<core::FileIdentity> read_identity(const std::filesystem::path& path,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_prefetch_cancel(cancel));
    BRIVANTA_TRY_VOID(image::check_local_file_path(path));
    BRIVANTA_TRY(const auto identity, core::read_path_identity(path));
    // A successful read without an identity is reported in the same way as a changed file.
    if (!identity) return source_changed();
    return *identity;
}

} // namespace

core::Result<void> check_prefetch_entry_budget(std::uint64_t weight, std::uint64_t cache_limit,
                                               std::uint64_t resident_bytes) {
    // Exact equality still fits: with the default cache limit, a weight of 50,331,648 passes this
    // half of the test and 50,331,649 fails.
    if (weight > std::min(cache_limit, kPrefetchEntryCap) || !resident_fits(resident_bytes, weight))
        return prefetch_budget_error();
    return {};
}

core::Result<PrefetchedEntry> decode_neighbor_prefetch(const PrefetchJob& job) {
    BRIVANTA_TRY_VOID(check_prefetch_cancel(job.cancel));
    const std::uint64_t path_capacity = job.path.native().capacity();
    if (!job.path.is_absolute() || path_capacity > kMaxPathCapacity)
        return Error::bad_input({"邻图预取需要有界的绝对文件路径",
                                 "Neighbor prefetch requires a bounded absolute file path"});
    const std::uint64_t limit = std::min(job.cache_limit, kPrefetchEntryCap);
    // Charges a fixed 65,536 on top of the path's own capacity, so a capacity of 100 costs 65,636.
    const std::uint64_t path_weight = path_capacity + kMaxPathCapacity;
    // The entry must have room for at least one 4-byte pixel after the path. Testing path_weight >
    // limit first keeps the subtraction from wrapping, and resident_fits passing means the sum for
    // `held` below cannot overflow.
    if (path_weight > limit || limit - path_weight < 4 || !resident_fits(job.resident_bytes, path_weight))
        return prefetch_budget_error();
    const std::uint64_t pixel_budget = limit - path_weight;
    const std::uint64_t held = job.resident_bytes + path_weight + kPrefetchReserve;

    BRIVANTA_TRY(const core::FileIdentity before, read_identity(job.path, job.cancel));
    auto decoded = image::read_and_decode_image_file_streaming(
        job.path, {.output_budget = pixel_budget, .resident_bytes = held}, job.cancel);
    // Checked before the decode result, so that a cancelled job reports cancellation rather than
    // whatever error the decoder returned.
    BRIVANTA_TRY_VOID(check_prefetch_cancel(job.cancel));
    if (!decoded) return std::unexpected(std::move(decoded).error());
    const image::BgraImage& pixels = decoded->pixels;
    const std::uint64_t length = std::uint64_t{decoded->width} * decoded->height * 4;
    if (length == 0 || length != pixels.pixels.size() || pixels.width != decoded->width ||
        pixels.height != decoded->height)
        return Error::bad_input({"邻图像素与解码尺寸不一致", "Neighbor pixels do not match decoded dimensions"});
    // Counts capacity rather than size, because spare buffer space stays allocated while the entry
    // is kept.
    std::uint64_t weight = pixels.pixels.capacity();
    for (const std::uint64_t term :
         {path_weight, decoded->color_note ? std::uint64_t{decoded->color_note->zh.capacity() +
                                                           decoded->color_note->en.capacity()}
                                           : std::uint64_t{0}}) {
        const auto next = core::checked_add(weight, term);
        if (!next) return prefetch_budget_error();
        weight = *next;
    }
    // The budget is checked again with the real weight, as the pixel budget left no share for the
    // colour note or for spare capacity.
    BRIVANTA_TRY_VOID(check_prefetch_entry_budget(weight, job.cache_limit, job.resident_bytes));
    // A failed read here is also treated as a changed source. Comparing with the identity taken
    // before decoding stops pixels of a replaced file from being kept under the new file's
    // identity.
    const auto after = core::read_path_identity(job.path);
    if (!after || !*after || **after != before) return source_changed();
    BRIVANTA_TRY_VOID(check_prefetch_cancel(job.cancel));
    return PrefetchedEntry{job.path, std::move(*decoded), before, weight};
}

} // namespace brivanta::viewer
