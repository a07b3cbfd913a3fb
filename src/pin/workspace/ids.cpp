/*
 * Makes and checks prefixed hexadecimal ids, and holds the small clock, hash and error helpers
 * used beside them. The format is written in new_workspace_id and read back in is_workspace_id, so
 * the two must change together. The counter is the only state shared between calls.
 */
#include "pin/workspace/ids.hpp"

#include <atomic>
#include <chrono>

#include <fmt/format.h>
#include <unistd.h>

#include "core/fnv_hash.hpp"

namespace brivanta::pin {
namespace {

// Relaxed order is enough for it: each caller needs a distinct number, and no other memory is
// published through it.
std::atomic<std::uint64_t> id_counter{0};

bool is_lower_hex_run(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::string new_workspace_id(std::string_view prefix) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // The time takes 128 bits in the id; a signed 64-bit count of nanoseconds fills the low half.
    const std::uint64_t high = 0;
    const auto low = static_cast<std::uint64_t>(nanos < 0 ? 0 : nanos);
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const std::uint64_t count = id_counter.fetch_add(1, std::memory_order_relaxed);
    // One second after the epoch, in process 4660 with count 0, the parts are 24 zeros followed by
    // 3b9aca00, then 00001234, then 16 zeros.
    return fmt::format("{}-{:016x}{:016x}-{:08x}-{:016x}", prefix, high, low, pid, count);
}

bool is_workspace_id(std::string_view text, std::string_view prefix) {
    constexpr std::size_t kGroups[] = {32, 8, 16};
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    for (const std::size_t length : kGroups) {
        // The length is tested before text[0], so an empty rest is refused instead of indexed.
        // With the prefix "pin", a text starting "pins-" fails here because "s" is not a dash.
        if (text.size() < 1 + length || text[0] != '-') return false;
        if (!is_lower_hex_run(text.substr(1, length))) return false;
        text.remove_prefix(1 + length);
    }
    return text.empty();
}

core::Result<void> check_pin_id(std::string_view text) {
    if (!is_workspace_id(text, "pin")) return std::unexpected(workspace_fault("贴图记录标识无效"));
    return {};
}

std::uint64_t now_unix_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A negative count cast to unsigned would turn into a time far in the future.
    return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

std::uint64_t fnv1a_hash_nonzero(std::string_view bytes) {
    const std::uint64_t hash = core::fnv1a_64(bytes);
    return hash == 0 ? 1 : hash;
}

core::Error workspace_fault(std::string_view zh) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(zh));
}

}  // namespace brivanta::pin
