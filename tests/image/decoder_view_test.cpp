#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "image/byte_writer.hpp"
#include "image/decode/image_view.hpp"
#include "image/decode_corpus.hpp"
#include "image/decode_support.hpp"
#include "image/jpeg/decoder.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/metadata_test_bytes.hpp"
#include "image/png/decoder.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The decoders that read a stream read the view the metadata walk's edits make, not the bytes:
// a segment the library would refuse decodes once the view cuts it out.
TEST(DecoderView, StreamDecodersReadTheEditedView) {
    const BgraImage image = testing::pattern_image(5, 3, true);
    // An unknown critical PNG chunk right after IHDR (8 + 25 bytes in).
    const Bytes critical = testing::png_chunk("CRIT", {1, 2, 3});
    const Bytes clean_png = testing::png_file(image);
    const Bytes png = testing::with_chunk_after_ihdr(clean_png, critical);
    // A JPEG marker libjpeg does not support (reserved JPG, FF C8) right after SOI.
    Bytes jpeg;
    VectorWriter out(jpeg);
    ASSERT_TRUE(encode_jpeg(image, JpegOptions{.quality = 95}, out, {}));
    const Bytes clean_jpeg = jpeg;
    jpeg.insert(jpeg.begin() + 2, {0xff, 0xc8, 0x00, 0x04, 0x00, 0x00});
    struct Case {
        const char* name;
        const DecoderEntry* decoder;
        const Bytes& file;
        ViewEdit cut;
        const Bytes& clean; // the file without the inserted part
    };
    const Case cases[] = {
        {"PNG", &kPngDecoder, png, {33, critical.size(), {}}, clean_png},
        {"JPEG", &kJpegDecoder, jpeg, {2, 6, {}}, clean_jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(testing::decode_with_table_decoder(c.file));
        const ViewEdit edits[] = {c.cut};
        auto view = ImageView::build(c.file, edits, {});
        ASSERT_TRUE(view);
        // Read part of the way first: the decoder starts from the view's beginning.
        Bytes head(7);
        view->read(head);
        testing::RecordingAllowance allowance;
        const auto decoded = c.decoder->decode_samples({c.file, &*view}, allowance, {});
        ASSERT_TRUE(decoded) << decoded.error().message().en;
        const BgraImage& pixels = std::get<BgraImage>(*decoded);
        const auto clean = testing::decode_with_table_decoder(c.clean);
        ASSERT_TRUE(clean);
        EXPECT_EQ(pixels.width, 5u);
        EXPECT_EQ(pixels.height, 3u);
        EXPECT_EQ(pixels.pixels, clean->pixels);
    }
}

} // namespace
} // namespace brivanta::image
