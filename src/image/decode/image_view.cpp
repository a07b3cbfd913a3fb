/*
 * Turns a source buffer and a list of edits into a rewritten view that is read and sought like a
 * file, without assembling the result in one buffer. `build` sorts the edits and lays segments
 * back to back, none of them empty, with each `view_offset` the sum of the lengths before it.
 * `read` relies on that layout to find the segment under `position_`, which `seek` moves.
 * `storage_bytes` counts what the view itself holds, so borrowed source bytes stay out.
 */
#include "image/decode/image_view.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/checked_math.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kTableEntryBytes = 32;

Error range_error() {
    return Error::bad_input({"图片分段范围无效", "Invalid image segment range"});
}

core::Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) {
        return Error{core::ErrorKind::cancelled,
                     {"图片元数据读取已取消", "Image metadata reading canceled"}};
    }
    return {};
}

} // namespace

core::Result<ImageView> ImageView::build(std::span<const std::uint8_t> source,
                                         std::span<const ViewEdit> edits,
                                         const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    ImageView view;
    std::vector<const ViewEdit*> order;
    try {
        order.reserve(edits.size());
        // An edit adds at most two segments, the borrowed gap before it and its replacement, and
        // one borrowed tail may follow: three edits need at most 2 * 3 + 1 = 7. No push_back below
        // has to grow the table.
        view.segments_.reserve(2 * edits.size() + 1);
    } catch (const std::bad_alloc&) {
        return Error::budget({"图片分段目录分配失败", "Image segment allocation failed"});
    }
    for (const ViewEdit& edit : edits)
        order.push_back(&edit);
    std::ranges::stable_sort(order, {}, &ViewEdit::offset);
    const std::uint64_t length = source.size();
    std::uint64_t copied = 0;
    const auto borrow = [&](std::uint64_t from, std::uint64_t to) {
        view.segments_.push_back(
            {source.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
             {},
             view.total_});
        view.total_ += to - from;
    };
    // `copied` is the source offset up to which everything is borrowed or replaced. With a
    // 100-byte source and 8 new bytes for the 5 at offset 10, the segments start at view offsets
    // 0, 10 and 18, and the view is 103 bytes long.
    for (const ViewEdit* edit : order) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto end = core::checked_add(edit->offset, edit->length);
        // Insertions of length 0 at the same offset all pass, because an offset equal to `copied`
        // is allowed.
        if (edit->offset < copied || !end || *end > length) return range_error();
        if (copied < edit->offset) borrow(copied, edit->offset);
        // An empty replacement is a deletion and adds no segment, which keeps the view offsets
        // strictly increasing for the search in `read`.
        if (!edit->replacement.empty()) {
            Segment owned{{}, edit->replacement, view.total_};
            // The span must point at the segment's own copy. Moving the segment into the table
            // hands over the vector's heap buffer, so the span stays valid.
            owned.bytes = owned.owned;
            view.total_ += owned.owned.size();
            view.segments_.push_back(std::move(owned));
        }
        copied = *end;
    }
    if (copied < length) borrow(copied, length);
    return view;
}

std::size_t ImageView::read(std::span<std::uint8_t> destination) {
    std::size_t copied = 0;
    while (copied < destination.size() && position_ < total_) {
        // The last segment that starts at or before the position.
        const auto after = std::ranges::upper_bound(segments_, position_, {}, &Segment::view_offset);
        // The first segment starts at 0, so `after` is never the beginning. With segments at 0, 10
        // and 18, position 12 gives the one at 10 and `inside` 2.
        const Segment& segment = *std::prev(after);
        const std::uint64_t inside = position_ - segment.view_offset;
        const std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>(destination.size() - copied, segment.bytes.size() - inside));
        std::memcpy(destination.data() + copied,
                    segment.bytes.data() + static_cast<std::size_t>(inside), count);
        copied += count;
        position_ += count;
    }
    return copied;
}

std::optional<std::span<const std::uint8_t>> ImageView::contiguous() const {
    if (segments_.empty()) return std::span<const std::uint8_t>{};
    if (segments_.size() == 1) return segments_.front().bytes;
    return std::nullopt;
}

core::Result<std::uint64_t> ImageView::seek(SeekOrigin origin, std::int64_t offset) {
    const std::uint64_t base = origin == SeekOrigin::Start ? 0
                               : origin == SeekOrigin::End ? total_
                                                           : position_;
    std::uint64_t target = 0;
    // A negative offset is negated after the cast to unsigned, which gives the right magnitude
    // even for the smallest int64, where a signed negation would overflow.
    const bool fits = offset >= 0
                          ? !__builtin_add_overflow(base, static_cast<std::uint64_t>(offset), &target)
                          : !__builtin_sub_overflow(base, -static_cast<std::uint64_t>(offset), &target);
    if (!fits) return Error::io({"图片分段定位无效", "Invalid image view seek"});
    position_ = target;
    return position_;
}

core::Result<std::uint64_t> ImageView::storage_bytes() const {
    const auto budget_error = [] {
        return Error::budget({"图片分段驻留量超过预算", "Image view storage exceeds the budget"});
    };
    // Capacity is counted, not size, because reserved entries take memory even when no segment
    // fills them.
    const auto table = core::checked_mul(std::uint64_t{segments_.capacity()}, kTableEntryBytes);
    if (!table || *table > kDecodeCeiling) return budget_error();
    std::uint64_t total = *table;
    for (const Segment& segment : segments_) {
        const auto next = core::checked_add(total, std::uint64_t{segment.owned.capacity()});
        if (!next || *next > kDecodeCeiling) return budget_error();
        total = *next;
    }
    return total;
}

} // namespace brivanta::image
