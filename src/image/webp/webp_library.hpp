#pragma once
// libwebp opened at the first WebP read or write, not at every program start: most pictures a
// pin or a capture opens are PNG or JPEG, and loading the codec costs a GUI start its relocations.

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include "core/error.hpp"

namespace brivanta::image {

// Every libwebp function the WebP area calls, with its library. The headers' inline wrappers
// (WebPGetFeatures, WebPConfigInit, WebPDemux, ...) call the versioned `...Internal` entries, so
// callers use those with the headers' ABI versions.
#define BRIVANTA_WEBP_FUNCTIONS(X)                                                                 \
    X(webp, WebPConfigInitInternal)                                                                \
    X(webp, WebPDecodeBGRAInto)                                                                    \
    X(webp, WebPEncode)                                                                            \
    X(webp, WebPGetFeaturesInternal)                                                               \
    X(webp, WebPIDelete)                                                                           \
    X(webp, WebPINewRGB)                                                                           \
    X(webp, WebPIUpdate)                                                                           \
    X(webp, WebPPictureFree)                                                                       \
    X(webp, WebPPictureImportBGRA)                                                                 \
    X(webp, WebPPictureInitInternal)                                                               \
    X(webp, WebPValidateConfig)                                                                    \
    X(demux, WebPAnimDecoderDelete)                                                                \
    X(demux, WebPAnimDecoderGetNext)                                                               \
    X(demux, WebPAnimDecoderNewInternal)                                                           \
    X(demux, WebPAnimDecoderOptionsInitInternal)                                                   \
    X(demux, WebPDemuxDelete)                                                                      \
    X(demux, WebPDemuxGetFrame)                                                                    \
    X(demux, WebPDemuxGetI)                                                                        \
    X(demux, WebPDemuxInternal)                                                                    \
    X(demux, WebPDemuxReleaseIterator)

// The functions, each of its own declared type.
struct WebpLibrary {
#define BRIVANTA_WEBP_SLOT(library, name) decltype(&::name) name = nullptr;
    BRIVANTA_WEBP_FUNCTIONS(BRIVANTA_WEBP_SLOT)
#undef BRIVANTA_WEBP_SLOT
};

// Loads libwebp and libwebpdemux once per process (later calls give the first call's answer); the
// error says which library or function is missing.
core::Result<void> load_webp();

// The functions once load_webp() has succeeded. Every WebP decoder, demuxer, picture and
// configuration is made after that, so code holding one may call them.
const WebpLibrary& webp_api();

} // namespace brivanta::image
