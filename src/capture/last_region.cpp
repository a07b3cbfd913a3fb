#include "capture/last_region.hpp"

#include <cstring>
#include <span>
#include <limits>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/little_endian.hpp"

namespace brivanta::capture {

namespace {

constexpr std::uint64_t kFnvBasis64 = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime64 = 0x100000001b3ull;
constexpr std::uint32_t kFnvBasis32 = 0x811c9dc5u;
constexpr std::uint32_t kFnvPrime32 = 0x01000193u;

constexpr auto put_u32 = core::store_little_endian<std::uint32_t>;
constexpr auto put_u64 = core::store_little_endian<std::uint64_t>;
constexpr auto get_u32 = core::load_little_endian<std::uint32_t>;
constexpr auto get_u64 = core::load_little_endian<std::uint64_t>;

std::uint32_t fnv1a32(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = kFnvBasis32;
    for (auto byte : bytes) hash = (hash ^ byte) * kFnvPrime32;
    return hash;
}

core::Error region_outside() {
    return core::Error::bad_input({"上次截图区域超出桌面或坐标溢出",
                                   "The last capture region lies outside the desktop or overflows"});
}

}  // namespace

std::uint64_t desktop_fingerprint(const core::DesktopRect& desktop) {
    std::uint8_t bytes[16];
    put_u32(bytes, static_cast<std::uint32_t>(desktop.x));
    put_u32(bytes + 4, static_cast<std::uint32_t>(desktop.y));
    put_u32(bytes + 8, desktop.width);
    put_u32(bytes + 12, desktop.height);
    std::uint64_t hash = kFnvBasis64;
    for (auto byte : bytes) hash = (hash ^ byte) * kFnvPrime64;
    return hash;
}

core::Result<std::array<std::uint8_t, 32>> encode_last_region(const core::DesktopRect& desktop,
                                                              const RelativeRegion& region) {
    if (!core::fits_within(region, desktop.width, desktop.height)) return region_outside();
    const std::int64_t x = static_cast<std::int64_t>(desktop.x) + region.x;
    const std::int64_t y = static_cast<std::int64_t>(desktop.y) + region.y;
    if (x > std::numeric_limits<std::int32_t>::max() || y > std::numeric_limits<std::int32_t>::max()) {
        return region_outside();
    }
    std::array<std::uint8_t, 32> bytes{};
    put_u32(bytes.data(), kLastRegionMagic);
    put_u64(bytes.data() + 4, desktop_fingerprint(desktop));
    put_u32(bytes.data() + 12, static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
    put_u32(bytes.data() + 16, static_cast<std::uint32_t>(static_cast<std::int32_t>(y)));
    put_u32(bytes.data() + 20, region.width);
    put_u32(bytes.data() + 24, region.height);
    put_u32(bytes.data() + 28, fnv1a32(std::span(bytes).first(28)));
    return bytes;
}

std::optional<RelativeRegion> decode_last_region(std::span<const std::uint8_t> bytes,
                                                 const core::DesktopRect& desktop) {
    if (bytes.size() != 32) return std::nullopt;
    if (get_u32(bytes.data()) != kLastRegionMagic || get_u32(bytes.data() + 28) != fnv1a32(bytes.first(28))) {
        return std::nullopt;
    }
    if (get_u64(bytes.data() + 4) != desktop_fingerprint(desktop)) return std::nullopt;
    const auto x = static_cast<std::int32_t>(get_u32(bytes.data() + 12));
    const auto y = static_cast<std::int32_t>(get_u32(bytes.data() + 16));
    if (x < desktop.x || y < desktop.y) return std::nullopt;
    const RelativeRegion region{static_cast<std::uint32_t>(static_cast<std::int64_t>(x) - desktop.x),
                                static_cast<std::uint32_t>(static_cast<std::int64_t>(y) - desktop.y),
                                get_u32(bytes.data() + 20), get_u32(bytes.data() + 24)};
    if (!core::fits_within(region, desktop.width, desktop.height)) return std::nullopt;
    return region;
}

std::optional<RelativeRegion> read_last_region(const std::filesystem::path& data_dir, const core::DesktopRect& desktop) {
    // A 33-byte budget: one byte more than a record tells a long file from a record.
    auto bytes = core::read_file_bounded(data_dir / kLastRegionFile, {.budget_bytes = 33});
    if (!bytes) return std::nullopt;
    return decode_last_region(*bytes, desktop);
}

core::Result<void> write_last_region(const std::filesystem::path& data_dir, const core::DesktopRect& desktop,
                                     const RelativeRegion& region) {
    BRIVANTA_TRY(auto bytes, encode_last_region(desktop, region));
    BRIVANTA_TRY_VOID(core::ensure_private_directory(data_dir));
    const auto target = data_dir / kLastRegionFile;
    BRIVANTA_TRY(auto temp, core::create_save_temp_file(target, {.prefix = "last_region.bin-", .suffix = ".tmp"}));
    BRIVANTA_TRY_VOID(temp.write_all(bytes));
    BRIVANTA_TRY_VOID(temp.sync());
    BRIVANTA_TRY(auto moved, core::move_temp_into_place(std::move(temp), target, core::ReplaceExisting::Allow, {}));
    (void)moved;
    return core::ok();
}

}  // namespace brivanta::capture
