#pragma once

#include <tesseract/capi.h>

#include "core/error.hpp"

// Tesseract's C interface, opened the first time the system engine recognises something. Linked,
// Tesseract and Leptonica (with the archive, image and TLS libraries behind them) were loaded and
// initialised by every start of the GUI program, a pin or a capture as much as a recognition.
namespace brivanta::ocr {

// The functions the system engine calls.
struct TesseractLibrary {
    decltype(&::TessBaseAPICreate) create;
    decltype(&::TessBaseAPIDelete) destroy;
    decltype(&::TessBaseAPIInit3) init;
    decltype(&::TessBaseAPIEnd) end;
    decltype(&::TessBaseAPIGetAvailableLanguagesAsVector) available_languages;
    decltype(&::TessDeleteTextArray) delete_text_array;
    decltype(&::TessBaseAPISetImage) set_image;
    decltype(&::TessBaseAPIRecognize) recognize;
    decltype(&::TessBaseAPIGetIterator) get_iterator;
    decltype(&::TessResultIteratorDelete) iterator_delete;
    decltype(&::TessResultIteratorGetPageIterator) page_iterator;
    decltype(&::TessResultIteratorNext) iterator_next;
    decltype(&::TessResultIteratorGetUTF8Text) iterator_text;
    decltype(&::TessDeleteText) delete_text;
    decltype(&::TessPageIteratorIsAtBeginningOf) is_at_beginning_of;
    decltype(&::TessPageIteratorIsAtFinalElement) is_at_final_element;
    decltype(&::TessPageIteratorBoundingBox) bounding_box;
};

// The table, loaded at the first call and kept for the rest of the process; an `unavailable`
// error when the library or one of its functions cannot be loaded, the same at every call.
core::Result<const TesseractLibrary*> tesseract_library();

} // namespace brivanta::ocr
