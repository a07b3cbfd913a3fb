#pragma once

#include <string>
#include <string_view>

namespace brivanta::core {

// Text for display from bytes that may not be UTF-8 (file names, names a device reports): every
// ill-formed sequence becomes U+FFFD, as ICU's converter replaces it.
std::string display_text(std::string_view bytes);

}  // namespace brivanta::core
