#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ppocr/runtime.hpp"

namespace brivanta::ocr::ppocr {

// Where the runtime's optimised form of one verified model is kept between processes: files named
// "<prefix><SHA-256 of the file>.onnx" in one folder. Optimising a model at the highest level is
// most of what creating its session costs (about a third of a second for the three models), and
// the optimised graph is the same on every start.
struct OptimisedModelPlace {
    std::filesystem::path folder;
    std::string prefix;
};

// The place of a model, told apart by its manifest digest, the runtime version and the processor's
// vector width, which the optimised graph's layout follows.
OptimisedModelPlace optimised_model_place(const std::filesystem::path& folder,
                                          const std::filesystem::path& model_name,
                                          std::string_view model_sha256,
                                          std::string_view runtime_version);

// A saved optimised model whose bytes hash to the digest its name carries, or nothing.
std::optional<std::filesystem::path> find_optimised_model(const OptimisedModelPlace& place,
                                                          const core::CancelToken& token);

// A session of the verified model at `model_path`: from its saved optimised form when one verifies
// and loads, else from the model itself, saving the runtime's optimised form for the next start
// (a failure to save costs only that). Errors are those of creating the session from the model.
core::Result<OcrSession> create_session_keeping_optimised(const std::filesystem::path& model_path,
                                                          const OptimisedModelPlace& place,
                                                          int threads,
                                                          const core::CancelToken& token);

} // namespace brivanta::ocr::ppocr
