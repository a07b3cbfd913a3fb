#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>

#include "core/cancel_token.hpp"
#include "image/decode/image_view.hpp"

namespace brivanta::image {

// libpng's row-by-row reader over a file's view (the file with the metadata walk's edits
// applied), for the readers that need its rows rather than the simplified reader's whole image. libpng's errors jump back to `guarded`, whose frame
// holds nothing with a destructor; the message and a cancel seen while reading are kept here.
struct PngRowReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ImageView* view = nullptr;
    core::CancelToken cancel;
    bool cancelled = false;
    std::string error;

    PngRowReader() = default;
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;
    ~PngRowReader();

    // Creates libpng's state reading `source` from its position in pieces of at most 8192 bytes,
    // `cancel` probed before each piece (a cancel ends the read as a libpng error with `cancelled`
    // set). False when libpng could not allocate its state. The view must outlive the reader.
    bool open(ImageView& source, const core::CancelToken& token);
};

// Runs `call`, which calls libpng; false when libpng reported an error (kept in the reader).
template <class Call>
bool guarded(PngRowReader& reader, Call call) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    call();
    return true;
}

} // namespace brivanta::image
