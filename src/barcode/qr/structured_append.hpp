#pragma once

#include <string>
#include <vector>

#include "barcode/qr/decoding.hpp"

namespace brivanta::barcode {

// Replaces every complete structured-append message in `codes` (each index from 0 to its count
// once, under one id) by one code: the parts' texts in index order, at the first part's place
// in the list with its corners. Parts of an incomplete message stay as they are.
void join_structured_append(std::vector<DecodedQrCode>& codes);

// The code's text for a reader of the list; a part of an incomplete message says which part it
// is, since its text alone is not what the code's maker wrote.
std::string qr_code_display_text(const DecodedQrCode& code);

} // namespace brivanta::barcode
