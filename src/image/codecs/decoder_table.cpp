#include "image/codecs/decoder_table.hpp"

#include "image/bmp/decoder.hpp"
#include "image/exr/decoder.hpp"
#include "image/gif/decoder.hpp"
#include "image/icon/decoder.hpp"
#include "image/jpeg/decoder.hpp"
#include "image/png/decoder.hpp"
#include "image/simple_formats/dds.hpp"
#include "image/simple_formats/farbfeld.hpp"
#include "image/simple_formats/pnm.hpp"
#include "image/simple_formats/qoi.hpp"
#include "image/simple_formats/radiance.hpp"
#include "image/tiff/decoder.hpp"
#include "image/webp/decoder.hpp"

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
