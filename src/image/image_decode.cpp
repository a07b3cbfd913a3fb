/*
 * Reads an image file into memory and turns encoded bytes into a BgraImage. The two public
 * functions are separate steps: one walks, opens and reads a path, the other picks a decoder from
 * the leading bytes. Each decoder learns the dimensions first and gets its buffer from
 * allocate_image, so the pixel budget applies before any pixel is written. Cancellation is polled
 * between steps, not inside a decoder, so a running decode finishes before its result is dropped.
 */
#include "image/image_decode.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <png.h>
#include <webp/decode.h>

#include "image/jpeg_state.hpp"

namespace brivanta::image {

using core::Error;

namespace {

// Decoded pixels may take at most this much memory (a 16384 × 16384 image).
constexpr std::uint64_t kDecodedBudgetBytes = 1'073'741'824;

Error read_cancelled() { return Error{core::ErrorKind::cancelled, {"图片读取已取消", "Image reading canceled"}}; }
Error not_regular_file() {
    return Error::bad_input({"图片来源不是普通文件", "Image source is not a regular file"});
}
Error file_over_budget() {
    return Error::budget({"图片来源与读取工作区超过256MiB预算", "Image source and read workspace exceed the 256 MiB budget"});
}

// Refuses sizes whose pixels would not fit the decode budget, before anything is allocated.
Result<BgraImage> allocate_image(std::uint64_t width, std::uint64_t height, const char* format) {
    if (width == 0 || height == 0) {
        return Error::bad_input({std::string(format) + " 图片尺寸为 0", std::string(format) + ": the image size is 0"});
    }
    // Both sides are held to 32 bits before the multiplication, so the 64-bit product cannot wrap.
    // The bound counts pixels: 1,073,741,824 / 4 = 268,435,456, so 32768 × 8192 just fits and one
    // more row is refused.
    if (width > 0xffffffffu || height > 0xffffffffu || width * height > kDecodedBudgetBytes / 4) {
        return Error::budget({std::string(format) + " 解码后的像素超过 1GiB 预算",
                              std::string(format) + ": the decoded pixels exceed the 1 GiB budget"});
    }
    BgraImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.pixels.resize(static_cast<std::size_t>(width * height * 4));
    return image;
}

Error decoder_error(const char* format, const std::string& reason) {
    return Error::bad_input({std::string(format) + " 解码失败：" + reason, std::string(format) + " decoding failed: " + reason});
}

Result<BgraImage> decode_png(const std::vector<std::uint8_t>& bytes) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&info, bytes.data(), bytes.size())) {
        return decoder_error("PNG", info.message);
    }
    // The begin call filled in the file's own format; replacing it asks libpng to convert palette,
    // grey or 16-bit sources to 8-bit BGRA while finishing the read.
    info.format = PNG_FORMAT_BGRA;
    auto image = allocate_image(info.width, info.height, "PNG");
    if (!image) {
        // The read is still open here, so libpng's state has to be released by hand; a successful
        // finish releases it itself.
        png_image_free(&info);
        return image;
    }
    if (!png_image_finish_read(&info, nullptr, image->pixels.data(), 0, nullptr)) {
        const std::string reason = info.message;
        png_image_free(&info);
        return decoder_error("PNG", reason);
    }
    return image;
}

// Only C state lives between setjmp and the calls that may jump back.
bool jpeg_read_into(jpeg_decompress_struct& info, JpegErrorManager& errors, const std::vector<std::uint8_t>& bytes,
                    BgraImage& image, bool& sized, std::uint64_t& width, std::uint64_t& height) {
    // Called twice on one decompressor: the first call stops after the header and reports the
    // size, the second decodes into the buffer allocated in between. The caller's `sized` flag
    // selects the half.
    info.err = errors.install();
    // The jump target is valid only while this call's frame is live, so it is armed again on each
    // call. A jump lands here with a nonzero value.
    if (setjmp(errors.jump) != 0) return false;
    if (!sized) {
        jpeg_create_decompress(&info);
        // libjpeg keeps this pointer rather than a copy, so the bytes must stay in place until the
        // second call is done.
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header picks a default output colour space, so this has to come after it and
        // before jpeg_start_decompress.
        info.out_color_space = JCS_EXT_BGRA;
        width = info.image_width;
        height = info.image_height;
        sized = true;
        return true;
    }
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t{image.width} * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

Result<BgraImage> decode_jpeg(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    BgraImage image;
    bool sized = false;
    std::uint64_t width = 0, height = 0;
    if (!jpeg_read_into(info, errors, bytes, image, sized, width, height)) {
        jpeg_destroy_decompress(&info);
        return decoder_error("JPEG", errors.message);
    }
    auto allocated = allocate_image(width, height, "JPEG");
    if (!allocated) {
        jpeg_destroy_decompress(&info);
        return allocated;
    }
    image = std::move(*allocated);
    const bool done = jpeg_read_into(info, errors, bytes, image, sized, width, height);
    jpeg_destroy_decompress(&info);
    if (!done) return decoder_error("JPEG", errors.message);
    return image;
}

Result<BgraImage> decode_webp(const std::vector<std::uint8_t>& bytes) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return decoder_error("WebP", "header");
    BRIVANTA_TRY(auto image, allocate_image(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), "WebP"));
    if (WebPDecodeBGRAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(),
                           width * 4) == nullptr) {
        return decoder_error("WebP", "bitstream");
    }
    return image;
}

// Little-endian read without a bounds check: bytes 36 00 00 00 give 54. The caller must know that
// at + 3 lies inside the buffer.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

