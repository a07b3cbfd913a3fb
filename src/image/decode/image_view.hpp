#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/container_metadata.hpp"

namespace brivanta::image {

// A file in memory presented as if the metadata walk's edits had rewritten it: borrowed ranges of
// the source and the owned replacements, in view order, read and sought like a stream. The
// source must outlive the view; nothing of it is copied.
class ImageView {
public:
    enum class SeekOrigin : std::uint8_t { Start, End, Current };

    // Sorts the edits by offset (equal offsets keep their order) and refuses one that starts
    // before the previous one ended or reaches past the source: "Invalid image segment range".
    ImageView(ImageView&&) noexcept = default;
    ImageView& operator=(ImageView&&) noexcept = default;
    // Owned segments are read through views of themselves: a copy would point into the original.
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    static core::Result<ImageView> build(std::span<const std::uint8_t> source,
                                         std::span<const ViewEdit> edits,
                                         const core::CancelToken& cancel);

    // Copies from the position into `destination` across segments; 0 at or past the end.
    std::size_t read(std::span<std::uint8_t> destination);
    // The new position, or "Invalid image view seek" (position unchanged) when it would be
    // negative or past the 64-bit range. A position past the end is allowed.
    core::Result<std::uint64_t> seek(SeekOrigin origin, std::int64_t offset);

    std::uint64_t size() const { return total_; }
    std::uint64_t position() const { return position_; }
    std::size_t segment_count() const { return segments_.size(); }

    // The whole view as one piece of memory when it is one (a file the walk left as it is, or
    // one replacement alone), for the decoders that parse their input in one piece: they read it
    // there in place. An empty view is an empty piece; a view of several pieces has none.
    std::optional<std::span<const std::uint8_t>> contiguous() const;

    // What the view holds: 32 bytes per reserved table entry and its owned replacements, or
    // "Image view storage exceeds the budget" above 256 MiB.
    core::Result<std::uint64_t> storage_bytes() const;

private:
    ImageView() = default;

    struct Segment {
        std::span<const std::uint8_t> bytes; // into the source or into `owned`
        std::vector<std::uint8_t> owned;
        std::uint64_t view_offset = 0;
    };

    std::vector<Segment> segments_;
    std::uint64_t total_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace brivanta::image
