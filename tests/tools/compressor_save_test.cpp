/*
 * Saving a compressed preview either writes the preview's bytes unchanged to a new file or leaves
 * the folder as it was. The save tests pass a result of generation 7 and a host double to
 * save_compressed_image; the host reports which preview is current and lends the real cancellable
 * writer, and tests that care whether writing began read its counter. The last two tests call the
 * output checks and the mapping of write outcomes directly, without a host. File tests work in
 * their own TempDataDir, so what is left on disk is part of the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/compressor_save.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {
namespace {

namespace fs = std::filesystem;
using testing::entries_except;
using testing::read_file;
using testing::write_file;

// A compressor window: the preview it shows and the writer it lends. `cancel_on_write` stands
// for a user who presses Stop while the bytes are being written.
class StandInHost final : public CompressorSaveHost {
public:
    // Equals the generation in jpeg_result(), so a save counts as current unless a test changes
    // one of the two.
    std::uint64_t generation = 7;
    // Not owned, and null means no cancel. The source must outlive the save that uses this host.
    core::CancelSource* cancel_on_write = nullptr;
    // Counts attempts, including those that fail or are cancelled, so zero means that the save was
    // refused before it reached the writer.
    int writes = 0;

    std::uint64_t current_preview_generation() const override { return generation; }
    core::Result<bool> write_output_file(std::span<const std::uint8_t> bytes, const fs::path& target,
                                         core::ReplaceExisting replace,
                                         const core::CancelToken& cancel) override {
        ++writes;
        // The cancel comes before the real writer runs, so the writer itself has to notice the
        // token and clean up after itself.
        if (cancel_on_write != nullptr) cancel_on_write->cancel_and_drop();
        return write_output_file_cancellable(bytes, target, replace, cancel);
    }
};

// The bytes carry JPEG start and end markers but no decodable picture. The size 640 × 480
// therefore cannot be read from them and has to reach the saved result through these fields.
CompressionResult jpeg_result() {
    CompressionResult result;
    result.bytes = {0xff, 0xd8, 1, 2, 3, 0xff, 0xd9};
    result.generation = 7;
    result.width = 640;
    result.height = 480;
    result.encoding.format = image::ImageFormat::Jpeg;
    return result;
}

// Copies byte for byte, zeros included, so the result can be compared with the string from
// read_file.
std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ImageCompressSave, WritesThePreviewBytesAsTheyAre) {
    testing::TempDataDir dir;
    write_file(dir.path() / "source.png", "png");
    const fs::path sources[] = {dir.path() / "source.png"};
    StandInHost host;
    const auto saved =
        save_compressed_image(jpeg_result(), host, dir.path() / "small.JPEG", sources, {});
    ASSERT_TRUE(saved) << saved.error().message().en;
    EXPECT_EQ(saved->path, dir.path() / "small.JPEG");
    EXPECT_EQ(saved->width, 640u);
    EXPECT_EQ(saved->height, 480u);
    EXPECT_EQ(read_file(dir.path() / "small.JPEG"), as_text(jpeg_result().bytes));
}

TEST(ImageCompressSave, ARefusedStepWritesNothing) {
    testing::TempDataDir dir;
    write_file(dir.path() / "source.jpg", "source");
    // The link is a second name for the same file, which comparing path text would not reveal.
    fs::create_hard_link(dir.path() / "source.jpg", dir.path() / "alias.jpg");
    const fs::path sources[] = {dir.path() / "source.jpg"};
    struct Case {
        const char* name;
        std::uint64_t current_generation;
        fs::path output;
        const char* message;
    };
    // Each row breaks one rule. In the first, the host is at generation 8 while the result is from
    // 7; the others keep 7 and vary only the output path.
    const Case cases[] = {
        {"options changed", 8, dir.path() / "new.jpg",
         "The source or options changed; wait for the current preview before saving"},
        {"the source itself", 7, dir.path() / "source.jpg", "Save to a new file to preserve the source"},
        {"a hard link to it", 7, dir.path() / "alias.jpg", "Save to a new file to preserve the source"},
        {"spelled through ..", 7, dir.path() / "sub" / ".." / "source.jpg",
         "Save to a new file to preserve the source"},
        {"wrong extension", 7, dir.path() / "new.png",
         "The output extension does not match the selected format"},
        {"missing folder", 7, dir.path() / "none" / "new.jpg", "Invalid output folder"},
    };
    // The folder has to exist for "sub/.." to resolve on disk. Creating it after the table is
    // fine, because the rows hold only paths.
    fs::create_directory(dir.path() / "sub");
    for (const Case& c : cases) {
        StandInHost host;
        host.generation = c.current_generation;
        const auto saved = save_compressed_image(jpeg_result(), host, c.output, sources, {});
        ASSERT_FALSE(saved) << c.name;
        EXPECT_EQ(saved.error().message().en, c.message) << c.name;
        EXPECT_EQ(host.writes, 0) << c.name;
    }
    // The source, its hard link and the ".." spelling all lead to this one file, so a single read
    // covers the three rows.
    EXPECT_EQ(read_file(dir.path() / "source.jpg"), "source");
    EXPECT_FALSE(fs::exists(dir.path() / "new.jpg"));
}

TEST(ImageCompressSave, ACancelDuringTheWriteStopsWithoutAFile) {
    testing::TempDataDir dir;
    core::CancelSource cancel;
    StandInHost host;
    host.cancel_on_write = &cancel;
    // The source list is empty, so no comparison with a source can be the reason for the refusal.
    const auto saved = save_compressed_image(jpeg_result(), host, dir.path() / "out.jpg", {}, cancel);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(core::is_cancelled_error(saved.error()));
    EXPECT_EQ(saved.error().message().en, "Image processing cancelled");
    // One attempt proves that the cancel arrived during the write and not in an earlier check.
    EXPECT_EQ(host.writes, 1);
    // Nothing else was put in this folder, so an empty folder rules out a partial or temporary
    // file as well as the output.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ImageCompressSave, AnExistingTargetIsNeverReplaced) {
    testing::TempDataDir dir;
    write_file(dir.path() / "out.jpg", "kept");
    StandInHost host;
    const auto saved = save_compressed_image(jpeg_result(), host, dir.path() / "out.jpg", {}, {});
    ASSERT_FALSE(saved);
    // A target that already exists is an error of its own and must not be shown to the user as a
    // stop.
    EXPECT_FALSE(core::is_cancelled_error(saved.error()));
    EXPECT_EQ(read_file(dir.path() / "out.jpg"), "kept");
    EXPECT_TRUE(entries_except(dir.path(), "out.jpg").empty());
}

TEST(ImageToolServices, WriteOutcomes) {
    core::CancelSource set;
    set.cancel_and_drop();
    const core::Result<bool> written = true;
    const core::Result<bool> not_written = false;
    const core::Result<bool> failed = core::Error::io({"写入失败", "write failed"});
    EXPECT_TRUE(map_tool_write_result(written, {}));
    // A finished write stays a success even when the cancel came in late, since the file is
    // already there.
    EXPECT_TRUE(map_tool_write_result(written, set));
    // False without an error also means cancelled, even though this token was never set.
    EXPECT_TRUE(core::is_cancelled_error(map_tool_write_result(not_written, {}).error()));
    // A write that failed because the job was stopped is shown as stopped, not as its error.
    EXPECT_TRUE(core::is_cancelled_error(map_tool_write_result(failed, set).error()));
    EXPECT_EQ(map_tool_write_result(failed, {}).error().message().en, "write failed");
}

TEST(ImageToolServices, OutputChecks) {
    testing::TempDataDir dir;
    image::ImageEncoding webp;
    webp.format = image::ImageFormat::WebpLossy;
    image::ImageEncoding bad_quality = webp;
    // The JPEG quality is out of range while the format is WebP. The target check has to pass on
    // the encoding validator's own message.
    bad_quality.jpeg_quality = 0;
    const fs::path missing_source[] = {dir.path() / "gone.png"};
    core::CancelSource set;
    set.cancel_and_drop();
    EXPECT_TRUE(check_tool_output_target(dir.path() / "a.WebP", webp, {}, {}));
    // A name that is only a leading dot and letters has no extension in std::filesystem terms;
    // here it is refused as a file name.
    EXPECT_EQ(check_tool_output_target(dir.path() / ".webp", webp, {}, {}).error().message().en,
              "Invalid output file name");
    // The escape ends at the dot, giving control character 1. A hexadecimal digit right after it
    // would become part of the escape.
    EXPECT_EQ(check_tool_output_target(dir.path() / "a\x01.webp", webp, {}, {}).error().message().en,
              "Invalid output file name");
    EXPECT_EQ(check_tool_output_target(dir.path() / "a.webp", bad_quality, {}, {}).error().message().en,
              validate_image_encoding(bad_quality).error().message().en);
    // A source that is gone cannot be compared with the target, so the check refuses instead of
    // assuming that they differ.
    EXPECT_FALSE(check_tool_output_target(dir.path() / "a.webp", webp, missing_source, {}));
    EXPECT_TRUE(core::is_cancelled_error(check_tool_output_target(dir.path() / "a.webp", webp, {}, set).error()));
    EXPECT_TRUE(check_preview_is_current(3, 3));
}

} // namespace
} // namespace brivanta::tools
