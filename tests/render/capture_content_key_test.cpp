/*
 * Checks when two capture requests count as the same content. Small builders make a scene
 * description and turn it into a key through its source stamp. Each test then alters one part of
 * the description or key and compares it with an otherwise equal one, either directly or through
 * the matching rule for full and selection requests.
 */
#include "render/capture_content_key.hpp"

#include <gtest/gtest.h>

namespace brivanta::render {
namespace {

SceneSourceDescription two_screens() {
    SceneSourceDescription source;
    // Two screens side by side: the widths 1920 and 1280 add up to the canvas width 3200, and the
    // taller one gives its height 1080. Each frame identity holds an address, a length of four
    // bytes a pixel and an image id.
    source.layers = {{{0, 0, 1920, 1080}, {0x1000, 1920 * 1080 * 4, 11}},
                     {{1920, 0, 1280, 1024}, {0x9000, 1280 * 1024 * 4, 12}}};
    source.canvas_width = 3200;
    source.canvas_height = 1080;
    return source;
}

// The trailing numbers stay fixed, so keys from this helper can differ only by source or area.
CaptureContentKey key_of(const SceneSourceDescription& source, PixelRect area = {10, 10, 100, 100}) {
    return {capture_source_stamp(source), {-1920, 0, 3200, 1080}, area, 5, 3, 1};
}

TEST(CaptureContentKey, ReallocatedBufferAtTheSameAddressIsANewSource) {
    const CaptureContentKey before = key_of(two_screens());
    SceneSourceDescription refreshed = two_screens();
    refreshed.layers[0].first_frame.image_id = 13;  // same address and length, a new image
    EXPECT_FALSE(capture_content_key_equals(before, key_of(refreshed)));
    // The reverse case: the image id stays 12 and only the address changes, which is enough to
    // make a new source.
    SceneSourceDescription moved = two_screens();
    moved.layers[1].first_frame.address = 0xA000;
    EXPECT_FALSE(capture_content_key_equals(before, key_of(moved)));
    EXPECT_TRUE(capture_key_whole_equals(before, key_of(two_screens())));
}

TEST(CaptureContentKey, SolidColourAndBaseLayerTakePart) {
    SceneSourceDescription red = two_screens();
    // Without layers, the colour is the one thing in which the three sources differ.
    red.layers.clear();
    red.solid_colour = image::BgraColour{0, 0, 255, 255};
    SceneSourceDescription blue = red;
    blue.solid_colour = image::BgraColour{255, 0, 0, 255};
    SceneSourceDescription plain = red;
    plain.solid_colour.reset();
    EXPECT_FALSE(capture_content_key_equals(key_of(red), key_of(blue)));
    EXPECT_FALSE(capture_content_key_equals(key_of(red), key_of(plain)));

    SceneSourceDescription with_base = two_screens();
    with_base.base_layer = BaseLayerIdentity{{1, 2, 3, 4}, {0x5000, 64, 20}};
    EXPECT_FALSE(capture_content_key_equals(key_of(with_base), key_of(two_screens())));
    const CaptureSourceStamp selection_stamp = capture_source_stamp_without_base(with_base);
    EXPECT_FALSE(selection_stamp.base_layer.has_value());
}

TEST(KeyedRequestMatches, FullRequestsFollowRevisionsSelectionRequestsDoNot) {
    const CaptureContentKey before = key_of(two_screens());
    CaptureContentKey undone = before;
    ++undone.content_revision;  // an undo: content changes, edit revision stays
    EXPECT_FALSE(keyed_request_matches({KeyKind::Full, before}, undone, true));
    EXPECT_TRUE(keyed_request_matches({KeyKind::Selection, before}, undone, true));

    // The area moves by one pixel. With the last argument true that rejects the selection request;
    // with false the area is left out and both kinds match.
    const CaptureContentKey moved = key_of(two_screens(), {11, 10, 100, 100});
    EXPECT_FALSE(keyed_request_matches({KeyKind::Selection, before}, moved, true));
    EXPECT_TRUE(keyed_request_matches({KeyKind::Selection, before}, moved, false));
    EXPECT_TRUE(keyed_request_matches({KeyKind::Full, before}, moved, false));
}

}  // namespace
}  // namespace brivanta::render
