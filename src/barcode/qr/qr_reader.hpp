#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "barcode/qr/decoding.hpp"

namespace brivanta::barcode {

// Reads the QR codes of an 8-bit grey buffer (rows packed, 0 black, 255 white) with a fresh
// reader. The buffer is a crop of the input image that starts at (x0, y0) and was enlarged
// `enlargement` times; corners are mapped back into the input image. Codes the reader cannot
// extract or decode are skipped, and so are codes whose text cannot be given faithfully (see
// `DecodedQrCode::text`).
std::vector<DecodedQrCode> read_qr_grey(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t enlargement,
                                        std::uint32_t x0, std::uint32_t y0);

} // namespace brivanta::barcode
