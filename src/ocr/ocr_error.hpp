#pragma once

#include <string>

#include "core/error.hpp"

namespace brivanta::ocr {

// The OCR engine's own faults carry one Chinese text in both slots: they are diagnostics that
// travel up unchanged, while only the image-budget and language-pack messages are bilingual.
inline core::Error ocr_error(core::ErrorKind kind, const std::string& zh) {
    return core::Error(kind, {zh, zh});
}

} // namespace brivanta::ocr
