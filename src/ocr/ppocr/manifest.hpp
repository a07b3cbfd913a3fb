#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr::ppocr {

// One file a manifest names: where it is published, where it comes from, and exactly what it is.
struct ManifestAsset {
    std::string name;        // file name under which it is stored
    std::string url;         // the publisher's address (provenance; always HTTPS)
    std::string mirror_path; // the file inside the local asset mirror, '/'-separated plain names
    std::uint64_t bytes = 0;
    std::string sha256;
    std::optional<std::string> upstream_url;
    std::optional<std::uint64_t> upstream_bytes;
    std::optional<std::string> upstream_sha256;
};

struct RuntimeFile {
    std::string name;
    std::string mirror_path;
    std::uint64_t bytes = 0;
    std::string sha256;
};

struct ManifestRuntime {
    std::string directory;
    std::string version; // the exact runtime version the binding insists on
    std::string library; // which of `files` is the library to load
    std::vector<RuntimeFile> files;
};

// What the models must look like once loaded; every value is checked against the real model.
struct ModelContract {
    std::string detection_input;
    std::string detection_output;
    std::array<float, 3> detection_mean{}; // per plane, in plane order B, G, R, on v / 255
    std::array<float, 3> detection_std{};
    std::string classification_input;
    std::string classification_output;
    std::uint32_t classification_height = 0;
    std::uint32_t classification_width = 0;
    std::string recognition_input;
    std::string recognition_output;
    std::uint32_t recognition_height = 0;
    std::uint64_t recognition_classes = 0;
    std::uint64_t dictionary_entries = 0;
};

struct ManifestModels {
    std::string profile;
    std::string model_name; // the name the console prints
    std::string directory;
    ManifestAsset detection;
    ManifestAsset classification;
    ManifestAsset recognition;
    ManifestAsset dictionary;
    ModelContract contract;
};

struct Manifest {
    std::string cache_revision;
    std::uint64_t runtime_api = 0;
    ManifestRuntime runtime;
    ManifestModels models;
};

struct DownloadSource {
    std::string url;
    std::string name;
    std::string sha256;
    std::uint64_t bytes = 0;
    friend bool operator==(const DownloadSource&, const DownloadSource&) = default;
};

// Parses and validates a manifest text for the profile; `load_ocr_manifest` does so for the
// compiled-in text.
core::Result<Manifest> parse_ocr_manifest(std::string_view text, OcrProfile profile);
core::Result<Manifest> load_ocr_manifest(OcrProfile profile);

core::Result<void> validate_manifest_asset(const ManifestAsset& asset);
std::vector<DownloadSource> asset_download_sources(const ManifestAsset& asset);
std::optional<std::string> url_file_name(std::string_view url);
bool is_plain_name(std::string_view name);
bool is_sha256_hex(std::string_view digest);

// The rules that tie the Small manifest to the Tiny one.
core::Result<void> check_small_manifest(const Manifest& small, const std::optional<Manifest>& tiny);

// Asset identity: equal name and size, digest equal ignoring case.
bool same_asset_identity(const ManifestAsset& a, const ManifestAsset& b);

std::string_view ocr_profile_text(OcrProfile profile);
core::Result<OcrProfile> parse_ocr_profile(std::string_view text);
std::string_view expected_models_profile(OcrProfile profile);

} // namespace brivanta::ocr::ppocr
