/*
 * Turns the JSON text that pins the OCR runtime and models into a checked `Manifest`. Work runs in
 * two stages: the `read_*` helpers copy fields and throw on a wrong shape, then
 * `parse_ocr_manifest` turns those exceptions into errors and checks the values. Names, paths,
 * digests, sizes and the model contract must all pass before a manifest is returned.
 * `asset_download_sources` lists where an asset can come from, and validation walks that same
 * list. `check_small_manifest` then compares two manifests that have each been parsed already.
 */
#include "ocr/ppocr/manifest.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/manifest_texts.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;
using nlohmann::json;

const char* const kNotPlainName = "OCR 清单文件名必须是单个普通文件名";
const char* const kBadSizeOrDigest = "OCR 清单大小或 SHA256 无效";

// Gives every rejection in these checks the same error kind, so only the text tells them apart.
core::Error manifest_error(const std::string& text) {
    return ocr_error(ErrorKind::bad_input, text);
}

// Reads a manifest record; a missing key or a value of the wrong type throws, and the caller turns
// that into the JSON reader's error.
std::string text_at(const json& object, const char* key) {
    return object.at(key).get<std::string>();
}
// Whole numbers only, within the field's type: the library's own conversion would wrap a negative
// number and turn a fraction or an out-of-range one into an undefined value.
template <class T = std::uint64_t>
T unsigned_at(const json& object, const char* key) {
    const auto& value = object.at(key);
    // A value such as -1 or 5.0 is not stored as an unsigned number and is refused. For a 32-bit
    // field 4294967295 passes and 4294967296 does not.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<T>::max()) {
        throw std::out_of_range(std::string(key) + " must be a whole number in range");
    }
    return static_cast<T>(value.get<std::uint64_t>());
}

// The five plain fields are required. The upstream fields are optional one by one, but a key that
// is present must hold the right type, so an explicit null throws rather than counting as absent.
ManifestAsset read_asset(const json& object) {
    ManifestAsset asset;
    asset.name = text_at(object, "name");
    asset.url = text_at(object, "url");
    asset.mirror_path = text_at(object, "mirror_path");
    asset.bytes = unsigned_at(object, "bytes");
    asset.sha256 = text_at(object, "sha256");
    if (object.contains("upstream_url")) asset.upstream_url = text_at(object, "upstream_url");
    if (object.contains("upstream_bytes"))
        asset.upstream_bytes = unsigned_at(object, "upstream_bytes");
    if (object.contains("upstream_sha256"))
        asset.upstream_sha256 = text_at(object, "upstream_sha256");
    return asset;
}

std::array<float, 3> triple_at(const json& object, const char* key) {
    const auto& values = object.at(key);
    // The size is checked first so that a longer array is refused instead of being silently cut to
    // three values.
    if (!values.is_array() || values.size() != 3) throw std::out_of_range(std::string(key) + " must hold three values");
    std::array<float, 3> triple{};
    for (std::size_t i = 0; i < 3; ++i) {
        // A number past the float range has no float value; the conversion would be undefined.
        const double value = values[i].get<double>();
        // 1e39 is a valid double but exceeds the float maximum of about 3.4e38, so it is refused
        // here. The negated comparison would refuse NaN as well.
        if (!(std::abs(value) <= std::numeric_limits<float>::max())) {
            throw std::out_of_range(std::string(key) + " must hold numbers in range");
        }
        triple[i] = static_cast<float>(value);
    }
    return triple;
}

// Establishes only that the fields exist and fit their types; `check_contract` later tests how the
// numbers relate.
ModelContract read_contract(const json& object) {
    ModelContract contract;
    contract.detection_input = text_at(object, "detection_input");
    contract.detection_output = text_at(object, "detection_output");
    contract.detection_mean = triple_at(object, "detection_mean");
    contract.detection_std = triple_at(object, "detection_std");
    contract.classification_input = text_at(object, "classification_input");
    contract.classification_output = text_at(object, "classification_output");
    contract.classification_height = unsigned_at<std::uint32_t>(object, "classification_height");
    contract.classification_width = unsigned_at<std::uint32_t>(object, "classification_width");
    contract.recognition_input = text_at(object, "recognition_input");
    contract.recognition_output = text_at(object, "recognition_output");
    contract.recognition_height = unsigned_at<std::uint32_t>(object, "recognition_height");
    contract.recognition_classes = unsigned_at(object, "recognition_classes");
    contract.dictionary_entries = unsigned_at(object, "dictionary_entries");
    return contract;
}

