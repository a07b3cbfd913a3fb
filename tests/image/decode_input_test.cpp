/*
 * Creates files of exact sizes in a temporary directory and checks which ones the image readers
 * accept, which they refuse and with which message. Limits are probed on both sides, with the last
 * accepted value beside the first refused one. Bytes already resident are passed in as a plain
 * number, so budgets near 256 MiB are tested without allocating that memory. The last test writes
 * a real QOI file and sends it through the file entries, where the budget modes give different
 * answers for the same bytes.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "image/decode/entries.hpp"
#include "image/decode/input.hpp"
#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

// The stream is opened and closed first because resize_file needs an existing file. The bytes
// added by growing it read as zero, which is enough for tests of reading but is not a decodable
// image.
fs::path file_of_size(const fs::path& path, std::uint64_t size) {
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
    return path;
}

TEST(ImageInput, ReadsWithinTheLimitAndTheReadBudget) {
    brivanta::testing::TempDataDir dir;
    const auto empty = file_of_size(dir.path() / "empty", 0);
    const auto svg_max = file_of_size(dir.path() / "max.svg", kSvgReadLimit);
    const auto svg_over = file_of_size(dir.path() / "over.svg", kSvgReadLimit + 1);
    const auto one = file_of_size(dir.path() / "one", 1);

    const auto read_empty = read_image_file_bounded(empty, {});
    ASSERT_TRUE(read_empty) << read_empty.error().message().en;
    EXPECT_TRUE(read_empty->empty());
    const auto read_max = read_image_file_within(svg_max, {}, 0, kSvgReadLimit);
    ASSERT_TRUE(read_max);
    EXPECT_EQ(read_max->size(), kSvgReadLimit);
    EXPECT_EQ(read_image_file_within(svg_over, {}, 0, kSvgReadLimit).error().message().en,
              "Image source exceeds this read limit");

    constexpr char kReadBudget[] = "Image source and read workspace exceed the 256 MiB budget";
    // 256 MiB is 268,435,456 bytes, and 268,369,920 is 65,536 less. The single file byte therefore
    // goes one past the budget here, while from 268,369,919 the sum lands exactly on 268,435,456
    // and passes.
    EXPECT_EQ(read_image_file_within(one, {}, 268'369'920, kDecodeCeiling).error().message().en,
              kReadBudget);
    EXPECT_TRUE(read_image_file_within(one, {}, 268'369'919, kDecodeCeiling));
    // Past the budget the path is never looked at: a missing file gives the same refusal.
    EXPECT_EQ(read_image_file_within(dir.path() / "missing", {}, 268'369'921, kDecodeCeiling)
                  .error()
                  .message()
                  .en,
              kReadBudget);
}

TEST(ImageInput, RefusesWhatIsNotARegularFile) {
    brivanta::testing::TempDataDir dir;
    const auto real = file_of_size(dir.path() / "a.png", 4);
    fs::create_symlink(real, dir.path() / "link.png");
    EXPECT_EQ(read_image_file_bounded(dir.path(), {}).error().message().en, "Unexpected path type");
    // The link points at a regular four-byte file, so the refusal must come from the link itself
    // and not from its target.
    EXPECT_EQ(read_image_file_bounded(dir.path() / "link.png", {}).error().message().en,
              "Skipped a link or a file/folder not downloaded");
    const auto missing = read_image_file_bounded(dir.path() / "none.png", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), core::ErrorKind::io);
}

// The streaming read counts the file beside the resident bytes, the 16 MiB reserve and one chunk.
TEST(ImageInput, StreamingReadSharesTheResidentBudget) {
    brivanta::testing::TempDataDir dir;
    const auto empty = file_of_size(dir.path() / "empty", 0);
    const auto one = file_of_size(dir.path() / "one", 1);
    // 268,435,456 less the reserve of 16,777,216 and a chunk of 65,536 leaves 251,592,704. An
    // empty file just fits beside that many resident bytes, and a one-byte file does not.
    EXPECT_TRUE(read_image_stream_shared(empty, {}, 251'592'704));
    EXPECT_EQ(read_image_stream_shared(one, {}, 251'592'704).error().message().en,
              "Image reading exceeds the shared resident budget");
    // One more resident byte breaks the budget before any file is counted, so even a missing path
    // gets the budget message and not an I/O error.
    EXPECT_EQ(
        read_image_stream_shared(dir.path() / "missing", {}, 251'592'705).error().message().en,
        "Image reading exceeds the shared resident budget");
}

TEST(ImageInput, CancelledReadReturnsNothing) {
    brivanta::testing::TempDataDir dir;
    const auto one = file_of_size(dir.path() / "one", 1);
    core::CancelSource source;
    // The cancel comes before the token is taken, so the read sees it from the start and the
    // outcome does not depend on timing.
    source.cancel_and_drop();
    const auto stopped = read_image_file_bounded(one, source.token());
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message().en, "Image reading canceled");
}

// The file entries read and decode any format of the table, each in its budget mode.
TEST(ImageDecodeEntries, FileEntriesDecodeThroughTheirModes) {
    brivanta::testing::TempDataDir dir;
    const auto image = testing::pattern_image(9, 7);
    const auto path = dir.path() / "a.qoi";
    const auto bytes = testing::qoi_file(image);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the entries below open the same path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto blocking = decode_image_file_blocking(path);
    ASSERT_TRUE(blocking) << blocking.error().message().en;
    EXPECT_EQ(blocking->pixels.pixels, image.pixels);
    EXPECT_TRUE(read_and_decode_image_file_extended(path, {}, {}));
    EXPECT_FALSE(
        read_and_decode_image_file_shared(path, {}, {})); // QOI has no check in the shared mode
    EXPECT_EQ(read_and_decode_image_file_streaming(path, {}, {}).error().message().en,
              "This format is not yet available for shared-budget reading");
    // The decoded image needs 9 × 7 × 4 = 252 bytes, so a budget of 251 is the largest one that
    // must be refused.
    EXPECT_EQ(decode_image_file_with_budget(path, 9 * 7 * 4 - 1).error().message().en,
              "Image exceeds the current output budget");
}

} // namespace
} // namespace brivanta::image
