#pragma once

#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// What the capture window's "scan code" commands read from a selection.
namespace brivanta::barcode {

// The texts of the QR codes the image shows, in `decode_qr_codes` order; when it shows none, the
// texts of its one-dimensional barcodes (every format, light on dark too) in the order found;
// when neither, the QR reader's "no code" error. A cancel ends the barcode scan with the
// cancelled error.
core::Result<std::vector<std::string>> recognize_code_texts(image::BgraImage image,
                                                           const core::CancelToken& cancel);

// `recognize_code_texts` joined by `join_qr_texts`.
core::Result<std::string> recognize_code_text(image::BgraImage image, const core::CancelToken& cancel);

}  // namespace brivanta::barcode
