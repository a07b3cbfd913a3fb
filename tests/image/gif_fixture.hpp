#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gif_lib.h>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"

// Animated GIF files written with giflib for the animation reader's and the viewer's tests.
namespace brivanta::image::gif_fixture {

using Bytes = std::vector<std::uint8_t>;

struct GifFrame {
    int left, top, width, height;
    std::vector<GifPixelType> indices;
    int disposal = 1;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 10;
    bool user_input = false; // the frame waits for the user
};

// Red, green, blue and white; the background is white (index 3).
inline Bytes animated_gif(int width, int height, const std::vector<GifFrame>& frames,
                          std::optional<int> loops) {
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, image::testing::write_to_vector, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, width, height, 2, 3, map);
    if (loops) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        const GifByteType count[3] = {1, static_cast<GifByteType>(*loops & 0xFF), static_cast<GifByteType>(*loops >> 8)};
        EGifPutExtensionBlock(gif, 3, count);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame& f : frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = f.disposal;
        control.TransparentColor = f.transparent;
        control.DelayTime = f.delay;
        control.UserInputFlag = f.user_input;
        GifByteType block[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&control, block)), block);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data()) + y * f.width, f.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A 4 × 3 animation: red everywhere (kept); green over (1, 1)-(2, 1), restored to what was under
// it; blue at (0, 0), cleared to the background; a last 1 × 1 frame of transparent index 0 at
// (3, 2), which changes nothing.
inline std::vector<GifFrame> four_frames() {
    return {{0, 0, 4, 3, std::vector<GifPixelType>(12, 0), 1},
            {1, 1, 2, 1, {1, 1}, 3},
            {0, 0, 1, 1, {2}, 2},
            {3, 2, 1, 1, {0}, 1, 0}};
}

// The animation in a file of a fresh folder, as the reader opens it by path.
struct GifFile {
    brivanta::testing::TempDataDir dir;
    std::filesystem::path path;
    explicit GifFile(const Bytes& bytes) : path(dir.path() / "a.gif") {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace brivanta::image::gif_fixture
