/*
 * Checks how the files of a folder are ordered, filtered and gathered around the one being opened.
 * The name comparison and the extension test are tried on plain strings first, then
 * scan_image_folder runs on real temporary folders. A scan gives either the sorted neighbours with
 * the opened file as the current one, the opened file alone with a notice that says why, or an
 * error.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode/image_collection.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

// The content is a single letter, not image data, so a listed file got in by its name and kind.
// The temporary stream closes at the end of the statement, before a scan can run.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(ImageCollection, NaturalOrderComparesNumbersAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Digit runs compare by value first, so a01 comes before a2; with equal values the run with
    // fewer leading zeros comes first, so a1 precedes a01. Case is ignored, for Ä as well, and a
    // name that is a prefix of the other comes first.
    const Case cases[] = {
        {"img2.png", "img10.png", -1},
        {"IMG2.png", "img2.png", 0},
        {"a1", "a01", -1},
        {"a01", "a2", -1},
        {"b", "a10", 1},
        {"x", "x1", -1},
        {"Äpfel2", "äpfel10", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int order = compare_file_names_natural(c.a, c.b);
        // Only the sign of the result is compared, so the function may return any magnitude.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        // Swapping the arguments must flip the sign; sorting relies on such a consistent order.
        const int reverse = compare_file_names_natural(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
    EXPECT_TRUE(is_supported_image_extension("a.JPG"));
    EXPECT_TRUE(is_supported_image_extension("b.heifs"));
    EXPECT_FALSE(is_supported_image_extension("a.jpe"));
    // The last extension decides, and a bare name without a dot has none.
    EXPECT_FALSE(is_supported_image_extension("a.png.zip"));
    EXPECT_FALSE(is_supported_image_extension("png"));
}

TEST(ImageCollection, ListsTheFolderNaturallyAroundTheOpenedFile) {
    brivanta::testing::TempDataDir dir;
    // B2.png and b2.png are two files only on a file system that distinguishes case, which the
    // expected list below relies on.
    for (const char* name : {"b10.png", "b2.png", "a.txt", "c.JPG", "B2.png"})
        touch(dir.path() / name);
    // A folder with an image extension must stay out of the list.
    fs::create_directory(dir.path() / "d.png");
    fs::create_symlink(dir.path() / "b2.png", dir.path() / "e.png");
    const auto collection = scan_image_folder(dir.path() / "b10.png", {});
    ASSERT_TRUE(collection) << collection.error().message().en;
    std::vector<std::string> names;
    for (const auto& path : collection->paths)
        names.push_back(path.filename().string());
    // B2 and b2 are equal by name and then ordered by their bytes; the link to a file counts.
    EXPECT_EQ(names, (std::vector<std::string>{"B2.png", "b2.png", "b10.png", "c.JPG", "e.png"}));
    EXPECT_EQ(current_collection_path(*collection).filename(), "b10.png");
    EXPECT_FALSE(collection->notice);

    // The same link that is listed as a neighbour is refused when it is the file being opened.
    const auto link = scan_image_folder(dir.path() / "e.png", {});
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().message().en, "Skipped a link or a file/folder not downloaded");
    core::CancelSource source;
    // The token is already cancelled when the scan starts, so the result is an error and not a
    // partial list.
    source.cancel_and_drop();
    EXPECT_EQ(scan_image_folder(dir.path() / "b10.png", source.token()).error().message().en,
              "Image folder scan canceled");
}

TEST(ImageCollection, CloudAndCrowdedFoldersShowTheOpenedFileAlone) {
    brivanta::testing::TempDataDir dir;
    struct Case {
        const char* folder;
        bool alone;
    };
    // A cloud folder counts from further up the path too, as with the file in inner. The name
    // Dropbox inside a longer folder name is not enough.
    const Case cases[] = {{"OneDrive - Work/inner", true},
                          {"Dropbox", true},
                          {"MyDropbox", false},
                          {"iCloud Drive", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto folder = dir.path() / c.folder;
        fs::create_directories(folder);
        touch(folder / "a.png");
        touch(folder / "b.png");
        const auto collection = scan_image_folder(folder / "a.png", {});
        ASSERT_TRUE(collection);
        EXPECT_EQ(collection->paths.size(), c.alone ? 1u : 2u);
        EXPECT_EQ(collection->notice.has_value(), c.alone);
        if (c.alone) {
            EXPECT_EQ(collection->notice->en, "Only this file in a cloud folder");
        }
    }

    const auto crowded = dir.path() / "crowded";
    fs::create_directory(crowded);
    touch(crowded / "a.png");
    // With a.png this makes exactly 20,000 files, the largest folder still scanned. The added
    // names have no image extension but count all the same, so n20000 tips the folder over the
    // limit.
    for (int i = 1; i < 20'000; ++i)
        touch(crowded / ("n" + std::to_string(i)));
    const auto listed = scan_image_folder(crowded / "a.png", {});
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->notice);
    touch(crowded / "n20000");
    const auto alone = scan_image_folder(crowded / "a.png", {});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->paths.size(), 1u);
    // Asserted before it is read, because dereferencing an empty optional is undefined.
    ASSERT_TRUE(alone->notice);
    EXPECT_EQ(alone->notice->en, "Folder too large; showing this file");
}

} // namespace
} // namespace brivanta::image
