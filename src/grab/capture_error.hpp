#pragma once

#include <string>

#include "core/error.hpp"

namespace brivanta::grab {

// The screen grab's internal messages exist in Chinese only; both halves carry the same text.
inline core::Error plain_capture_error(const std::string& text, core::ErrorKind kind = core::ErrorKind::internal) {
    return core::Error::untranslated(kind, text);
}

}  // namespace brivanta::grab