// Expects the caller to catch what it throws. The result is well typed but not yet valid: names,
// digests and sizes are unchecked, and an empty file list still gets through. Keys it does not ask
// for are ignored.
Manifest read_manifest(const json& root) {
    Manifest manifest;
    manifest.cache_revision = text_at(root, "cache_revision");
    manifest.runtime_api = unsigned_at(root, "runtime_api");
    const auto& runtime = root.at("runtime");
    manifest.runtime.directory = text_at(runtime, "directory");
    manifest.runtime.version = text_at(runtime, "version");
    manifest.runtime.library = text_at(runtime, "library");
    for (const auto& file : runtime.at("files")) {
        manifest.runtime.files.push_back({text_at(file, "name"), text_at(file, "mirror_path"),
                                          unsigned_at(file, "bytes"), text_at(file, "sha256")});
    }
    const auto& models = root.at("models");
    manifest.models.profile = text_at(models, "profile");
    manifest.models.model_name = text_at(models, "model_name");
    manifest.models.directory = text_at(models, "directory");
    manifest.models.detection = read_asset(models.at("detection"));
    manifest.models.classification = read_asset(models.at("classification"));
    manifest.models.recognition = read_asset(models.at("recognition"));
    manifest.models.dictionary = read_asset(models.at("dictionary"));
    manifest.models.contract = read_contract(models.at("contract"));
    return manifest;
}

// Each part between slashes must be a plain name. "a/b.bin" passes, while "/a", "a//b" and "a/"
// each contain an empty part and fail. Since ".." is refused too, an accepted path cannot climb
// out of the directory it is joined to.
bool is_mirror_path(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        if (!is_plain_name(
                path.substr(start, slash == std::string_view::npos ? path.npos : slash - start)))
            return false;
        if (slash == std::string_view::npos) return true;
        // After a trailing slash this equals the path's length, which `substr` allows; the empty
        // part it yields is then rejected.
        start = slash + 1;
    }
}

// For digests, where "AB" and "ab" spell the same byte.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because `std::tolower` is undefined for negative values, which a plain
        // char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

core::Result<void> check_contract(const ModelContract& contract) {
    // The class count must exceed the dictionary by exactly 2, so 100 entries require 102 classes.
    // A zero height, width or dictionary fails as well.
    const bool sane = contract.classification_height > 0 && contract.classification_width > 0 &&
                      contract.recognition_height > 0 && contract.dictionary_entries > 0 &&
                      contract.recognition_classes == contract.dictionary_entries + 2;
    bool positive_std = true;
    // Written as "greater than 0" so that zero and negative values both fail.
    for (const float value : contract.detection_std)
        positive_std = positive_std && value > 0;
    if (!sane || !positive_std) return manifest_error("OCR 清单模型约定无效");
    return core::ok();
}

} // namespace

