#pragma once

#include <filesystem>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// What the image editor's save writes: a PNG copy beside the edited file, named after it
// ("shot_edited.png", then "shot_edited_2.png", …), never over the file or any other.
namespace brivanta::tools {

// The saved path as the status line shows it.
core::Result<core::BilingualText> save_edited_copy(const image::BgraImage& image, const std::filesystem::path& source,
                                                   const core::CancelToken& cancel);

}  // namespace brivanta::tools
