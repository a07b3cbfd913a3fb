/*
 * Tests the PNG file that keeps a capture's source beside its metadata. The fixture builds one
 * frame, derives the source and the metadata from it, and writes all three through write(). The
 * damage tests then load the file as bytes, change them, put them back with rewrite() and compare
 * the message from read_error(). Reading needs the same metadata and frame that were written, so a
 * case can also fail by changing those instead of the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <png.h>

#include "image/image_file_loading.hpp"
#include "pin/content/capture_source_archive.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

// A source of one plane over the whole domain, each pixel (x, y, noise, 255), and its metadata.
struct ArchiveFixture {
    // Declared before path, whose initialiser calls data.path(); members are initialised in
    // declaration order.
    brivanta::testing::TempDataDir data;
    std::filesystem::path path = data.path() / "20250102-030405.original.png";
    image::BgraImage frame;
    std::shared_ptr<const PinCaptureSource> source;
    CaptureSourceMetadata metadata;

    ArchiveFixture(std::uint32_t width, std::uint32_t height) {
        frame.width = width;
        frame.height = height;
        // A fixed seed gives the same pixels on every run. The unsigned product wraps at 32 bits,
        // and its top byte becomes the third channel.
        std::uint32_t noise = 12345;
        for (std::uint32_t i = 0; i < width * height; ++i) {
            noise = noise * 1103515245 + 12345;
            // The cast keeps the low 8 bits, so in a 300-pixel row x = 256 is stored as 0.
            for (const std::uint32_t v : {i % width, i / width, noise >> 24, 255U})
                frame.pixels.push_back(static_cast<std::uint8_t>(v));
        }
        std::vector<SamplingPlane> planes{{ui::RenderImage::from_image(frame), SourceRect{0, 0, width, height}}};
        source = build_pin_capture_source(-40, 12, width, height, image::BgraColour{1, 2, 3, 255}, std::move(planes)).value();
        metadata = describe_capture_source(*source, SourceRect{0, 0, width, height}, std::nullopt).value();
    }

    // Uses Forbid, so a second write to the same path has to fail.
    core::Result<void> write() const {
        return write_capture_source_archive(frame, metadata, *source, path, core::ReplaceExisting::Forbid);
    }

    std::vector<std::uint8_t> bytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void rewrite(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
    }
    // An empty string means that the archive was read.
    std::string read_error() const {
        auto read = read_capture_source_archive(path, metadata, frame);
        return read ? "" : read.error().message().zh;
    }
};

// The offset of the first byte of the first `lmSC` chunk's data.
std::size_t first_chunk_data(const std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the data starts
    // 4 bytes after the type is found. The bytes must contain such a chunk.
    return text.find("lmSC") + 4;
}

TEST(CaptureSourceArchive, RoundTripsAndIsAPlainPngToLibpng) {
    ArchiveFixture fixture(300, 200);
    ASSERT_TRUE(fixture.write());
    auto read = read_capture_source_archive(fixture.path, fixture.metadata, fixture.frame);
    ASSERT_TRUE(read) << read.error().message().zh;
    EXPECT_TRUE(capture_source_matches(fixture.metadata, **read));
    EXPECT_EQ((*read)->planes.at(0).image.frame(0)->pixels, fixture.frame.pixels);
    EXPECT_EQ((*read)->fill, fixture.source->fill);

    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, fixture.path.c_str())) << png.message;
    // Asks for the channel order of BgraImage, so that the decoded bytes compare directly with the
    // frame.
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, decoded.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(png.width, 300U);
    EXPECT_EQ(decoded, fixture.frame.pixels);
    // Tests the error bit alone; a mere warning from libpng would not fail here.
    EXPECT_FALSE(png.warning_or_error & PNG_IMAGE_ERROR);
}

TEST(CaptureSourceArchive, RefusesDamage) {
    ArchiveFixture fixture(40, 30);
    ASSERT_TRUE(fixture.write());
    const auto good = fixture.bytes();

    auto flipped = good;
    // Flips one bit inside the data and leaves length, type and stored CRC as they were, so the
    // checksum is what gives the damage away.
    flipped[first_chunk_data(good) + 5] ^= 0x10;
    fixture.rewrite(flipped);
    EXPECT_EQ(fixture.read_error(), "截图来源私有PNG分片CRC不一致");

    auto trailing = good;
    trailing.push_back(0);
    fixture.rewrite(trailing);
    EXPECT_EQ(fixture.read_error(), "截图来源PNG尾部无效或含额外数据");

    // Without its private chunks the file is still a PNG, but no capture source.
    auto plain = good;
    // Steps back over type and length to the first byte of the chunk.
    const std::size_t chunk = first_chunk_data(good) - 8;
    // The length is stored with its most significant byte first.
    const std::size_t chunk_length = std::size_t{plain[chunk]} << 24 | std::size_t{plain[chunk + 1]} << 16 |
                                     std::size_t{plain[chunk + 2]} << 8 | plain[chunk + 3];
    // The 12 extra bytes are length, type and CRC; a chunk left half removed would break the PNG
    // for the ordinary loader below.
    plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(chunk),
                plain.begin() + static_cast<std::ptrdiff_t>(chunk + 12 + chunk_length));
    fixture.rewrite(plain);
    EXPECT_EQ(fixture.read_error(), "截图文档缺少不可变来源归档");
    EXPECT_TRUE(image::load_image_file(fixture.path));

    // Restores the intact file, leaving the metadata as the one difference.
    fixture.rewrite(good);
    auto changed = fixture.metadata;
    // Still a range inside the 40 x 30 domain, as 1 + 39 = 40, but not the one that was archived.
    changed.content = {1, 0, 39, 30};
    auto read = read_capture_source_archive(fixture.path, changed, fixture.frame);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message().zh, "截图来源归档与文档元数据不一致");
}

TEST(CaptureSourceArchive, TheWriterChecksTheFrameAndNeverReplaces) {
    ArchiveFixture fixture(40, 30);
    auto wrong = fixture.frame;
    // One flipped bit in one channel is enough for refusal, and no file may appear at the path.
    wrong.pixels[0] ^= 1;
    auto refused = write_capture_source_archive(wrong, fixture.metadata, *fixture.source, fixture.path,
                                                core::ReplaceExisting::Forbid);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "内部截图恢复帧与采样域不匹配");
    EXPECT_FALSE(std::filesystem::exists(fixture.path));

    std::ofstream(fixture.path) << "earlier";
    EXPECT_FALSE(fixture.write());
    // Still the 7 bytes of "earlier", so the failed write did not touch them.
    EXPECT_EQ(fixture.bytes().size(), 7U);
    // Nothing but the earlier file is left in the folder: the staging file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fixture.data.path()), {}), 1);
}

}  // namespace
}  // namespace brivanta::pin
