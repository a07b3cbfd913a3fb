/*
 * Builds text pins and moves their text between three forms: objects on the annotation layer, a
 * selectable text layer, and the document that is stored. Opening wraps the text object in a
 * document, adapts it to the light or dark look and hands it over with a blank canvas as an
 * ordinary raster pin request. Once the pin has its drawing layer, install_text_pin_layer derives
 * an OCR-style result from the objects, so text selection works without recognising the picture.
 * text_pin_document_of goes the other way and undoes the look before taking the snapshot.
 */
#include "pin_window/pin_text_pin.hpp"

#include <memory>

#include "pin/text_pin/text_pin_document.hpp"
#include "pin/text_pin/text_pin_look.hpp"
#include "pin_window/pin_ocr_blur.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/text_pin_layer.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

core::Result<PinOpenRequest> text_pin_open_request(std::uint32_t width, std::uint32_t height,
                                                   annotation::AnnotationDocument document, bool light) {
    // A canvas that cannot be made returns its error here, before any window is opened.
    BRIVANTA_TRY(auto canvas, pin::blank_text_pin_canvas(width, height, light));
    pin::text_pin_document_for_look(document, light);
    PinOpenRequest request;
    request.image = std::make_shared<const image::BgraImage>(std::move(canvas));
    request.setup.text_canvas = true;
    request.setup.text_light = light;
    request.annotations = std::move(document);
    return request;
}

core::Result<ui::WindowHandle> open_text_pin_at_point(ui::App& app, pin::InitialTextPin initial, std::int32_t x,
                                                      std::int32_t y) {
    annotation::AnnotationDocument document;
    annotation::DocumentEntry entry;
    entry.object = std::move(initial.object);
    // The id and the document's id clock must agree: the clock stands at the highest id given out,
    // here 1 for the single entry.
    entry.id = 1;
    document.entries.push_back(std::move(entry));
    document.id_clock = 1;
    BRIVANTA_TRY(auto request, text_pin_open_request(initial.width, initial.height, std::move(document), theme::theme_is_light(app)));
    request.x = x;
    request.y = y;
    return open_raster_pin_at_point(app, std::move(request));
}

void install_text_pin_layer(PinView& view) {
    if (!view.content().text_canvas()) return;
    const PinAnnotationLayer* drawing = view.annotations().layer();
    if (!drawing) return;
    auto layer = text_pin_text_layer(annotation::document_objects(drawing->editor.document));
    auto& ocr = view.ocr();
    if (!layer) {
        // Without a layout there is nothing to select; the canvas still shows its text.
        reset_pin_recognition(view);
        view.show_status(layer.error().message());
        return;
    }
    auto result = std::make_shared<ocr::OcrResult>();
    // Copied out first, because the layer itself is moved into the installed result below.
    result->text = layer->text;
    PinOcrResult installed;
    installed.result = std::move(result);
    installed.source = PinOcrSource::text_pin;
    // Ties the result to the content as it is now; a later change of the canvas needs a new
    // install.
    installed.signature = pin_ocr_content_signature(view);
    installed.layer = std::make_shared<const ocr::OcrTextLayer>(std::move(*layer));
    // Must be read before install replaces the old result. It is false on the first install, which
    // then leaves the selection state alone.
    const bool kept = ocr.result().installed() && ocr.result().installed()->source == PinOcrSource::text_pin;
    ocr.result().install(std::move(installed));
    ocr.text().set_on(true);
    // A selection of the text before the change means nothing in the text after it.
    if (kept) {
        ocr.text().set_range(std::nullopt);
        ocr.text().set_keyboard(std::nullopt);
        ocr.text().show_tools(false);
    }
    if (auto* window = view.window()) ocr.result().watch_blur(watch_pin_ocr_blur(view, *window));
}

std::optional<core::Result<pin::WireTextDocument>> text_pin_document_of(const PinView& view) {
    if (!view.content().text_canvas()) return std::nullopt;
    const PinAnnotationLayer* drawing = view.annotations().layer();
    if (!drawing) return std::nullopt;
    const auto& canvas = *view.base();
    // The stored colours are the light look's, whatever the pin shows.
    annotation::AnnotationEditor stored = drawing->editor;
    pin::text_pin_document_for_store(stored.document, view.content().text_light());
    return pin::snapshot_text_pin_document(stored, canvas.width, canvas.height);
}

}  // namespace brivanta::pin_window
