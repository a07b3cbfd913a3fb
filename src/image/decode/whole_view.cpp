/*
 * Copies a view into one contiguous buffer, settling the budget before allocating and returning
 * either the full length or an error.
 */
#include "image/decode/whole_view.hpp"

#include <algorithm>
#include <new>

#include "image/codecs/decoder.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

constexpr std::size_t kReadPiece = 65'536;

} // namespace

core::Result<std::vector<std::uint8_t>> read_whole_view(ImageView& view, std::uint64_t base,
                                                        const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    BRIVANTA_TRY_VOID(view.seek(ImageView::SeekOrigin::Start, 0));
    const std::uint64_t length = view.size();
    // Checked before the resize, so an oversized view costs no memory.
    if (!sum_fits({base, length}, kDecodeCeiling)) return shared_budget_error();
    std::vector<std::uint8_t> whole;
    try {
        whole.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return shared_budget_error();
    }
    // A view of 150,000 bytes is read as 65,536, 65,536 and 18,928. An empty view skips the loop
    // and gives an empty vector.
    for (std::size_t done = 0; done < whole.size();) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        const std::size_t piece = std::min(kReadPiece, whole.size() - done);
        // A short read is final and is not retried.
        if (view.read({whole.data() + done, piece}) != piece)
            return core::Error::untranslated(core::ErrorKind::io, "image input truncated");
        done += piece;
    }
    if (cancel.is_cancelled()) return image_reading_cancelled();
    return whole;
}

} // namespace brivanta::image
