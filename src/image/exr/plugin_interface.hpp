#pragma once
// The interface of the OpenEXR reader plug-in (programs/lumetra-exr, `lumetra-exr.so` beside the
// program): OpenEXR is a C++ library whose loading and binding cost every start milliseconds, so
// the one module that calls it is a shared object of our own, opened at the first EXR read. The
// interface is plain C: no C++ object or exception crosses it, and the two sides share no runtime
// state.

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the functions' meaning changes; the program refuses a plug-in of another.
#define LUMETRA_EXR_PLUGIN_VERSION 1

enum LumetraExrStatus { LUMETRA_EXR_OK = 0, LUMETRA_EXR_FAILED = 1, LUMETRA_EXR_CANCELLED = 2 };

struct LumetraExrWindow {
    std::int64_t x, y, width, height;
};

// What the library sees in a file: its first flat part holding R, G and B (`part` -1 when there
// is none), that part's display and data windows, and whether it has an "A" channel.
struct LumetraExrView {
    int part;
    LumetraExrWindow display, data;
    int has_alpha;
};

// Asked before and after every read and seek of the file; nonzero stops the library.
typedef int (*LumetraExrCancelled)(void* context);
// One row of the data window (row 0 is its top), as R, G, B, A floats per pixel.
typedef void (*LumetraExrRow)(void* context, std::uint32_t row, const float* rgba);

struct LumetraExrFile;

int lumetra_exr_plugin_version(void);

// Opens the file over `bytes`, which stay the caller's and must outlive the file; the library
// refuses images or tiles wider or higher than `max_side` while it reads the headers. On failure
// `*file` is null and `error` holds the library's own words.
int lumetra_exr_open(const std::uint8_t* bytes, std::uint64_t size, int max_side,
                     LumetraExrCancelled cancelled, void* cancel_context, LumetraExrFile** file,
                     LumetraExrView* view, char* error, std::size_t error_size);

// Reads every row of `data` of `part`, handing each to `row`; samples a channel lacks are 0 (A 1).
int lumetra_exr_read(LumetraExrFile* file, int part, LumetraExrWindow data, LumetraExrRow row,
                     void* row_context, char* error, std::size_t error_size);

void lumetra_exr_close(LumetraExrFile* file);

} // extern "C"