// Accepts ASCII letters, digits, dot, hyphen and underscore. Slashes, backslashes, colons and
// spaces are therefore refused, and "." and ".." are excluded by name because their characters
// alone would pass.
bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// Takes upper and lower case alike, so model digests are compared ignoring case further down.
bool is_sha256_hex(std::string_view digest) {
    if (digest.size() != 64) return false;
    for (const char c : digest) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "dir/m.bin?v=1" gives "m.bin". An address ending in a slash has an empty name and gives nothing,
// as does a name with a percent escape, because '%' is not a plain-name character.
std::optional<std::string> url_file_name(std::string_view url) {
    const auto cut = url.find_first_of("?#");
    // The query and fragment go first; a slash inside them would otherwise be taken for the last
    // path separator.
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    const auto slash = url.rfind('/');
    const auto name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    if (!is_plain_name(name)) return std::nullopt;
    return std::string(name);
}

// The asset's own address comes first, followed by at most one upstream source.
std::vector<DownloadSource> asset_download_sources(const ManifestAsset& asset) {
    std::vector<DownloadSource> sources{{asset.url, asset.name, asset.sha256, asset.bytes}};
    if (asset.upstream_url) {
        // With its own size and digest, the upstream file may differ from the published one, so it
        // keeps its own file name. If no name can be taken from the address the source is left out
        // here, and `validate_manifest_asset` reports it.
        if (asset.upstream_bytes && asset.upstream_sha256) {
            if (auto name = url_file_name(*asset.upstream_url)) {
                sources.push_back(
                    {*asset.upstream_url, *name, *asset.upstream_sha256, *asset.upstream_bytes});
            }
        } else {
            // Without a full identity of its own, the upstream address is held to the asset's
            // name, digest and size.
            sources.push_back({*asset.upstream_url, asset.name, asset.sha256, asset.bytes});
        }
    }
    // Sources equal in all four fields are listed once. A different address or file name keeps
    // both.
    if (sources.size() == 2 && sources[0] == sources[1]) sources.pop_back();
    return sources;
}

// Checks the sources as they would be offered for download, so the upstream one meets the same
// rules as the asset's own.
core::Result<void> validate_manifest_asset(const ManifestAsset& asset) {
    for (const auto& source : asset_download_sources(asset)) {
        if (!is_plain_name(source.name)) return manifest_error(kNotPlainName);
        // A size of 0 also covers a `bytes` field that was given as zero, since the reader accepts
        // any unsigned number.
        if (!is_sha256_hex(source.sha256) || source.bytes == 0)
            return manifest_error(kBadSizeOrDigest);
        // The comparison is case-sensitive, so the scheme must be written in lower case.
        if (!source.url.starts_with("https://"))
            return manifest_error("OCR 固定来源必须使用 HTTPS");
    }
    // The loop above cannot see this case, because `asset_download_sources` drops an upstream
    // source that has no usable name. Without this check the manifest would pass with that source
    // missing.
    if (asset.upstream_url && asset.upstream_bytes && asset.upstream_sha256 &&
        !url_file_name(*asset.upstream_url)) {
        return manifest_error("OCR 官方来源文件名无效");
    }
    if (!is_mirror_path(asset.mirror_path)) return manifest_error(kNotPlainName);
    return core::ok();
}

std::string_view ocr_profile_text(OcrProfile profile) {
    return profile == OcrProfile::Small ? "small" : "tiny";
}

// Matches exactly: "Small" or an empty text is an error, with no default profile. It accepts just
// the texts `ocr_profile_text` produces.
core::Result<OcrProfile> parse_ocr_profile(std::string_view text) {
    if (text == "tiny") return OcrProfile::Tiny;
    if (text == "small") return OcrProfile::Small;
    return manifest_error("OCR 模型须为 tiny 或 small");
}

// The manifest's own `profile` field must equal this text, so changing one means changing the
// other.
std::string_view expected_models_profile(OcrProfile profile) {
    return profile == OcrProfile::Small ? "PP-OCRv4-small" : "PP-OCRv4-tiny";
}

// Reading comes first, and the value checks rely on every field being present. The first problem
// found decides the error, so later ones stay unreported until it is corrected.
core::Result<Manifest> parse_ocr_manifest(std::string_view text, OcrProfile profile) {
    Manifest manifest;
    try {
        manifest = read_manifest(json::parse(text));
    } catch (const json::exception& error) {
        return manifest_error(std::string("OCR 清单 JSON 无效：") + error.what());
    } catch (const std::out_of_range& error) {
        return manifest_error(std::string("OCR 清单 JSON 无效：") + error.what());
    }
    if (manifest.runtime_api != 24) return manifest_error("OCR 清单的原生 API 版本不匹配");
    // These three are single names, not paths: a slash in any of them is refused, unlike in
    // `mirror_path`.
    for (const auto* name :
         {&manifest.cache_revision, &manifest.runtime.directory, &manifest.models.directory}) {
        if (!is_plain_name(*name)) return manifest_error(kNotPlainName);
    }
    for (const auto* asset : {&manifest.models.detection, &manifest.models.classification,
                              &manifest.models.recognition, &manifest.models.dictionary}) {
        BRIVANTA_TRY_VOID(validate_manifest_asset(*asset));
    }
    // The library named for loading must be one of the listed files, so that it has a size and
    // digest. An empty list therefore fails too.
    bool library_listed = false;
    for (const auto& file : manifest.runtime.files) {
        if (!is_plain_name(file.name) || !is_mirror_path(file.mirror_path))
            return manifest_error(kNotPlainName);
        if (!is_sha256_hex(file.sha256) || file.bytes == 0) return manifest_error(kBadSizeOrDigest);
        library_listed = library_listed || file.name == manifest.runtime.library;
    }
    if (!library_listed) return manifest_error("OCR 清单缺少运行库文件");
    // Stops a manifest that is valid in itself but belongs to the other profile.
    if (manifest.models.profile != expected_models_profile(profile)) {
        return manifest_error("OCR 清单与显式 profile 不匹配");
    }
    BRIVANTA_TRY_VOID(check_contract(manifest.models.contract));
    return manifest;
}

// The compiled-in text gets no shortcut; it passes through the same checks as any other.
core::Result<Manifest> load_ocr_manifest(OcrProfile profile) {
    return parse_ocr_manifest(
        profile == OcrProfile::Small ? small_manifest_text() : tiny_manifest_text(), profile);
}

// Leaves addresses and the mirror path out, so the same file from two places counts as one asset.
bool same_asset_identity(const ManifestAsset& a, const ManifestAsset& b) {
    return a.name == b.name && a.bytes == b.bytes && equal_ignoring_ascii_case(a.sha256, b.sha256);
}

// Expects manifests that were already parsed. Only Tiny's profile is tested here, to make sure the
// baseline is really Tiny's.
core::Result<void> check_small_manifest(const Manifest& small,
                                        const std::optional<Manifest>& tiny) {
    // A missing baseline is an error rather than a skipped check, since the shared runtime could
    // not be compared.
    if (!tiny) return manifest_error("Small 缺少共享运行库身份基准");
    if (tiny->models.profile != expected_models_profile(OcrProfile::Tiny)) {
        return manifest_error("OCR 清单与显式 profile 不匹配");
    }
    // Both values must differ; sharing either the revision or the model directory is refused.
    if (small.cache_revision == tiny->cache_revision ||
        small.models.directory == tiny->models.directory) {
        return manifest_error("Small 模型必须使用独立缓存身份");
    }
    const auto& a = small.runtime;
    const auto& b = tiny->runtime;
    // The file counts are compared first, which keeps the loop's index valid for both lists.
    bool same_runtime = a.directory == b.directory && a.version == b.version &&
                        a.library == b.library && a.files.size() == b.files.size();
    for (std::size_t i = 0; same_runtime && i < a.files.size(); ++i) {
        // Files are matched by position, so the same files in another order count as different.
        // Digests are compared exactly here, including letter case.
        same_runtime = a.files[i].name == b.files[i].name &&
                       a.files[i].mirror_path == b.files[i].mirror_path &&
                       a.files[i].bytes == b.files[i].bytes &&
                       a.files[i].sha256 == b.files[i].sha256;
    }
    if (!same_runtime) return manifest_error("Small 与 Tiny 的共享运行库固定身份不一致");
    // A Small asset with Tiny's content is shared openly when it carries Tiny's name too (one model
    // set on this platform); the same content under another name would be a silent reuse.
    const std::pair<const ManifestAsset*, const ManifestAsset*> pairs[] = {
        {&small.models.detection, &tiny->models.detection},
        {&small.models.recognition, &tiny->models.recognition},
        {&small.models.dictionary, &tiny->models.dictionary}};
    for (const auto& [mine, theirs] : pairs) {
        // Identity here means size and digest. Different content under one name passes, while
        // equal content passes only if the names are equal as well. Classification models are not
        // among the pairs, so they may be shared under any name.
        const bool same_content =
            mine->bytes == theirs->bytes && equal_ignoring_ascii_case(mine->sha256, theirs->sha256);
        if (same_content && mine->name != theirs->name) {
            return manifest_error("Small det/rec/字典不能静默复用 Tiny 资产");
        }
    }
    return core::ok();
}

} // namespace brivanta::ocr::ppocr
