#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/cancel_token.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/manifest.hpp"

namespace brivanta::ocr::ppocr {

// Where the verified files of one profile live under `<data>/ocr`, and where they come from.
struct OcrAssetPlan {
    std::filesystem::path revision_folder;
    std::filesystem::path runtime_library;
    std::filesystem::path detection;
    std::filesystem::path classification;
    std::filesystem::path recognition;
    std::filesystem::path dictionary;
};

struct OcrPreparedAssets {
    std::filesystem::path runtime_library;
    std::filesystem::path detection;
    std::filesystem::path classification;
    std::filesystem::path recognition;
    std::filesystem::path dictionary;
    OcrProfile profile = OcrProfile::Tiny;
    Manifest manifest;
};

// The folders a preparation reads and writes; passed in so tests never touch the user's folders.
struct AssetLocations {
    std::filesystem::path ocr_root;     // `<data>/ocr`, absolute
    std::filesystem::path asset_mirror; // the local asset mirror the install script fills
};

// `<data>/ocr` of the data directory, and the asset mirror: BRIVANTA_OCR_ASSET_DIR when set, else
// the install script's cache folder `${XDG_CACHE_HOME:-$HOME/.cache}/lumetra-deps` (empty
// variables count as unset). Creates the data directory.
core::Result<AssetLocations> default_asset_locations(const core::Environment& environment);

enum class FileCheck { Absent, Verified };

// Verifies a present file by size and full SHA-256 without ever changing it. A folder, a link or a
// file of another size or digest is an error that names the path.
core::Result<FileCheck> verify_existing_file(const std::filesystem::path& path, std::uint64_t bytes,
                                             const std::string& sha256,
                                             const core::CancelToken& token);

// The size and lower-case SHA-256 of a regular file (not followed through a link).
core::Result<std::pair<std::uint64_t, std::string>> hash_regular_file(const std::filesystem::path& path,
                                                                      const core::CancelToken& token);

core::Result<OcrAssetPlan> resolve_ocr_asset_paths(OcrProfile profile, const Manifest& manifest,
                                                   const std::optional<Manifest>& tiny,
                                                   const std::filesystem::path& root);

// Makes every file of the profile present and verified (copying verified files from the mirror),
// and returns their absolute paths. `detection_only` prepares the runtime and detection model only.
core::Result<OcrPreparedAssets> prepare_ocr_assets(OcrProfile profile,
                                                   const AssetLocations& locations,
                                                   const core::CancelToken& token,
                                                   bool detection_only = false);

// Readiness without copying or creating anything: nothing when a file is absent.
core::Result<std::optional<OcrPreparedAssets>>
check_ocr_assets_ready(OcrProfile profile, const AssetLocations& locations,
                       const core::CancelToken& token);

} // namespace brivanta::ocr::ppocr
