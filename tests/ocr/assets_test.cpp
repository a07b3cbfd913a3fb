/*
 * Exercises the checking and publishing of OCR assets on real files in temporary directories. The
 * first test drives the check of a single file; the others prepare a profile from a mirror
 * directory into an OCR root and then look at the result, the error text or the files on disk.
 * Most of them start from a private copy of the real mirror, so they need that mirror to be
 * filled, while the last one runs on empty directories. Refusals are compared by their exact
 * Chinese message, which tells a digest mismatch from a size or type mismatch.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ocr/ppocr/assets.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;

// SHA-256 of "hello\n".
const std::string kHelloDigest = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// Opening the stream truncates, so a second call replaces the whole content. The temporary stream
// is destroyed at the end of its statement, which flushes the bytes before the caller reads the
// file.
void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A default-constructed iterator marks the end of the stream. A file that cannot be opened reads
// as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OcrAssets, VerifiesPresentFilesWithoutChangingThem) {
    testing::TempDataDir dir;
    core::CancelSource token;
    const fs::path file = dir.path() / "asset.bin";
    EXPECT_EQ(*verify_existing_file(file, 6, kHelloDigest, token), FileCheck::Absent);
    write_file(file, "hello\n");
    EXPECT_EQ(*verify_existing_file(file, 6, kHelloDigest, token), FileCheck::Verified);
    // Still six bytes, so the size matches and only the digest can tell the difference.
    write_file(file, "hellO\n");
    const auto tampered = verify_existing_file(file, 6, kHelloDigest, token);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().message().zh, "OCR 已有依赖 SHA256 不符，未覆盖：" + file.string());
    EXPECT_EQ(read_file(file), "hellO\n");
    // The file has to go before a directory can take its name. The directory is refused with the
    // size or type message, not the digest one.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(verify_existing_file(file, 6, kHelloDigest, token).error().message().zh,
              "OCR 已有依赖大小或类型不符，未覆盖：" + file.string());
    // The matching content is put back below, so the last check can fail only because the token is
    // cancelled.
    token.cancel_and_drop();
    fs::remove(file);
    write_file(file, "hello\n");
    EXPECT_FALSE(verify_existing_file(file, 6, kHelloDigest, token));
}

// A private mirror holding copies of the real verified assets, free to be tampered with.
struct MirrorFixture {
    // Both directories must live as long as the fixture, because locations holds paths inside
    // them.
    testing::TempDataDir data;
    testing::TempDataDir mirror;
    AssetLocations locations;

    MirrorFixture() {
        // The real mirror is the one the install script filled, found as the process finds it.
        auto environment = core::Environment::from_process();
        // Set before the lookup, so that the locations are worked out from the temporary data
        // directory. Only asset_mirror is used from the result.
        environment.data_dir = data.path().string();
        const auto real = default_asset_locations(environment);
        EXPECT_TRUE(real);
        for (const char* name :
             {"onnxruntime/libonnxruntime.so.1", "ppocr/ch_PP-OCRv4_det_infer.onnx",
              "ppocr/ch_PP-OCRv4_rec_infer.onnx", "ppocr/ch_ppocr_mobile_v2.0_cls_infer.onnx",
              "ppocr/ppocr_keys_v1.txt"}) {
            fs::create_directories((mirror.path() / name).parent_path());
            // copy_file throws if the source is missing, so an incomplete real mirror stops the
            // test here and not in a later expectation.
            fs::copy_file(real->asset_mirror / name, mirror.path() / name);
        }
        locations = {data.path() / "ocr", mirror.path()};
    }
};

TEST(OcrAssets, PublishesVerifiedCopiesAndSharesThemBetweenProfiles) {
    MirrorFixture fixture;
    core::CancelSource token;
    const auto tiny = prepare_ocr_assets(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_TRUE(tiny) << tiny.error().message().zh;
    // symlink_status does not follow links, so a link into the mirror would fail here even though
    // its target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tiny->recognition)));
    EXPECT_EQ(tiny->runtime_library.filename(), "libonnxruntime.so.1");
    const auto small = prepare_ocr_assets(OcrProfile::Small, fixture.locations, token);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->recognition, tiny->recognition);
    EXPECT_EQ(small->runtime_library, tiny->runtime_library);
    // No staging file is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(fixture.locations.ocr_root)) {
        // rfind with position 0 matches only at the start of the name, so npos means the name does
        // not begin with the prefix.
        EXPECT_EQ(entry.path().filename().string().rfind(".ocr-", 0), std::string::npos)
            << entry.path();
    }
    const auto ready = check_ocr_assets_ready(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_TRUE(ready);
    // The outer result says the check itself ran; the inner optional holds a value only when the
    // assets are ready. After a refused prepare the outer one still succeeds and the inner one is
    // empty.
    EXPECT_TRUE(ready->has_value());
}

TEST(OcrAssets, TamperedAssetIsRefusedAndNeverPublished) {
    MirrorFixture fixture;
    core::CancelSource token;
    const fs::path dictionary = fixture.mirror.path() / "ppocr/ppocr_keys_v1.txt";
    std::string content = read_file(dictionary);
    // Flipping one bit keeps the size, so the refusal must come from the digest.
    content[0] ^= 1;
    // copy_file also copies permissions, and a read-only copy could not be opened for writing.
    // Removing it first lets write_file create a new file.
    fs::remove(dictionary);
    write_file(dictionary, content);
    const auto prepared = prepare_ocr_assets(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().message().zh,
              "OCR 已有依赖 SHA256 不符，未覆盖：" + dictionary.string());
    // The failed prepare returned no paths, so the place where the dictionary would have been
    // published is resolved separately.
    const auto plan =
        resolve_ocr_asset_paths(OcrProfile::Tiny, *load_ocr_manifest(OcrProfile::Tiny),
                                std::nullopt, fixture.locations.ocr_root);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(fs::exists(plan->dictionary));
    const auto ready = check_ocr_assets_ready(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready->has_value());
}

TEST(OcrAssets, PublishedFileThatChangedIsNeverReplaced) {
    MirrorFixture fixture;
    core::CancelSource token;
    const auto prepared = prepare_ocr_assets(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_TRUE(prepared);
    // Seven bytes do not match the dictionary's size, hence the size message below.
    write_file(prepared->dictionary, "changed");
    const auto again = prepare_ocr_assets(OcrProfile::Tiny, fixture.locations, token);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message().zh,
              "OCR 已有依赖大小或类型不符，未覆盖：" + prepared->dictionary.string());
    EXPECT_EQ(read_file(prepared->dictionary), "changed");
}

TEST(OcrAssets, MissingMirrorFileNamesTheInstallStep) {
    testing::TempDataDir data, mirror;
    core::CancelSource token;
    const auto prepared =
        prepare_ocr_assets(OcrProfile::Tiny, {data.path() / "ocr", mirror.path()}, token);
    ASSERT_FALSE(prepared);
    EXPECT_NE(prepared.error().message().en.find("scripts/install-deps.sh"), std::string::npos);
}

} // namespace
} // namespace brivanta::ocr::ppocr
