#include "platform/memory_stream.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace brivanta::platform {

namespace {

constexpr std::uint64_t kLargestStreamBytes = 0xFFFF'FFFFull;

}  // namespace

std::size_t MemoryStream::read(std::span<std::uint8_t> into) {
    const auto left = bytes_.size() - position_;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, into.size()));
    std::memcpy(into.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
}

bool MemoryStream::seek(std::uint64_t position) {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

core::Result<MemoryStream> memory_stream_from_bytes(const std::atomic<bool>& cancel, std::span<const std::uint8_t> bytes) {
    if (cancel.load()) return core::Error::cancelled();
    if (bytes.size() > kLargestStreamBytes) {
        return core::Error::budget({"内存流不能超过 4 GiB（系统流以 32 位计长）",
                                    "A memory stream cannot reach 4 GiB (the system stream counts its length in 32 bits)"});
    }
    std::vector<std::uint8_t> copy;
    try {
        copy.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return core::Error::untranslated(core::ErrorKind::unavailable, "E_OUTOFMEMORY (0x8007000E)")
            .with_detail(static_cast<int>(0x8007000Eu));
    }
    if (cancel.load()) return core::Error::cancelled();
    return MemoryStream(std::move(copy));
}

}  // namespace brivanta::platform
