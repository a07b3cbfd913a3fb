#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace brivanta::image {

// libjpeg reports fatal errors through error_exit, which must not return: the encoder and the
// decoder jump back to their call with the library's own message. Between setjmp and the calls
// that may jump, only plain C state may live (nothing with a destructor): a longjmp skips
// destructors.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // Installs the manager on `info`'s error field; call setjmp(jump) next.
    jpeg_error_mgr* install();
};

// The owner of one libjpeg compressor or decompressor: it holds the library struct and its error
// manager, installs the manager on construction and destroys the struct on every way out, whether
// the library finished, failed through the error manager or was never started (destroying a
// struct that was never created does nothing). Make one before the function that calls setjmp
// and pass it in by reference, so no destructor lies between the setjmp and the jump. It neither
// copies nor moves: the library keeps pointers into both members.
//
//     JpegDecompressState jpeg;
//     if (!read_header(jpeg, bytes)) return failed(jpeg.errors.message);  // setjmp inside
template <class Info, void (*destroy)(Info*)>
struct JpegState {
    JpegState() { info.err = errors.install(); }
    ~JpegState() { destroy(&info); }
    JpegState(const JpegState&) = delete;
    JpegState& operator=(const JpegState&) = delete;

    Info info{};
    JpegErrorManager errors{};
};

using JpegCompressState = JpegState<jpeg_compress_struct, jpeg_destroy_compress>;
using JpegDecompressState = JpegState<jpeg_decompress_struct, jpeg_destroy_decompress>;

}  // namespace brivanta::image
