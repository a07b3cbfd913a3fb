#pragma once

#include <memory>

#include <webp/encode.h>

namespace brivanta::image {

// Frees what libwebp allocated for a picture (its planes, its ARGB buffer) on every way out. The
// picture itself lives on the caller's stack:
//
//     WebPPicture picture;
//     if (!WebPPictureInit(&picture)) return ...;
//     const WebpPictureOwner owner(&picture);
struct WebpPictureFree {
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};
using WebpPictureOwner = std::unique_ptr<WebPPicture, WebpPictureFree>;

}  // namespace brivanta::image
