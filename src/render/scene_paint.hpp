#pragma once

#include "core/error.hpp"
#include "render/scene.hpp"

namespace brivanta::render {

// Paints every layer over `target`, which already holds the source pixels of canvas rectangle
// `rect`. A scene with failures refuses with its first failure before touching a pixel.
core::Result<void> paint_scene_into_image(const Scene& scene, BgraImage& target, const PixelRect& rect);

// The same for layers [first, end) only: a window repaints the layers that changed and replays
// the rest from its own recordings.
core::Result<void> paint_scene_layers(const Scene& scene, std::size_t first, std::size_t end, BgraImage& target,
                                      const PixelRect& rect);

// The same for console and self-test paths, whose partial output must never be read: a failure
// comes back as an error naming that, for the caller to report and exit on.
core::Result<void> paint_scene_expect(const Scene& scene, BgraImage& target, const PixelRect& rect);

// What the scene shows for `rect`: the source with every layer painted, served from the region
// cache's 128-pixel tiles when the same layer list was asked for before.
core::Result<BgraImage> render_scene_region(const Scene& scene, const SceneSource& source, const PixelRect& rect);

// The same without the cache.
core::Result<BgraImage> render_region_direct(const Scene& scene, const SceneSource& source, const PixelRect& rect);

inline constexpr std::uint32_t kRegionTileSize = 128;
inline constexpr std::size_t kRegionCacheEntries = 4;
inline constexpr std::size_t kRegionCacheTiles = 512;

}  // namespace brivanta::render
