#include "image/codecs/row_conversion.hpp"

namespace brivanta::image {

// One loop per sample count, so that each is a plain copy loop the compiler can widen.
void chunky_row_to_bgra(const std::uint8_t* in, std::uint32_t columns, std::uint32_t channels,
                        std::uint8_t* out) {
    switch (channels) {
    case 1:
        for (std::uint32_t x = 0; x < columns; ++x, out += 4)
            out[0] = out[1] = out[2] = in[x], out[3] = 255;
        break;
    case 2:
        for (std::uint32_t x = 0; x < columns; ++x, in += 2, out += 4)
            out[0] = out[1] = out[2] = in[0], out[3] = in[1];
        break;
    case 3:
        for (std::uint32_t x = 0; x < columns; ++x, in += 3, out += 4)
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
        break;
    default:
        for (std::uint32_t x = 0; x < columns; ++x, in += 4, out += 4)
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
        break;
    }
}

} // namespace brivanta::image
