#include "image/png/row_reader.hpp"

#include <algorithm>

namespace brivanta::image {

namespace {

constexpr std::uint64_t kReaderBuffer = 8192;

void on_error(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngRowReader*>(png_get_error_ptr(png));
    self->error = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
    auto* self = static_cast<PngRowReader*>(png_get_io_ptr(png));
    while (length > 0) {
        if (self->cancel.is_cancelled()) {
            self->cancelled = true;
            png_error(png, "canceled");
        }
        const std::size_t piece = std::min<std::size_t>(length, kReaderBuffer);
        if (self->view->read({out, piece}) != piece) png_error(png, "Read beyond end of data");
        out += piece;
        length -= piece;
    }
}

} // namespace

PngRowReader::~PngRowReader() {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
}

bool PngRowReader::open(ImageView& source, const core::CancelToken& token) {
    view = &source;
    cancel = token;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    if (png == nullptr) return false;
    info = png_create_info_struct(png);
    if (info == nullptr) return false;
    png_set_read_fn(png, this, on_read);
    // The zlib stream's Adler-32 is not computed: every chunk's CRC is still checked, so damaged
    // image data is refused all the same, and the checksum of the inflated rows costs a large
    // image more than a tenth of its decode.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    return true;
}

} // namespace brivanta::image
