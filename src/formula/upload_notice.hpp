#pragma once

#include <filesystem>
#include <optional>

#include "core/bilingual_text.hpp"
#include "translate/translation_service.hpp"

namespace brivanta::formula {

// The one-time disclosure shown before the first formula recognition sends a picture of the
// selection to `service`. Shown once per data directory: a marker file there records it. None
// once shown.
std::optional<core::BilingualText> formula_upload_notice_text(const std::filesystem::path& data_dir,
                                                              const translate::TranslationService& service);

}  // namespace brivanta::formula
