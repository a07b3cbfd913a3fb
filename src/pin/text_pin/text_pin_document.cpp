#include "pin/text_pin/text_pin_document.hpp"

#include "annotation/model_error.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/style_wire.hpp"

namespace brivanta::pin {

bool is_text_pin_object(const annotation::AnnotationObject& object) {
    return object.tool == annotation::Tool::Text && object.points.size() == 2 && object.fill_geometry.is_stroke() &&
           !object.effect_regions;
}

core::Result<WireTextObject> text_object_from_annotation(const annotation::AnnotationObject& object) {
    if (!is_text_pin_object(object)) return annotation::model_refusal("纯文字历史包含非文字对象或复合效果");
    WireTextObject stored;
    stored.text = object.text;
    stored.start = {object.points[0].x, object.points[0].y};
    stored.end = {object.points[1].x, object.points[1].y};
    stored.rotation = object.rotation;
    store_pin_style(object.style, stored.style, kWireTextStyleKeys);
    WireTextStyleExtras extras;
    store_pin_style(object.style, extras, kTextStyleExtrasKeys);
    stored.style.extras = std::move(extras);
    if (object.rich) stored.rich = rich_text_to_wire(*object.rich);
    BRIVANTA_TRY_VOID(check_wire_text_object(stored));
    return stored;
}

core::Result<annotation::AnnotationObject> annotation_from_text_object(const WireTextObject& object,
                                                                      const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(check_wire_text_object(object));
    annotation::AnnotationStyle style = annotation::default_annotation_style();
    restore_pin_style_into(style, object.style, kWireTextStyleKeys, resolve_font);
    // Absent extras leave the defaults.
    if (object.style.extras) restore_pin_style_into(style, *object.style.extras, kTextStyleExtrasKeys, resolve_font);
    annotation::AnnotationObject live;
    live.tool = annotation::Tool::Text;
    live.points = {{object.start.x, object.start.y}, {object.end.x, object.end.y}};
    live.style = style;
    live.text = object.text;
    live.rotation = object.rotation;
    if (object.rich) {
        BRIVANTA_TRY(auto rich, rich_text_from_wire(*object.rich, object.text, resolve_font));
        live.rich = std::make_shared<const annotation::RichText>(std::move(rich));
    }
    if (!annotation::annotation_is_valid(live)) return annotation::model_refusal("纯文字贴图的坐标、字体或样式无效");
    return live;
}

core::Result<WireTextDocument> plain_text_pin_document(std::span<const annotation::AnnotationObject> objects,
                                                       std::uint32_t width, std::uint32_t height) {
    WireTextDocument document;
    document.width = width;
    document.height = height;
    for (const auto& object : objects) {
        BRIVANTA_TRY(auto stored, text_object_from_annotation(object));
        document.objects.push_back(std::move(stored));
    }
    document.version = expected_plain_text_version(document);
    BRIVANTA_TRY_VOID(check_plain_text_document(document));
    return document;
}

namespace {

constexpr std::size_t kMaxMixedDocumentJson = 524'288;

core::Result<void> check_mixed_shell(const WireTextDocument& document) {
    if (!document.mixed_document) return annotation::model_refusal("混合文字贴图缺少矢量文档");
    if (document.version != 2 || !document.objects.empty() || document.history ||
        document.mixed_document->width != document.width || document.mixed_document->height != document.height ||
        core::json::write_text(document).size() > kMaxMixedDocumentJson) {
        return annotation::model_refusal("混合文字贴图版本、尺寸、重复载荷或字节容量无效");
    }
    return core::ok();
}

}  // namespace

core::Result<void> check_stored_text_pin_document(const WireTextDocument& document) {
    if (document.version != 2) return check_plain_text_document(document);
    BRIVANTA_TRY_VOID(check_mixed_shell(document));
    return check_restorable_raster_document(*document.mixed_document);
}

core::Result<WireTextDocument> mixed_text_pin_document(const annotation::AnnotationEditor& editor, std::uint32_t width,
                                                       std::uint32_t height) {
    BRIVANTA_TRY(auto vector, snapshot_document_for_pin(editor, width, height, std::nullopt));
    WireTextDocument document;
    document.version = 2;
    document.width = width;
    document.height = height;
    document.mixed_document = std::move(vector);
    BRIVANTA_TRY_VOID(check_mixed_shell(document));
    return document;
}

core::Result<annotation::AnnotationDocument> restore_text_pin_document(const WireTextDocument& document,
                                                                      const FontNameResolver& resolve_font) {
    if (document.version == 2) {
        BRIVANTA_TRY_VOID(check_mixed_shell(document));
        return restore_pin_raster_document(*document.mixed_document, resolve_font);
    }
    BRIVANTA_TRY_VOID(check_plain_text_document(document));
    annotation::AnnotationDocument live;
    for (const auto& object : document.objects) {
        BRIVANTA_TRY(auto built, annotation_from_text_object(object, resolve_font));
        annotation::DocumentEntry entry;
        entry.object = std::move(built);
        entry.id = live.entries.size() + 1;
        live.entries.push_back(std::move(entry));
    }
    live.id_clock = live.entries.size();
    return live;
}

}  // namespace brivanta::pin
