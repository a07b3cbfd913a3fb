#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/allocation_probe.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/whole_view.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A source of 200,000 bytes (more than three 64 KiB reads) with a hole and a replacement, so
// that the view is in several pieces.
struct EditedSource {
    Bytes source = Bytes(200'000);
    std::vector<ViewEdit> edits = {{10, 5, {}}, {150'000, 2, {0xab, 0xcd, 0xef}}};

    EditedSource() { std::iota(source.begin(), source.end(), std::uint8_t{0}); }

    Bytes rewritten() const {
        Bytes out(source.begin(), source.begin() + 10);
        out.insert(out.end(), source.begin() + 15, source.begin() + 150'000);
        out.insert(out.end(), {0xab, 0xcd, 0xef});
        out.insert(out.end(), source.begin() + 150'002, source.end());
        return out;
    }
};

TEST(WholeView, JoinsThePiecesFromTheStartWhereverTheViewStands) {
    const EditedSource edited;
    auto view = ImageView::build(edited.source, edited.edits, core::CancelToken{});
    ASSERT_TRUE(view);
    ASSERT_FALSE(view->contiguous());
    ASSERT_TRUE(view->seek(ImageView::SeekOrigin::Start, 1234));
    const auto whole = read_whole_view(*view, 0, core::CancelToken{});
    ASSERT_TRUE(whole) << whole.error().message().en;
    EXPECT_EQ(*whole, edited.rewritten());
    EXPECT_EQ(whole->capacity(), whole->size());
}

// The buffer is refused before it exists when it would not fit beside what the budget holds,
// and a cancel set before the read ends it as cancelled.
TEST(WholeView, RefusesBeforeAllocatingAndHonoursCancel) {
    const EditedSource edited;
    auto view = ImageView::build(edited.source, edited.edits, core::CancelToken{});
    ASSERT_TRUE(view);
    const std::uint64_t length = view->size();
    {
        testing::LargestAllocationProbe probe;
        const auto refused = read_whole_view(*view, kDecodeCeiling - length + 1, core::CancelToken{});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, shared_budget_error().message().en);
        EXPECT_LT(probe.largest_bytes(), length);
    }
    EXPECT_TRUE(read_whole_view(*view, kDecodeCeiling - length, core::CancelToken{}));
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    const auto cancelled = read_whole_view(*view, 0, cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
}

} // namespace
} // namespace brivanta::image
