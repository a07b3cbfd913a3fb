/*
 * Checks the rules for writing image files: which output folders are accepted, when two paths
 * count as the same, and what a PNG save leaves on disk. The tests work in temporary folders and
 * list what remains there, so a stray partial file would be noticed.
 */
#include <gtest/gtest.h>

#include "image/file_output.hpp"
#include "image/png/save.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;
using testing::entries_except;
using testing::read_file;
using testing::write_file;

TEST(FileOutput, OutputFolderCheckRefusesLinksAndMissingFolders) {
    testing::TempDataDir dir;
    fs::create_directory(dir.path() / "real");
    // The link leads to a folder that was just accepted, so being a link is the only ground for
    // refusal.
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_TRUE(check_output_folder(dir.path() / "real"));
    const auto linked = check_output_folder(dir.path() / "link");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message().en,
              "The output folder must exist locally and cannot be a link or cloud placeholder");
    EXPECT_FALSE(check_output_folder(dir.path() / "missing"));
}

TEST(FileOutput, PathComparisonIgnoresCaseAndSeparators) {
    EXPECT_TRUE(paths_equal_ignoring_case("/A/b.png", "/a//B.PNG"));
    EXPECT_TRUE(paths_equal_ignoring_case("/a/b/", "/A/B"));
    EXPECT_FALSE(paths_equal_ignoring_case("a/b.png", "/a/b.png"));
}

TEST(PngSave, ReplacesTargetAndRefusesBadBuffersBeforeTouchingDisk) {
    testing::TempDataDir dir;
    const auto target = dir.path() / "p.png";
    write_file(target, "old");
    BgraImage image{{0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 255, 9, 9, 9, 255}, 0, 2, 2};
    ASSERT_TRUE(save_owned_image_to_path(image, target));
    // A PNG file starts with the byte 0x89, hence the offset of 1.
    EXPECT_EQ(read_file(target).substr(1, 3), "PNG");
    EXPECT_TRUE(entries_except(dir.path(), "p.png").empty());

    image.pixels.push_back(0);  // one byte too long
    // 2 × 2 pixels of 4 bytes need 16 and the buffer has 17; neither q.png nor a temporary file
    // may appear.
    const auto refused = save_png_file(2, 2, image.pixels, dir.path() / "q.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "保存图片尺寸与像素数据不一致");
    EXPECT_TRUE(entries_except(dir.path(), "p.png").empty());
}

}  // namespace
}  // namespace brivanta::image
