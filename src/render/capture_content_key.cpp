/*
 * Decides whether two captures describe the same content by comparing plain values, without
 * reading any pixels. A scene description is first reduced to a stamp; keys holding such stamps
 * are then compared at three depths: sources alone, sources with placement and optionally the
 * area, or all of that plus the revision counters. keyed_request_matches picks the depth from the
 * kind of the stored request.
 */
#include "render/capture_content_key.hpp"

namespace brivanta::render {

namespace {

bool stamps_equal(const CaptureSourceStamp& a, const CaptureSourceStamp& b) {
    if (!(a.canvas_size == b.canvas_size)) return false;
    if (a.solid_colour != b.solid_colour) return false;
    // Equal counts must be settled first, because the loop indexes both lists by the length of
    // one. Layer order counts: the same layers in another order compare as different.
    if (a.layers.size() != b.layers.size()) return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        if (!(a.layers[i].screen_rect == b.layers[i].screen_rect) || !(a.layers[i].pixels == b.layers[i].pixels))
            return false;
    }
    if (a.base_layer.has_value() != b.base_layer.has_value()) return false;
    // Presence already matches here, so b has a base layer whenever a does.
    return !a.base_layer || source_identity_equals(*a.base_layer, *b.base_layer);
}

}  // namespace

CaptureSourceStamp capture_source_stamp(const SceneSourceDescription& source) {
    CaptureSourceStamp stamp = capture_source_stamp_without_base(source);
    stamp.base_layer = source.base_layer;
    return stamp;
}

CaptureSourceStamp capture_source_stamp_without_base(const SceneSourceDescription& source) {
    // base_layer stays empty, so this stamp never equals one that has a base layer.
    CaptureSourceStamp stamp;
    stamp.layers.reserve(source.layers.size());
    for (const auto& layer : source.layers) stamp.layers.push_back({layer.screen_rect, layer.first_frame});
    stamp.canvas_size = {0, 0, source.canvas_width, source.canvas_height};
    stamp.solid_colour = source.solid_colour;
    return stamp;
}

bool source_identity_equals(const BaseLayerIdentity& a, const BaseLayerIdentity& b) {
    return a.placement == b.placement && a.pixels == b.pixels;
}

bool capture_content_key_equals(const CaptureContentKey& a, const CaptureContentKey& b) {
    return stamps_equal(a.source, b.source);
}

bool capture_key_whole_equals(const CaptureContentKey& a, const CaptureContentKey& b) {
    return capture_key_same_content(a, b, true) && a.content_revision == b.content_revision &&
           a.edit_revision == b.edit_revision && a.edit_epoch == b.edit_epoch;
}

bool capture_key_same_content(const CaptureContentKey& a, const CaptureContentKey& b, bool with_area) {
    if (!(a.canvas_rect == b.canvas_rect) || !stamps_equal(a.source, b.source)) return false;
    return !with_area || a.area == b.area;
}

bool keyed_request_matches(const KeyedRequest& request, const CaptureContentKey& fresh, bool with_area) {
    if (!capture_key_same_content(request.key, fresh, with_area)) return false;
    // A selection stays valid across edits as long as the content matches, so differing revisions
    // do not reject it.
    if (request.kind == KeyKind::Selection) return true;
    return request.key.content_revision == fresh.content_revision &&
           request.key.edit_revision == fresh.edit_revision && request.key.edit_epoch == fresh.edit_epoch;
}

}  // namespace brivanta::render
