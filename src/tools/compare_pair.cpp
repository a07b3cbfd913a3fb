#include "tools/compare_pair.hpp"

#include "core/checked_math.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "image/image_limits.hpp"

namespace brivanta::tools {

namespace {

constexpr std::uint64_t kLargestRemainder = (std::uint64_t{1} << 62) - 1;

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
    if (remaining_pixels > kLargestRemainder) return pair_budget_error();
    auto decoded = image::read_and_decode_image_file_extended(
        path, {.output_budget = 4 * remaining_pixels, .resident_bytes = resident_bytes}, cancel);
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    if (!decoded) return named_failure(display_name, decoded.error());
    const auto pixels = image::check_bgra_buffer(decoded->pixels, {remaining_pixels, 0xFFFF'FFFFu});
    if (!pixels) return named_failure(display_name, pixels.error());
    BRIVANTA_TRY_VOID(image::check_image_read_cancelled(cancel));
    return CompareImage{std::move(*decoded), *pixels};
}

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

} // namespace brivanta::tools
