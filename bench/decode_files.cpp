// decode_files paint DIR     writes a 3840 × 2160 photo-like image as PNG, JPEG, WebP, GIF and
//                            TIFF (each by its own library) into DIR;
// decode_files decode FILE   reads FILE, decodes it through the program's decode path and writes
//                            the BGRA pixels to standard output, as `convert FILE rgba:-` does.
// Built and run by decode_vs_imagemagick.sh.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include "image/decode/entries.hpp"

namespace {

// Every painter and the pixel buffer share this size, and rows are packed at `kWidth * 3` bytes
// without padding.
constexpr std::uint32_t kWidth = 3840;
constexpr std::uint32_t kHeight = 2160;

// Smooth gradients with soft detail, closer to a photo or a screenshot than to noise.
std::vector<std::uint8_t> painted_rgb() {
    // Three bytes a pixel in the order red, green, blue, which is how each painter below declares
    // its input.
    std::vector<std::uint8_t> rgb(std::size_t{kWidth} * kHeight * 3);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rgb[(std::size_t{y} * kWidth + x) * 3];
            const double wave = std::sin(x * 0.01) * std::cos(y * 0.013);
            // `wave` stays within -1 to 1, so red runs from 28 to 228 and the cast cannot wrap.
            p[0] = static_cast<std::uint8_t>(128 + 100 * wave);
            p[1] = static_cast<std::uint8_t>((x * 255) / kWidth);
            // Tiles of 64 pixels add 0 or 60 to a vertical ramp that ends at 179, so blue peaks at
            // 239 and still fits a byte.
            p[2] = static_cast<std::uint8_t>(((x / 64 + y / 64) % 2) * 60 + (y * 180) / kHeight);
        }
    }
    return rgb;
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void paint_png(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    png_image info{};
    // libpng's simplified interface needs the version set and the rest of the structure zeroed
    // before the call, hence the `{}` above.
    info.version = PNG_IMAGE_VERSION;
    info.width = kWidth;
    info.height = kHeight;
    info.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are tightly packed.
    png_image_write_to_file(&info, path.c_str(), 0, rgb.data(), 0, nullptr);
}

void paint_jpeg(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before `jpeg_create_compress`, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, out);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality follows,
    // because this call would reset it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        // libjpeg's row type is not const, though compression only reads the samples. Rows go in
        // one at a time, top to bottom.
        JSAMPROW row = const_cast<std::uint8_t*>(&rgb[std::size_t{y} * kWidth * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out what is still buffered, so it must come before `fclose`; libjpeg does
    // not close the file itself.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

void paint_webp(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), kWidth, kHeight, kWidth * 3, 90, &out);
    // The encoder allocates the buffer, so the bytes are copied out before `WebPFree` releases it.
    write_file(path, std::vector<std::uint8_t>(out, out + size));
    WebPFree(out);
}

// giflib's output callback: `UserData` is the vector handed to `EGifOpen`. Returning the full
// length reports success; giflib takes a smaller count as a write error.
int append(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// 6 × 6 × 6 colour cube, each pixel its nearest entry.
void paint_gif(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    // giflib only makes colour maps whose size is a power of two, so the 216 cube colours sit in
    // 256 entries. The last 40 stay black and no pixel refers to them.
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 216; ++i)
        colours[i] = {static_cast<GifByteType>(i / 36 * 51),
                      static_cast<GifByteType>(i / 6 % 6 * 51),
                      static_cast<GifByteType>(i % 6 * 51)};
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append, &error);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    // No local colour map is given, so the image uses the global one from the screen descriptor,
    // which has to be written first.
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    std::vector<GifPixelType> line(kWidth);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &rgb[(std::size_t{y} * kWidth + x) * 3];
            // Adding 25 before dividing by 51 rounds to the nearest level: 127 gives 2 (102) and
            // 128 gives 3 (153). The highest index is 5 * 36 + 5 * 6 + 5 = 215.
            line[x] = static_cast<GifPixelType>((p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 +
                                                (p[2] + 25) / 51);
        }
        EGifPutLine(gif, line.data(), kWidth);
    }
    // Closing appends the last bytes through `append`, so `out` is complete, and may be written to
    // disk, only after this.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    write_file(path, out);
}

// The fields describe the layout and must be set before the first scanline. LZW is lossless, so
// this file keeps the exact painted pixels.
void paint_tiff(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Strips of 16 rows divide the 2160 rows evenly into 135.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(&rgb[std::size_t{y} * kWidth * 3]), y, 0);
    // Closing flushes the last strip and writes the directory, without which the file cannot be
    // read.
    TIFFClose(tiff);
}

int decode(const char* path) {
    // Opened at the end so that `tellg` gives the size for the buffer; the read then starts again
    // from 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0).read(reinterpret_cast<char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
    const auto decoded = brivanta::image::decode_image_bytes(bytes);
    if (!decoded) {
        // Messages go to standard error, so standard output never holds anything but pixels.
        std::fprintf(stderr, "%s\n", decoded.error().message().en.c_str());
        return 1;
    }
    const auto& pixels = decoded->pixels.pixels;
    // Raw bytes with no header: whoever reads them has to know the image's size and channel order.
    std::fwrite(pixels.data(), 1, pixels.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Any other number of arguments leaves the mode empty, which ends at the usage message with
    // status 2.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "decode") return decode(argv[2]);
    if (mode != "paint") {
        std::fprintf(stderr, "usage: decode_files paint DIR | decode_files decode FILE\n");
        return 2;
    }
    const std::string dir = argv[2];
    // All five files are encoded from this one buffer, so they show the same picture. The painters
    // do not create `dir`; it has to exist.
    const auto rgb = painted_rgb();
    paint_png(dir + "/image.png", rgb);
    paint_jpeg(dir + "/image.jpg", rgb);
    paint_webp(dir + "/image.webp", rgb);
    paint_gif(dir + "/image.gif", rgb);
    paint_tiff(dir + "/image.tif", rgb);
    return 0;
}
