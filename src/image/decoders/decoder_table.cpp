#include "image/decoders/decoder_table.hpp"

#include "image/decoders/bmp.hpp"
#include "image/decoders/dds.hpp"
#include "image/decoders/farbfeld.hpp"
#include "image/decoders/gif.hpp"
#include "image/decoders/ico.hpp"
#include "image/decoders/jpeg.hpp"
#include "image/decoders/openexr.hpp"
#include "image/decoders/png.hpp"
#include "image/decoders/pnm.hpp"
#include "image/decoders/qoi.hpp"
#include "image/decoders/radiance.hpp"
#include "image/decoders/tiff.hpp"
#include "image/decoders/webp.hpp"

namespace brivanta::image {

namespace {

// A new format adds its entry here. Signatures do not overlap, but short ones
// (BMP's two bytes, PNM's three) stay last so that a longer, surer signature is asked first.
constinit const DecoderEntry* const kDecoders[] = {
    &kPngDecoder,     &kJpegDecoder, &kWebpDecoder,     &kGifDecoder, &kTiffDecoder,
    &kOpenExrDecoder, &kQoiDecoder,  &kFarbfeldDecoder, &kDdsDecoder, &kRadianceDecoder,
    &kIcoDecoder,     &kPnmDecoder,  &kBmpDecoder,
};

}  // namespace

std::span<const DecoderEntry* const> decoder_table() { return kDecoders; }

const DecoderEntry* find_decoder(std::span<const std::uint8_t> bytes) {
    for (const DecoderEntry* entry : kDecoders) {
        if (entry->sniff(bytes)) return entry;
    }
    return nullptr;
}

}  // namespace brivanta::image
