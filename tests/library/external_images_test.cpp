#include <gtest/gtest.h>

#include <fstream>

#include "image/png/save.hpp"
#include "library/external_images.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::library {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(ExternalImages, APickTakesImageFilesUpToTheLimitAndCountsTheRest) {
    testing::TempDataDir dir;
    std::vector<fs::path> paths;
    for (int i = 0; i < 250; ++i) {
        paths.push_back(dir.path() / ("p" + std::to_string(i) + ".PNG"));
        touch(paths.back());
    }
    auto pick = pick_external_images(paths);
    EXPECT_EQ(pick.taken.size(), 200U);
    EXPECT_EQ(pick.taken.back(), paths[199]);
    EXPECT_EQ(pick.skipped, 50U);
    EXPECT_TRUE(pick.over_limit);

    std::vector<fs::path> mixed = {dir.path() / "a.png", dir.path() / "notes.txt", dir.path() / "b.jpg", dir.path() / "folder.png",
                                   dir.path() / "link.png", dir.path() / "gone.png"};
    touch(mixed[0]);
    touch(mixed[1]);
    touch(mixed[2]);
    fs::create_directory(mixed[3]);
    fs::create_symlink(mixed[0], mixed[4]);
    pick = pick_external_images(mixed);
    EXPECT_EQ(pick.taken, (std::vector{mixed[0], mixed[2]}));
    EXPECT_EQ(pick.skipped, 4U);
    EXPECT_FALSE(pick.over_limit);
}

TEST(ExternalImages, VideoPathsByExtension) {
    for (const char* name : {"a.mp4", "b.MKV", "c.WebM", "d.wmv"}) EXPECT_TRUE(is_video_path(name)) << name;
    for (const char* name : {"a.png", "mp4", "a.mp4.txt", "a.\xff\xfe"}) EXPECT_FALSE(is_video_path(name)) << name;
}

TEST(ExternalImages, LoadingGivesItemsWithThumbnailsAndNamesTheFailures) {
    testing::TempDataDir dir;
    const auto good = dir.path() / "wide.png";
    // 960 × 100 of one colour in every channel apart: the thumbnail keeps the aspect and the colour.
    std::vector<std::uint8_t> pixels(960 * 100 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0x20;
        pixels[i + 1] = 0x90;
        pixels[i + 2] = 0xE0;
        pixels[i + 3] = 0xFF;
    }
    ASSERT_TRUE(image::save_png_file(960, 100, pixels, good));
    const auto bad = dir.path() / "broken.png";
    std::ofstream(bad) << "not a png";
    const std::vector<fs::path> paths = {good, bad, dir.path()};
    const auto results = load_external_images(paths);
    ASSERT_EQ(results.size(), 3U);
    const auto& added = std::get<ExternalImageAdded>(results[0]);
    EXPECT_EQ(added.item.key, "file:" + good.string());
    EXPECT_EQ(added.item.pixel_size, (PixelSize{960, 100}));
    EXPECT_EQ(added.thumbnail.width, 480U);
    EXPECT_EQ(added.thumbnail.height, 50U);
    EXPECT_EQ(added.thumbnail.pixels[0], 0x20);
    EXPECT_EQ(added.thumbnail.pixels[2], 0xE0);
    EXPECT_TRUE(std::holds_alternative<ExternalImageFailed>(results[1]));
    EXPECT_EQ(std::get<ExternalImageFailed>(results[2]).message.en, "Not a file");

    std::vector<ExternalImageFailed> failed = {{bad, {"坏", "broken data"}}};
    EXPECT_EQ(external_images_summary(4, failed, 0, false).en,
              "Added 4 external images (this session only); 1 could not be read (broken.png: broken data)");
    EXPECT_EQ(external_images_summary(3, {}, 2, false).zh, "已加入 3 张外部图片（仅本次显示）；跳过 2 个非图片文件");
    EXPECT_EQ(external_images_summary(200, {}, 50, true).en,
              "Added 200 external images (this session only); At most 200 at a time; 50 more not added");
    EXPECT_TRUE(external_images_summary(0, {}, 0, false).en.empty());
}

}  // namespace
}  // namespace brivanta::library
