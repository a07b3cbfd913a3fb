/*
 * Decides whether two scene sources or layer lists are interchangeable, and gives a source's tile
 * view and a scene's first failure message. Layers are compared by the identity of their shared
 * payloads, not by pixels or geometry, which keeps the checks cheap: equal content in separate
 * allocations counts as different. A scene build uses the source comparison to decide whether it
 * may reuse earlier results.
 */
#include "render/scene.hpp"

#include "annotation/style.hpp"

namespace brivanta::render {

namespace {

bool pieces_equal(const ImagePiece& a, const ImagePiece& b) { return a.rect == b.rect && a.image == b.image; }

bool vectors_equal(const VectorLayer& a, const VectorLayer& b) {
    return a.mesh == b.mesh && a.path == b.path && a.segments == b.segments && a.arrow == b.arrow &&
           annotation::annotation_style_equals(a.style, b.style);
}

// Compares the visited layer with `other`, which must hold the same alternative: std::get throws
// on a mismatch, so scene_layer_equals checks the index first.
struct LayerEquals {
    const SceneLayer& other;
    bool operator()(const EmptyLayer&) const { return true; }
    bool operator()(const ReplaceImageLayer& a) const { return pieces_equal(a.piece, std::get<ReplaceImageLayer>(other).piece); }
    bool operator()(const ImageLayer& a) const { return pieces_equal(a.piece, std::get<ImageLayer>(other).piece); }
    bool operator()(const WatermarkTextLayer& a) const { return a.object == std::get<WatermarkTextLayer>(other).object; }
    // This compares the pointers to the lists, so two separately built lists of equal pieces are
    // unequal.
    bool operator()(const LocalFillImagesLayer& a) const { return a.pieces == std::get<LocalFillImagesLayer>(other).pieces; }
    bool operator()(const SmartEffectImagesLayer& a) const { return a.pieces == std::get<SmartEffectImagesLayer>(other).pieces; }
    bool operator()(const SpotlightSceneLayer& a) const { return a.layer == std::get<SpotlightSceneLayer>(other).layer; }
    bool operator()(const VectorLayer& a) const { return vectors_equal(a, std::get<VectorLayer>(other)); }
    bool operator()(const MultiplyHighlightLayer& a) const {
        const auto& b = std::get<MultiplyHighlightLayer>(other);
        return vectors_equal(a.stroke, b.stroke) && a.tiles == b.tiles;
    }
    bool operator()(const SegmentsLayer& a) const {
        const auto& b = std::get<SegmentsLayer>(other);
        return a.segments == b.segments && annotation::annotation_style_equals(a.style, b.style);
    }
    bool operator()(const MosaicCellsLayer& a) const { return a.cells == std::get<MosaicCellsLayer>(other).cells; }
};

}  // namespace

// The set refers to the images' pixels, so the source's images must outlive it. Entries without an
// image are left out, and the set can hold fewer tiles than `images`.
TileSet SceneSource::tile_set() const {
    TileSet set;
    set.tiles.reserve(images.size());
    for (const SourceImage& s : images)
        if (s.image) set.tiles.push_back({s.image->pixels, s.rect});
    if (base && base->image) set.base = Tile{base->image->pixels, base->rect};
    set.background = background;
    return set;
}

bool scene_sources_equal(const SceneSource& a, const SceneSource& b) {
    if (!(a.canvas == b.canvas) || a.background != b.background || a.images.size() != b.images.size()) return false;
    for (std::size_t i = 0; i < a.images.size(); ++i)
        if (a.images[i].image != b.images[i].image || !(a.images[i].rect == b.images[i].rect)) return false;
    // The base is matched through its recorded identity, unlike the image layers above, which must
    // be the same shared objects in the same order.
    if (a.base.has_value() != b.base.has_value()) return false;
    return !a.base || source_identity_equals(a.base->identity, b.base->identity);
}

bool scene_layer_equals(const SceneLayer& a, const SceneLayer& b) {
    if (a.index() != b.index()) return false;
    return std::visit(LayerEquals{b}, a);
}

bool scene_layers_equal(const std::vector<SceneLayer>& a, const std::vector<SceneLayer>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!scene_layer_equals(a[i], b[i])) return false;
    return true;
}

std::optional<std::string> Scene::first_failure() const {
    // `failure_messages` is consulted first; the indexed `failures` serve as a fallback for a
    // scene whose message list is empty.
    if (!failure_messages.empty()) return failure_messages.front();
    if (!failures.empty()) return failures.front().second;
    return std::nullopt;
}

}  // namespace brivanta::render
