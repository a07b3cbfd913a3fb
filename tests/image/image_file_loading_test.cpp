/*
 * Loads image files from a temporary folder with load_image_file and checks the pixels or the
 * error that comes back. Most tests encode a small generated picture in memory, write it to disk
 * and load it by path, so a failed comparison can come from the encoder, the write or the loader.
 * The rest build folders, symbolic links and a text file under an image name to reach the
 * refusals. Each test owns its own folder, and a cancel is made before the load starts.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/file_io/atomic_write.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/image_file_loading.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

// Builds 91 pixels in 364 bytes, with three colour channels that run differently so that swapped
// channels or rows show up. The casts keep the low byte: at i = 300 the bytes are 44, 100, 211 and
// 255, since 255 - 300 wraps. Alpha stays 255 because JPEG stores none, and any other value could
// not come back from that case.
BgraImage opaque_pattern() {
    BgraImage image{std::vector<std::uint8_t>(13 * 7 * 4), 0, 13, 7};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = static_cast<std::uint8_t>(i);
        image.pixels[i + 1] = static_cast<std::uint8_t>(i / 3);
        image.pixels[i + 2] = static_cast<std::uint8_t>(255 - i);
        image.pixels[i + 3] = 255;
    }
    return image;
}

TEST(LoadImageFile, ReadsEveryEncodedFormatBack) {
    testing::TempDataDir dir;
    const auto image = opaque_pattern();
    struct Case { const char* name; ImageFormat format; bool exact; };
    for (const auto& c : {Case{"a.png", ImageFormat::Png, true}, Case{"a.bmp", ImageFormat::Bmp, true},
                          Case{"a.webp", ImageFormat::WebpLossless, true}, Case{"a.jpg", ImageFormat::Jpeg, false}}) {
        SCOPED_TRACE(c.name);
        ImageEncoding encoding;
        encoding.format = c.format;
        // Set for each format but needed for the JPEG case: low loss is what lets the tolerance of
        // 24 per byte hold.
        encoding.jpeg_quality = 100;
        const auto bytes = encode_image_by_format(image, encoding, {});
        // An ASSERT leaves the whole test, so the formats after a failing one are not tried; the
        // trace above names the one that failed.
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(core::write_file_atomically(*bytes, dir.path() / c.name, {.replace = core::ReplaceExisting::Forbid}));
        const auto loaded = load_image_file(dir.path() / c.name);
        ASSERT_TRUE(loaded) << loaded.error().message().en;
        EXPECT_EQ(loaded->width, 13u);
        EXPECT_EQ(loaded->height, 7u);
        if (c.exact) {
            EXPECT_EQ(loaded->pixels, image.pixels);
        } else {
            for (std::size_t i = 0; i < image.pixels.size(); ++i) EXPECT_NEAR(loaded->pixels[i], image.pixels[i], 24) << i;
        }
    }
}

// A link at the named path is refused (see below), but folder links on the way are followed: the
// file is reached through two, one of them relative, and through ".." after a link, which the
// system resolves from the link's target.
TEST(LoadImageFile, FollowsFolderLinksOnTheWay) {
    // The image lies only in real. Two links lead to that folder, and a third leads to the folder
    // inside it.
    testing::TempDataDir dir;
    fs::create_directories(dir.path() / "real" / "inner");
    ImageEncoding encoding;
    const auto bytes = encode_image_by_format(opaque_pattern(), encoding, {});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(core::write_file_atomically(*bytes, dir.path() / "real" / "a.png", {.replace = core::ReplaceExisting::Forbid}));
    fs::create_symlink(dir.path() / "real", dir.path() / "linked");
    // The target is relative and is resolved from the folder that holds the link, not from the
    // working directory. It names the link made just before, so relative goes to linked and then
    // to real.
    fs::create_directory_symlink("linked", dir.path() / "relative");
    fs::create_directory_symlink(dir.path() / "real" / "inner", dir.path() / "inner");
    // Joining paths keeps the ".." as written. Followed by the system, inner/.. is real, where
    // a.png exists; shortened as text it would be the temporary folder itself, which has no a.png,
    // and the load would fail.
    for (const auto& path : {dir.path() / "linked" / "a.png", dir.path() / "relative" / "a.png",
                             dir.path() / "inner" / ".." / "a.png"}) {
        SCOPED_TRACE(path.string());
        const auto loaded = load_image_file(path);
        ASSERT_TRUE(loaded) << loaded.error().message().en;
        EXPECT_EQ(loaded->pixels, opaque_pattern().pixels);
    }
}

TEST(LoadImageFile, FailuresNameTheFile) {
    testing::TempDataDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(dir.path() / "note.png") << "not an image at all";
    // The target is the text file on purpose: if the link were followed, the error would be the
    // unknown header of note.png instead of the skipped link.
    fs::create_symlink(dir.path() / "note.png", dir.path() / "link.png");
    fs::create_directory(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
    // Reached as linked/link.png, this path has a folder link that is followed and a last part
    // that is a link and must still be refused.
    fs::create_symlink(dir.path() / "note.png", dir.path() / "real" / "link.png");
    struct Case { const char* name; fs::path path; std::string want_en; };
    // The expected messages carry only the last part of the path, except for the path ending in
    // "..", where the whole path is shown. The folder name is taken from dir at run time because
    // it is not fixed.
    const Case cases[] = {
        {"missing", dir.path() / "a.png",
         "Can't open image a.png: reading the path failed: No such file or directory"},
        {"not an image", dir.path() / "note.png",
         "Can't open image note.png: Unknown image file header"},
        {"link", dir.path() / "link.png",
         "Can't open image link.png: Skipped a link or a file/folder not downloaded"},
        {"link behind a folder link", dir.path() / "linked" / "link.png",
         "Can't open image link.png: Skipped a link or a file/folder not downloaded"},
        {"missing behind a folder link", dir.path() / "linked" / "a.png",
         "Can't open image a.png: reading the path failed: No such file or directory"},
        {"folder", dir.path(),
         "Can't open image " + dir.path().filename().string() + ": Unexpected path type"},
        {"dot dot", dir.path() / "..",
         "Can't open image " + (dir.path() / "..").string() + ": Unexpected path type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = load_image_file(c.path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message().en, c.want_en);
        // Only the opening of the Chinese text is compared; the reason after it is checked in
        // English alone.
        EXPECT_TRUE(result.error().message().zh.starts_with("无法打开图片 "));
    }
}

// A pin's file load stops at the decoder's next check once its owner cancels; the message still
// names the file.
TEST(LoadImageFile, StopsWhenCancelled) {
    testing::TempDataDir dir;
    ImageEncoding encoding;
    const auto bytes = encode_image_by_format(opaque_pattern(), encoding, {});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(core::write_file_atomically(*bytes, dir.path() / "a.png", {.replace = core::ReplaceExisting::Forbid}));
    // The control: the same file loads with a token nobody cancelled, so the failure below comes
    // from the cancel and not from the file. The temporary source lives until the call returns.
    ASSERT_TRUE(load_image_file(dir.path() / "a.png", core::CancelSource().token()));
    const core::CancelSource cancel;
    // Cancelled before the load begins, so the result does not depend on timing.
    cancel.cancel_and_drop();
    const auto loaded = load_image_file(dir.path() / "a.png", cancel.token());
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(core::is_cancelled_error(loaded.error()));
    EXPECT_TRUE(loaded.error().message().en.starts_with("Can't open image a.png: ")) << loaded.error().message().en;
}

}  // namespace
}  // namespace brivanta::image
