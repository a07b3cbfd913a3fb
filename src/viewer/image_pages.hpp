#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/icon/directory.hpp"
#include "image/tiff/pages.hpp"
#include "viewer/image_properties.hpp"

// The pages of a multi-page TIFF and the sizes of an icon or cursor file, which the viewer turns
// one at a time. The document keeps the file's bytes that its page tables point into.
namespace brivanta::viewer {

class PageDocument {
public:
    // None when the bytes are neither a TIFF with more than one page nor an icon or cursor file
    // with more than one size.
    static core::Result<std::optional<PageDocument>> open(std::vector<std::uint8_t> bytes, const core::CancelToken& cancel);

    PageKind kind() const { return kind_; }
    std::uint32_t count() const;
    // The entry shown first: the first page, or the icon's best size.
    std::uint32_t first_index() const;
    // One page or size as upright BGRA; `resident_bytes` is what the viewer holds besides.
    core::Result<image::DecodedImage> read(std::uint32_t index, std::uint64_t resident_bytes,
                                           const core::CancelToken& cancel) const;
    // The bytes the document keeps.
    std::uint64_t weight() const { return bytes_->capacity(); }

private:
    PageDocument() = default;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    PageKind kind_ = PageKind::Tiff;
    std::variant<image::TiffPages, image::IconDirectory> table_;
};

}  // namespace brivanta::viewer
