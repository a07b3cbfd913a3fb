#pragma once

#include <filesystem>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "library/library_item.hpp"

namespace brivanta::library {

struct LoadedLibrary {
    std::vector<LibraryItem> items; // newest first, equal times by key
    std::vector<core::BilingualText> warnings;
};

// Lists the capture history and the pins of the workspace, and passes them through the catalogue,
// whose order the result takes. Never fails as a whole: each source that cannot be read becomes a
// warning and the others are still listed. For a background thread.
LoadedLibrary load_library(const std::filesystem::path& data_dir, const core::CancelToken& cancel);

}  // namespace brivanta::library
