#pragma once

#include <memory>

#include "image/webp/webp_library.hpp"

namespace brivanta::image {

// Frees what libwebp allocated for a picture (its planes, its ARGB buffer) on every way out. The
// picture itself lives on the caller's stack:
//
//     WebPPicture picture;
//     if (!webp_api().WebPPictureInitInternal(&picture, WEBP_ENCODER_ABI_VERSION)) return ...;
//     const WebpPictureOwner owner(&picture);
struct WebpPictureFree {
    void operator()(WebPPicture* picture) const { webp_api().WebPPictureFree(picture); }
};
using WebpPictureOwner = std::unique_ptr<WebPPicture, WebpPictureFree>;

}  // namespace brivanta::image
