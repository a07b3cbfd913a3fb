#pragma once

#include <cstdint>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/image_limits.hpp"

// Text → QR code picture, for the QR generator window's worker thread.
namespace brivanta::barcode {

// The longest text a QR code is made of, in UTF-8 bytes.
inline constexpr std::size_t kQrTextLimit = 4096;

// The QR code of `text` (1 … 4096 UTF-8 bytes) at error-correction level M as an opaque
// black-on-white image, every module `module_size` pixels square (2, 4, 8 or 16), with a quiet
// zone of 4 modules on every side. ASCII text gets the encoder's own segment choice; any other
// text goes as one byte segment behind ECI 26 (UTF-8), so that readers do not take it for
// Latin-1. Errors: the size and module messages, the encoder's refusal, the limits' refusal, a
// failed allocation, or the cancelled error once `cancel` fires (checked per row).
core::Result<image::BgraImage> generate_qr_image(std::string_view text, std::uint32_t module_size,
                                                 const image::ImageLimits& limits,
                                                 const core::CancelToken& cancel);

}  // namespace brivanta::barcode
