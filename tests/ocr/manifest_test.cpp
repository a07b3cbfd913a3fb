/*
 * Checks the manifests compiled into the program: their exact bytes, the parser's refusals, the
 * download sources made from an asset, and the rules tying the Small profile to Tiny. Most refusal
 * tests take a valid manifest, change one thing in a copy and compare the message, so a failure
 * points to a single rule. Parsing judges one manifest alone; check_small_manifest then compares
 * two that have already been parsed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ocr/ppocr/manifest.hpp"
#include "ocr/ppocr/manifest_texts.hpp"
#include "ocr/ppocr/staging_file.hpp"

namespace brivanta::ocr::ppocr {
namespace {

using nlohmann::json;

// Goes through the text parser, as a real manifest does. An empty string means the manifest was
// accepted.
std::string failure_of(const json& manifest, OcrProfile profile = OcrProfile::Tiny) {
    const auto parsed = parse_ocr_manifest(manifest.dump(), profile);
    return parsed ? std::string() : parsed.error().message().zh;
}

std::string digest_of(std::string_view text) {
    Sha256 hasher;
    hasher.update(text.data(), text.size());
    return hasher.finish();
}

// The compiled texts are part of the cache identity: they stay byte for byte as published.
TEST(OcrManifest, CompiledTextsAreByteExact) {
    EXPECT_EQ(tiny_manifest_text().size(), 2247U);
    EXPECT_EQ(digest_of(tiny_manifest_text()), "11a1dc1a3d86790cb9bd9428823e51e6a0132f9b4c625e75428abbb7399fe391");
    EXPECT_EQ(small_manifest_text().size(), 2250U);
    EXPECT_EQ(digest_of(small_manifest_text()), "17c0c080e98904907f23b1ed4e00363e6495300f0ab8984d3d5afcc770a8ad95");
}

TEST(OcrManifest, CompiledManifestsAreValidAndTied) {
    const auto tiny = load_ocr_manifest(OcrProfile::Tiny);
    ASSERT_TRUE(tiny) << tiny.error().message().zh;
    const auto small = load_ocr_manifest(OcrProfile::Small);
    ASSERT_TRUE(small) << small.error().message().zh;
    EXPECT_TRUE(check_small_manifest(*small, *tiny));
    // The model's output has two classes more than the dictionary has entries; a dictionary
    // changed without its model breaks this.
    EXPECT_EQ(tiny->models.contract.recognition_classes,
              tiny->models.contract.dictionary_entries + 2);
    // The text is valid in itself, so only the profile asked for can cause the refusal.
    const auto swapped = parse_ocr_manifest(small_manifest_text(), OcrProfile::Tiny);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().message().zh, "OCR 清单与显式 profile 不匹配");
}

TEST(OcrManifest, RefusesEveryBadField) {
    const json base = json::parse(tiny_manifest_text());
    struct Case {
        const char* name;
        json::json_pointer field;
        json value;
        const char* message;
    };
    // Digests of 63 and 65 digits stand on both sides of the required 64, and "g" is the first
    // letter past the hex digits. The upper-case scheme is refused because the prefix is compared
    // exactly.
    const Case cases[] = {
        {"api 23", json::json_pointer("/runtime_api"), 23, "OCR 清单的原生 API 版本不匹配"},
        {"dot-dot revision", json::json_pointer("/cache_revision"), "..",
         "OCR 清单文件名必须是单个普通文件名"},
        {"slash in directory", json::json_pointer("/runtime/directory"), "a/b",
         "OCR 清单文件名必须是单个普通文件名"},
        {"empty model directory", json::json_pointer("/models/directory"), "",
         "OCR 清单文件名必须是单个普通文件名"},
        {"non-ascii name", json::json_pointer("/models/detection/name"), "dét.onnx",
         "OCR 清单文件名必须是单个普通文件名"},
        {"backslash name", json::json_pointer("/models/recognition/name"), "a\\b",
         "OCR 清单文件名必须是单个普通文件名"},
        {"63-digit digest", json::json_pointer("/models/detection/sha256"), std::string(63, 'a'),
         "OCR 清单大小或 SHA256 无效"},
        {"65-digit digest", json::json_pointer("/models/detection/sha256"), std::string(65, 'a'),
         "OCR 清单大小或 SHA256 无效"},
        {"g in digest", json::json_pointer("/models/dictionary/sha256"), std::string(63, 'a') + "g",
         "OCR 清单大小或 SHA256 无效"},
        {"zero bytes", json::json_pointer("/models/classification/bytes"), 0,
         "OCR 清单大小或 SHA256 无效"},
        {"runtime zero bytes", json::json_pointer("/runtime/files/0/bytes"), 0,
         "OCR 清单大小或 SHA256 无效"},
        {"http", json::json_pointer("/models/detection/url"), "http://example.invalid/det.onnx",
         "OCR 固定来源必须使用 HTTPS"},
        {"upper-case https", json::json_pointer("/models/detection/url"),
         "HTTPS://example.invalid/det.onnx", "OCR 固定来源必须使用 HTTPS"},
        {"http upstream", json::json_pointer("/models/detection/upstream_url"),
         "http://example.invalid/x", "OCR 固定来源必须使用 HTTPS"},
        {"mirror escape", json::json_pointer("/models/detection/mirror_path"), "../det.onnx",
         "OCR 清单文件名必须是单个普通文件名"},
        {"profile", json::json_pointer("/models/profile"), "PP-OCRv4-small",
         "OCR 清单与显式 profile 不匹配"},
        {"class count", json::json_pointer("/models/contract/recognition_classes"), 6624,
         "OCR 清单模型约定无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps an earlier bad field from causing the refusal.
        json manifest = base;
        manifest[c.field] = c.value;
        EXPECT_EQ(failure_of(manifest), c.message);
    }
    json missing = base;
    missing["models"].erase("detection");
    // rfind from position 0 tests for a prefix, so the detail that follows it in the message is
    // left open.
    EXPECT_EQ(failure_of(missing).rfind("OCR 清单 JSON 无效", 0), 0u);
    // Numbers that are not whole or do not fit their field are refused, never converted.
    const std::pair<const char*, json> bad_numbers[] = {
        {"/runtime_api", 4.8e30},
        {"/runtime_api", -1},
        {"/runtime_api", 24.5},
        {"/models/detection/bytes", -4745517},
        {"/models/contract/recognition_height", 4294967344ULL},
        {"/models/contract/detection_mean/0", 1e300},
    };
    // Conversion would hide these errors: 4294967344 is 2^32 + 48 and wraps to 48 in 32 bits, 24.5
    // drops to 24, and 1e300 is past the largest float.
    for (const auto& [field, value] : bad_numbers) {
        SCOPED_TRACE(field);
        json manifest = base;
        manifest[json::json_pointer(field)] = value;
        EXPECT_EQ(failure_of(manifest).rfind("OCR 清单 JSON 无效", 0), 0u);
    }
    json upper = base;
    upper["models"]["detection"]["sha256"] =
        "30A86F5731181461D08021402766601E4302A9B9B9666BE8AFF402696339CDFF";
    // Unlike the URL scheme, the digest may be written in upper case.
    EXPECT_EQ(failure_of(upper), "");
}

TEST(OcrManifest, DownloadSourcesAndUpstreamNames) {
    ManifestAsset asset{"det.onnx",           "https://mirror.invalid/det.onnx",
                        "ppocr/det.onnx",     10,
                        std::string(64, 'a'), std::nullopt,
                        std::nullopt,         std::nullopt};
    // With no upstream address, the mirror is the only source.
    EXPECT_EQ(asset_download_sources(asset).size(), 1u);
    asset.upstream_url = "https://upstream.invalid/inference.onnx?download=true";
    auto sources = asset_download_sources(asset);
    ASSERT_EQ(sources.size(), 2u);
    // Without a size and digest of its own, the upstream file counts as the same file, so it keeps
    // the asset's name and 10 bytes whatever its URL ends in.
    EXPECT_EQ(sources[1].name, "det.onnx");
    EXPECT_EQ(sources[1].bytes, 10u);
    asset.upstream_url = "https://upstream.invalid/files/";
    // A URL ending in a slash passes here, because the name is not taken from it yet.
    EXPECT_TRUE(validate_manifest_asset(asset));
    // With its own size and digest the upstream file is a different one and takes its name from
    // the URL, where nothing follows the last slash.
    asset.upstream_bytes = 20;
    asset.upstream_sha256 = std::string(64, 'b');
    const auto refused = validate_manifest_asset(asset);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "OCR 官方来源文件名无效");
    asset.upstream_url = "https://upstream.invalid/onnxruntime-win-x64-1.24.4.zip#x";
    sources = asset_download_sources(asset);
    ASSERT_EQ(sources.size(), 2u);
    // The fragment "#x" is not part of the name, and the size is now the upstream's 20 instead of
    // 10.
    EXPECT_EQ(sources[1].name, "onnxruntime-win-x64-1.24.4.zip");
    EXPECT_EQ(sources[1].bytes, 20u);
}

TEST(OcrManifest, SmallMayShareTinyFilesOnlyOpenly) {
    // Both results are dereferenced unchecked; CompiledManifestsAreValidAndTied is the test that
    // reports a manifest that fails to load.
    auto tiny = *load_ocr_manifest(OcrProfile::Tiny);
    auto small = *load_ocr_manifest(OcrProfile::Small);
    EXPECT_EQ(check_small_manifest(small, std::nullopt).error().message().zh,
              "Small 缺少共享运行库身份基准");
    auto renamed = small;
    renamed.models.recognition.name = "other.onnx";
    EXPECT_EQ(check_small_manifest(renamed, tiny).error().message().zh,
              "Small det/rec/字典不能静默复用 Tiny 资产");
    // The files still differ here; sharing the cache revision is enough for a refusal, since both
    // profiles would then claim one cache identity.
    auto same_revision = small;
    same_revision.cache_revision = tiny.cache_revision;
    EXPECT_EQ(check_small_manifest(same_revision, tiny).error().message().zh,
              "Small 模型必须使用独立缓存身份");
    // The shared runtime must be the same file by name, size, digest and place in the mirror.
    for (const auto& change : std::initializer_list<void (*)(RuntimeFile&)>{
             [](RuntimeFile& f) { f.sha256 = std::string(64, 'c'); },
             [](RuntimeFile& f) { f.mirror_path = "elsewhere/" + f.name; }}) {
        // Copied anew for each change, so the digest and the mirror path are each refused on their
        // own while name and size still agree.
        auto other_runtime = small;
        change(other_runtime.runtime.files[0]);
        EXPECT_EQ(check_small_manifest(other_runtime, tiny).error().message().zh,
                  "Small 与 Tiny 的共享运行库固定身份不一致");
    }
}

TEST(OcrManifest, ProfileTextIsExact) {
    EXPECT_EQ(*parse_ocr_profile("tiny"), OcrProfile::Tiny);
    EXPECT_EQ(*parse_ocr_profile("small"), OcrProfile::Small);
    // Neither case nor surrounding space is forgiven, and an empty text does not fall back to a
    // default profile.
    for (const char* text : {"Tiny", "SMALL", " tiny", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_ocr_profile(text).error().message().zh, "OCR 模型须为 tiny 或 small");
    }
}

} // namespace
} // namespace brivanta::ocr::ppocr
