#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas/finish_tiles.hpp"
#include "core/error.hpp"
#include "render/scene.hpp"
#include "settings/selection_style_store.hpp"

// The live preview of the selection-finish style round the selection, kept as window images cut
// into tiles: the shadow and border rings and the content's rounded corners. The interior of the
// selection is not cached: it shows the live scene layer.
namespace brivanta::canvas {

struct FinishPreviewKey {
    settings::SelectionFinishStyle style{};
    image::PixelRect area{};
    std::uint64_t document_revision = 0;
    std::uint64_t source_stamp = 0;
    bool cursor_overlay = false;
    friend bool operator==(const FinishPreviewKey&, const FinishPreviewKey&) = default;
};

// The tiles of one key; tile rectangles are relative to the output's top-left, which lies the
// margins up and left of the area.
struct FinishPreview {
    FinishPreviewKey key{};
    std::vector<FinishTile> tiles{};
    std::uint32_t margin_left = 0;
    std::uint32_t margin_top = 0;
};

struct FinishPreviewRequest {
    FinishPreviewKey key{};
    bool adjusting = false;  // the selection is being drawn or adjusted
    render::SharedScene scene{};
    const render::SceneSource* source = nullptr;  // the canvas pixels under the scene
};

// Brings the cache up to date for this frame: dropped when the style has no effect or the
// selection is being adjusted, kept while the key holds, else rebuilt. A failed rebuild drops the
// cache and returns the error for the status line.
core::Result<void> refresh_finish_preview(std::optional<FinishPreview>& cache, const FinishPreviewRequest& request);

}  // namespace brivanta::canvas
