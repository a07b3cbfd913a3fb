#pragma once

#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/assets.hpp"
#include "ocr/ppocr/pipeline.hpp"
#include "ocr/ppocr/warmup.hpp"

namespace brivanta::ocr::ppocr {

// The engine entries: one process-wide engine keeps the sessions of both profiles, fills them
// lazily and serialises every inference behind one lock. The environment names the folders the
// assets come from and the timing log goes to (`default_asset_locations`).
core::Result<OcrResult> recognize_text_local(const BgraView& image, OcrProfile profile,
                                             const core::Environment& environment,
                                             const core::CancelToken& token);
core::Result<std::vector<OcrBox>> detect_text_local(const BgraView& image, OcrProfile profile,
                                                    const core::Environment& environment,
                                                    const core::CancelToken& token);

// Builds the profile's sessions and dictionary from prepared assets under the engine lock (the
// warm-up's road); `timing` receives the lock wait and every build step.
core::Result<void> build_ocr_engine(OcrProfile profile, const AssetLocations& locations,
                                    const core::CancelToken& token, OcrTiming& timing);

// The dictionary rule: exactly the manifest's number of entries, none empty.
core::Result<void> check_ocr_dictionary(OcrProfile profile, const std::vector<std::string>& entries,
                                        std::uint64_t expected);

// Reads a dictionary file's lines: a leading byte-order mark and CR before LF are dropped, a final
// line without a line feed counts, a final line feed adds no empty entry.
std::vector<std::string> split_dictionary_text(std::string_view text);

// 1, 2 or 4 threads from the processors this process may use.
int ocr_thread_count();

// The console's name of the profile's models, from the manifest.
core::Result<std::string> ocr_model_name(OcrProfile profile);

} // namespace brivanta::ocr::ppocr
