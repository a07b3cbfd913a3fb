#pragma once

#include <string_view>

namespace brivanta::ocr::ppocr {

// The manifests compiled into the program; never written to disk.
std::string_view tiny_manifest_text();
std::string_view small_manifest_text();

} // namespace brivanta::ocr::ppocr
