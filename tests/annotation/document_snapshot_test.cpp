/*
 * Checks the size limit on capture-backed documents and the choice of wire version, both on
 * documents built by hand.
 */
#include <gtest/gtest.h>

#include "annotation/document_snapshot.hpp"

namespace brivanta::annotation {
namespace {

pin::WireRasterDocument capture_backed(std::size_t text_bytes) {
    pin::WireRasterDocument document;
    document.width = 100;
    document.height = 100;
    document.capture_source = pin::CaptureSourceMetadata{};
    pin::WireObject note;
    note.tool = "text";
    note.text = std::string(text_bytes, 'x');
    document.objects.push_back(note);
    return document;
}

TEST(DocumentSnapshot, CaptureBackedDocumentsStopAt480KiB) {
    pin::Writer probe;
    pin::write_wire_raster_document(probe, capture_backed(0));
    // Written with an empty text, the document gives its fixed cost; each x then adds one byte.
    // Filling up to the limit therefore lands exactly on 480 × 1024 = 491,520 bytes, which is
    // accepted, and one more x is refused.
    const std::size_t overhead = probe.text().size();
    auto exact = write_capture_backed_document(capture_backed(kCaptureBackedDocumentLimit - overhead));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), 491'520u);
    auto over = write_capture_backed_document(capture_backed(kCaptureBackedDocumentLimit - overhead + 1));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().zh, "截图完整文档和两栈超过480 KiB；原截图已保留");
}

TEST(DocumentSnapshot, VersionFollowsRichTextAnywhere) {
    pin::WireRasterDocument document;
    EXPECT_EQ(wire_raster_document_version(document), 1u);
    pin::WireHistoryObject kept;
    // The rich text sits in an undo step alone, inside a batch's clear command; the document has
    // no live objects, yet the version rises to 2.
    kept.annotation.rich = pin::WireRichText{};
    pin::WireHistory history;
    history.undo.push_back({pin::WireBatchCommand{{pin::WireCommand{pin::WireClearCommand{{kept}}}}}});
    document.history = history;
    EXPECT_EQ(wire_raster_document_version(document), 2u);
}

}  // namespace
}  // namespace brivanta::annotation