// Uncompressed 24- and 32-bit BMPs (BI_RGB, or BI_BITFIELDS with the usual BGRA masks), the
// forms screenshots and our own encoder produce. 32-bit BI_RGB alpha is unused by convention, so
// those pixels are opaque.
Result<BgraImage> decode_bmp(const std::vector<std::uint8_t>& bytes) {
    // A 14-byte file header plus a 40-byte info header; the fixed-position fields read below all
    // lie within them.
    if (bytes.size() < 54) return decoder_error("BMP", "header truncated");
    const std::uint32_t offset = le32(bytes, 10);
    const std::uint32_t header_size = le32(bytes, 14);
    const auto width = static_cast<std::int32_t>(le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(le32(bytes, 22));
    const unsigned bits = bytes[28] | (unsigned{bytes[29]} << 8);
    const std::uint32_t compression = le32(bytes, 30);
    // A negative height is legal and marks rows stored top to bottom; a negative width has no such
    // meaning.
    if (header_size < 40 || width <= 0 || height == 0 || height == INT32_MIN) return decoder_error("BMP", "header");
    if (!((bits == 24 && compression == 0) || (bits == 32 && (compression == 0 || compression == 3)))) {
        return decoder_error("BMP", "unsupported pixel format");
    }
    const bool bottom_up = height > 0;
    const std::uint64_t rows = bottom_up ? static_cast<std::uint64_t>(height) : static_cast<std::uint64_t>(-static_cast<std::int64_t>(height));
    BRIVANTA_TRY(auto image, allocate_image(static_cast<std::uint64_t>(width), rows, "BMP"));
    // Stored rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and
    // (15 + 3) & ~3 gives 16.
    const std::uint64_t row_bytes = (std::uint64_t{image.width} * bits / 8 + 3) & ~std::uint64_t{3};
    // The offset test comes first so that the subtraction cannot wrap, and dividing avoids a
    // product of rows and row_bytes. A positive width makes row_bytes at least 4, so the divisor
    // is never zero.
    if (offset > bytes.size() || (bytes.size() - offset) / row_bytes < rows) return decoder_error("BMP", "pixel data truncated");
    const bool keeps_alpha = bits == 32 && compression == 3;
    const std::size_t step = bits / 8;
    for (std::uint64_t y = 0; y < rows; ++y) {
        // Output runs top to bottom: with 3 bottom-up rows, output row 0 takes stored row 2.
        const std::uint64_t source_row = bottom_up ? rows - 1 - y : y;
        const std::uint8_t* source = bytes.data() + offset + source_row * row_bytes;
        std::uint8_t* out = image.pixels.data() + y * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            out[x * 4] = source[x * step];
            out[x * 4 + 1] = source[x * step + 1];
            out[x * 4 + 2] = source[x * step + 2];
            out[x * 4 + 3] = keeps_alpha ? source[x * step + 3] : 255;
        }
    }
    return image;
}

bool starts_with(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* magic) {
    // The length comes from strlen, so a magic string must not contain a zero byte.
    const std::size_t length = std::strlen(magic);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_image_file_bounded(const std::filesystem::path& path,
                                                          const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return read_cancelled();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return Error::from_errno(error.value(), {"解析图片路径", "resolving the image path"});
    // No link anywhere on the way: a link could point the read at something the caller never named.
    std::filesystem::path walked;
    // Tests each prefix in turn: for /a/b.png that is /, /a and /a/b.png. lstat reports a link
    // itself rather than its target, and a missing component ends the walk with its errno.
    for (const auto& part : absolute) {
        walked /= part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
        if (S_ISLNK(info.st_mode)) return not_regular_file();
    }
    // O_NOFOLLOW turns a link at the last component into ELOOP, reported like the links found by
    // the walk. O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat
    // check then refuses it.
    const int fd = ::open(absolute.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? not_regular_file() : Error::from_errno(errno, {"打开图片文件", "opening the image file"});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Type and size come from the open descriptor, so they describe the file that will be read
    // even if the path has since been replaced.
    if (::fstat(fd, &info) != 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
    if (!S_ISREG(info.st_mode)) return not_regular_file();
    if (static_cast<std::uint64_t>(info.st_size) > kImageFileBudgetBytes) return file_over_budget();
    if (cancel.is_cancelled()) return read_cancelled();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    // read may return less than asked, so it repeats until the size seen by fstat is filled. Bytes
    // appended after fstat are not read, which keeps the total within the budget.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Error::from_errno(errno, {"读取图片文件", "reading the image file"});
        if (got == 0) break;  // the file shrank while we read it
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    if (cancel.is_cancelled()) return read_cancelled();
    return bytes;
}

Result<BgraImage> decode_image_source(std::vector<std::uint8_t> bytes, std::uint64_t input_limit,
                                      const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return read_cancelled();
    if (bytes.size() > input_limit) return file_over_budget();
    // Stands as the answer when no signature below matches; a matching decoder replaces it with
    // its image or its own error.
    Result<BgraImage> image = Error::bad_input({"无法识别的图片格式", "Unrecognised image format"});
    if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n")) image = decode_png(bytes);
    else if (starts_with(bytes, 0, "\xff\xd8\xff")) image = decode_jpeg(bytes);
    else if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) image = decode_webp(bytes);
    else if (starts_with(bytes, 0, "BM")) image = decode_bmp(bytes);
    if (cancel.is_cancelled()) return read_cancelled();
    return image;
}

}  // namespace brivanta::image
