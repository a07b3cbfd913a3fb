#pragma once
// libtiff opened at the first TIFF decode, not at every program start: it and the compressors
// behind it (LERC, JBIG, zstd, LZMA, libdeflate) cost a GUI start milliseconds while few
// pictures are TIFFs.

#include <tiffio.h>

#include "core/error.hpp"

namespace brivanta::image {

// Every libtiff function the decoder calls.
#define BRIVANTA_TIFF_FUNCTIONS(X) \
    X(TIFFClientOpenExt) \
    X(TIFFClose) \
    X(TIFFComputeStrip) \
    X(TIFFComputeTile) \
    X(TIFFGetField) \
    X(TIFFGetFieldDefaulted) \
    X(TIFFIsTiled) \
    X(TIFFOpenOptionsAlloc) \
    X(TIFFOpenOptionsFree) \
    X(TIFFOpenOptionsSetErrorHandlerExtR) \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc) \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFRGBAImageBegin) \
    X(TIFFRGBAImageEnd) \
    X(TIFFRGBAImageGet) \
    X(TIFFRGBAImageOK) \
    X(TIFFReadEncodedStrip) \
    X(TIFFReadEncodedTile) \
    X(TIFFScanlineSize64) \
    X(TIFFStripSize64) \
    X(TIFFTileRowSize64) \
    X(TIFFTileSize64)

// The functions, each of its own declared type.
struct TiffLibrary {
#define BRIVANTA_TIFF_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_TIFF_FUNCTIONS(BRIVANTA_TIFF_SLOT)
#undef BRIVANTA_TIFF_SLOT
};

// Loads libtiff once per process (later calls give the first call's answer); the error says
// which library or function is missing.
core::Result<void> load_tiff();

// The functions once load_tiff() has succeeded. A TIFF handle only exists after that, so code
// holding one may call them.
const TiffLibrary& tiff_api();

} // namespace brivanta::image
