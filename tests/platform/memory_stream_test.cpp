/*
 * Checks a readable stream made from a block of bytes: it keeps its own copy, reads and seeks
 * within its length, and is not made at all when cancelled or too large.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <array>

#include "platform/memory_stream.hpp"

namespace brivanta::platform {
namespace {

TEST(MemoryStream, ReadsAPrivateCopy) {
    std::array<std::uint8_t, 5> bytes{1, 2, 3, 4, 5};
    std::atomic<bool> cancel{false};
    auto stream = memory_stream_from_bytes(cancel, bytes);
    ASSERT_TRUE(stream);
    // Changing the source after the stream is made must not show: the first read still gives 1.
    bytes[0] = 9;
    std::array<std::uint8_t, 3> into{};
    EXPECT_EQ(stream->read(into), 3u);
    EXPECT_EQ(into, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(stream->read(into), 2u);
    // Position 5, just past the last byte, is a valid place to seek to; 6 is not.
    EXPECT_FALSE(stream->seek(6));
    EXPECT_TRUE(stream->seek(5));
}

TEST(MemoryStream, CancelledBeforeAnythingIsMade) {
    std::atomic<bool> cancel{true};
    const std::array<std::uint8_t, 1> bytes{1};
    auto stream = memory_stream_from_bytes(cancel, bytes);
    ASSERT_FALSE(stream);
    EXPECT_EQ(stream.error().kind(), core::ErrorKind::cancelled);
}

// 4 GiB and more is refused rather than cut to its low 32 bits. The buffer is a reserved mapping
// that is never touched, so no memory is used.
TEST(MemoryStream, FourGibibytesAreRefused) {
    constexpr std::size_t kFourGiB = 1ull << 32;
    // The extra byte lets both sizes fit one mapping. Cut to 32 bits they would be 0 and 1, which
    // would pass for small buffers.
    void* mapping = ::mmap(nullptr, kFourGiB + 1, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    std::atomic<bool> cancel{false};
    for (std::size_t size : {kFourGiB, kFourGiB + 1}) {
        auto stream = memory_stream_from_bytes(cancel, {static_cast<const std::uint8_t*>(mapping), size});
        ASSERT_FALSE(stream) << size;
        EXPECT_EQ(stream.error().kind(), core::ErrorKind::budget);
    }
    ::munmap(mapping, kFourGiB + 1);
}

}  // namespace
}  // namespace brivanta::platform
