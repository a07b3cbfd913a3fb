/*
 * Checks how a download reaches its final place: create_staging_file opens a uniquely named file
 * beside the target, VerifiedWriter fills it against a known size and digest, and
 * publish_staging_file moves the content to the target. The order is create, add, finish, publish.
 * A target that already exists is never overwritten, and the staging file is gone once its owner
 * leaves scope.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ocr/ppocr/staging_file.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr::ppocr {
namespace {

namespace fs = std::filesystem;

// SHA-256 of "hello\n".
const std::string kHelloDigest = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

core::Result<void> stage_hello(StagingFile& staging, const core::CancelToken& token) {
    // The six expected bytes arrive as two chunks of three, so size and digest must be tracked
    // across calls to add.
    VerifiedWriter writer(staging, 6, kHelloDigest, token);
    BRIVANTA_TRY_VOID(writer.add({"hel", 3}));
    BRIVANTA_TRY_VOID(writer.add({"lo\n", 3}));
    return writer.finish();
}

TEST(StagingFile, PublishingNeverReplacesButAcceptsAnIdenticalFile) {
    testing::TempDataDir dir;
    core::CancelSource token;
    const fs::path target = dir.path() / "asset.bin";
    // "other!" is six bytes long like "hello\n", so a comparison of sizes alone would wrongly
    // accept it.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, true},   // nothing there: published
        {"hello\n", true},      // another writer got there first with the same file
        {"other!", false},      // a different file is reported and left alone
    };
    for (const auto& [present, succeeds] : cases) {
        fs::remove(target);
        if (present) std::ofstream(target, std::ios::binary) << *present;
        fs::path staged;
        {
            auto staging = create_staging_file(target, token);
            ASSERT_TRUE(staging);
            staged = staging->path();
            ASSERT_TRUE(stage_hello(*staging, token));
            const auto published = publish_staging_file(*staging, target, 6, kHelloDigest, token);
            EXPECT_EQ(published.has_value(), succeeds);
            // A staging file can be published once; a second attempt fails whether the first
            // succeeded or not.
            EXPECT_FALSE(publish_staging_file(*staging, target, 6, kHelloDigest, token));
        }
        // The inner scope has ended the StagingFile's life, so its path must be gone even where
        // publishing was refused.
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_EQ(read_file(target), present.value_or("hello\n"));
    }
}

TEST(StagingFile, WriterRefusesExtraBytesBeforeWritingThem) {
    testing::TempDataDir dir;
    core::CancelSource token;
    auto staging = create_staging_file(dir.path() / "asset.bin", token);
    ASSERT_TRUE(staging);
    VerifiedWriter writer(*staging, 6, kHelloDigest, token);
    ASSERT_TRUE(writer.add({"hello", 5}));
    // Five bytes are in and two more would make seven, over the limit of six. The whole chunk is
    // refused, so the file stays at five bytes rather than growing to six.
    const auto extra = writer.add({"\n!", 2});
    ASSERT_FALSE(extra);
    EXPECT_EQ(extra.error().message().zh, "OCR 依赖超出固定下载大小");
    EXPECT_EQ(fs::file_size(staging->path()), 5u);
}

TEST(StagingFile, SixteenTakenNamesInARowFail) {
    testing::TempDataDir dir;
    core::CancelSource token;
    const fs::path target = dir.path() / "asset.bin";
    std::uint64_t next = 0;
    {
        auto probe = create_staging_file(target, token);
        ASSERT_TRUE(probe);
        const std::string name = probe->path().filename().string();
        const auto dash = name.rfind('-');
        // The name ends in a dash, the number and ".part". From the length, dash + 1 characters go
        // for the front and five for the suffix, hence the 6. One more than the probe's number is
        // the next to be tried.
        next = std::stoull(name.substr(dash + 1, name.size() - dash - 6)) + 1;
    }
    for (std::uint64_t i = next; i < next + 16; ++i) {
        std::ofstream(dir.path() / (".ocr-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(i) + ".part"));
    }
    const auto staging = create_staging_file(target, token);
    ASSERT_FALSE(staging);
    EXPECT_EQ(staging.error().message().zh, "OCR 暂存文件名连续冲突");
    // The failed call used up the sixteen taken numbers, so the next one gets a free name. After a
    // probe numbered 4, the names 5 to 20 are taken and 21 is free.
    EXPECT_TRUE(create_staging_file(target, token));
}

} // namespace
} // namespace brivanta::ocr::ppocr
