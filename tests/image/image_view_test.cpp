/*
 * Checks ImageView, which presents a source buffer with some ranges removed or replaced as one
 * readable, seekable sequence. build takes the edits and either refuses them or lays out segments
 * over the source and the replacement bytes; read and seek then share one position that moves
 * through those segments. The view can point into the source's own memory, so each test keeps the
 * source alive as long as its views.
 */
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/decode/image_view.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte equals its own offset, 0 to 39, so a value read from a view tells where in the source
// it came from.
Bytes source_bytes() {
    Bytes bytes(40);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// Reads from the current position and leaves the view at its end, so a second full read needs a
// seek first. It asks for five bytes more than the view holds and cuts the buffer to the count
// returned, so a read that runs too far gives a longer result. The filler 0xee is not among the
// source's values and shows bytes that were counted but not written.
Bytes read_all(ImageView& view) {
    Bytes out(view.size() + 5, 0xee);
    out.resize(view.read(out));
    return out;
}

TEST(ImageView, WithoutEditsReadsTheSource) {
    const Bytes source = source_bytes();
    auto view = ImageView::build(source, {}, core::CancelToken{});
    ASSERT_TRUE(view);
    EXPECT_EQ(read_all(*view), source);
    Bytes more(4);
    // The position is already at the end, where a read gives 0 bytes and no error.
    EXPECT_EQ(view->read(more), 0u);
    // The table reserves two entries per edit and one more, 32 bytes each: with no edits that is
    // one entry, and the source bytes are not counted.
    EXPECT_EQ(*view->storage_bytes(), 32u);
}

TEST(ImageView, RemovesAndReplacesRanges) {
    const Bytes source = source_bytes();
    // Given out of order: [20, 30) removed, [10, 20) removed, [4, 8) replaced by four bytes, an
    // empty replacement at 0 that changes nothing.
    const std::vector<ViewEdit> edits = {
        {20, 10, {}}, {10, 10, {}}, {4, 4, {0xa0, 0xa1, 0xa2, 0xa3}}, {0, 0, {}}};
    auto view = ImageView::build(source, edits, core::CancelToken{});
    ASSERT_TRUE(view) << view.error().message().en;
    // The edits leave 4 + 4 + 2 + 10 = 20 bytes. The two removed ranges meet at 20 without
    // overlapping, which is allowed and leaves no segment between them.
    Bytes expected(source.begin(), source.begin() + 4);
    expected.insert(expected.end(), {0xa0, 0xa1, 0xa2, 0xa3, 8, 9});
    expected.insert(expected.end(), source.begin() + 30, source.end());
    EXPECT_EQ(view->size(), expected.size());
    EXPECT_EQ(view->segment_count(), 4u); // [0, 4), the replacement, [8, 10), [30, 40)
    // A read from offset 9 crosses to the source's byte 30.
    ASSERT_TRUE(view->seek(ImageView::SeekOrigin::Start, 9));
    Bytes two(2);
    ASSERT_EQ(view->read(two), 2u);
    EXPECT_EQ(two, (Bytes{9, 30}));
    // The short read left the position at 11, so the full read has to start over.
    ASSERT_TRUE(view->seek(ImageView::SeekOrigin::Start, 0));
    EXPECT_EQ(read_all(*view), expected);
    // Nine reserved table entries and the four owned bytes.
    EXPECT_EQ(*view->storage_bytes(), 9u * 32u + 4u);
}

// One piece is there to be read in place only while the view is one segment: the source itself,
// the source behind removed ends, or a replacement alone.
TEST(ImageView, IsOnePieceOnlyWhenItIsOneSegment) {
    const Bytes source = source_bytes();
    struct Case {
        const char* name;
        std::vector<ViewEdit> edits;
        std::optional<Bytes> piece;
    };
    // Removing everything still gives a piece, an empty one, while a single byte taken from the
    // middle leaves [0, 10) and [11, 40) and so gives none.
    const Case cases[] = {
        {"no edits", {}, source},
        {"ends removed", {{0, 5, {}}, {35, 5, {}}}, Bytes(source.begin() + 5, source.begin() + 35)},
        {"all replaced", {{0, 40, {7, 8}}}, Bytes{7, 8}},
        {"all removed", {{0, 40, {}}}, Bytes{}},
        {"a hole", {{10, 1, {}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto view = ImageView::build(source, c.edits, core::CancelToken{});
        ASSERT_TRUE(view) << c.name;
        const auto piece = view->contiguous();
        // This has to stop the test on a mismatch, because the comparison below reads the expected
        // piece without checking that there is one.
        ASSERT_EQ(piece.has_value(), c.piece.has_value()) << c.name;
        if (piece) {
            EXPECT_EQ(Bytes(piece->begin(), piece->end()), *c.piece) << c.name;
        }
    }
    // In place: the piece of an unedited view is the source's own memory.
    const auto whole = ImageView::build(source, {}, core::CancelToken{});
    EXPECT_EQ(whole->contiguous()->data(), source.data());
}

TEST(ImageView, RefusesOverlappingOrOutOfRangeEdits) {
    const Bytes source = source_bytes();
    // In turn: [8, 10) lies inside [4, 14); [30, 41) ends one past the 40 bytes; and UINT64_MAX +
    // 2 wraps round to 1, which would look in range if the end were computed by plain addition.
    for (const std::vector<ViewEdit>& edits :
         {std::vector<ViewEdit>{{4, 10, {}}, {8, 2, {}}}, std::vector<ViewEdit>{{30, 11, {}}},
          std::vector<ViewEdit>{{UINT64_MAX, 2, {}}}}) {
        const auto view = ImageView::build(source, edits, core::CancelToken{});
        ASSERT_FALSE(view);
        EXPECT_EQ(view.error().message().en, "Invalid image segment range");
    }
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    // Even with no edits to check, a build under a cancelled source fails, and with a message of
    // its own.
    EXPECT_EQ(ImageView::build(source, {}, cancel).error().message().en,
              "Image metadata reading canceled");
}

TEST(ImageView, SeeksFromEachOrigin) {
    const Bytes source = source_bytes();
    auto view = ImageView::build(source, {}, core::CancelToken{});
    ASSERT_TRUE(view);
    ASSERT_EQ(*view->seek(ImageView::SeekOrigin::End, -1), 39u);
    Bytes one(1);
    ASSERT_EQ(view->read(one), 1u);
    EXPECT_EQ(one[0], 39);
    ASSERT_TRUE(view->seek(ImageView::SeekOrigin::Start, 0));
    const auto before_start = view->seek(ImageView::SeekOrigin::Current, -1);
    ASSERT_FALSE(before_start);
    EXPECT_EQ(before_start.error().message().en, "Invalid image view seek");
    // A refused seek leaves the position where it was.
    EXPECT_EQ(view->position(), 0u);
    // Going past the end is allowed: 140 is 100 bytes beyond the 40 there are, and the read that
    // follows returns nothing.
    ASSERT_EQ(*view->seek(ImageView::SeekOrigin::Start, 140), 140u);
    EXPECT_EQ(view->read(one), 0u);
}

} // namespace
} // namespace brivanta::image
