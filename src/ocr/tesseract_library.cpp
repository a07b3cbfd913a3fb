/*
 * Fills a table of function pointers from the Tesseract shared library at run time and hands out
 * one process-wide pointer to it. The first call of the public function runs the loader, whose
 * outcome, table or error, is kept in a function-local static. Later calls therefore neither open
 * the library again nor retry after a failure. Binding is all or nothing, so a caller never sees a
 * partly filled table.
 */
#include "ocr/tesseract_library.hpp"

#include <string>

#include "platform/dynamic_library.hpp"

namespace brivanta::ocr {

namespace {

// The interface version the build was compiled against.
constexpr const char* kSoname = "libtesseract.so.5";

core::Result<TesseractLibrary> load() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kSoname));
    TesseractLibrary f{};
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPICreate", f.create));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIDelete", f.destroy));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIInit3", f.init));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIEnd", f.end));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIGetAvailableLanguagesAsVector", f.available_languages));
    BRIVANTA_TRY_VOID(library.bind("TessDeleteTextArray", f.delete_text_array));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPISetImage", f.set_image));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIRecognize", f.recognize));
    BRIVANTA_TRY_VOID(library.bind("TessBaseAPIGetIterator", f.get_iterator));
    BRIVANTA_TRY_VOID(library.bind("TessResultIteratorDelete", f.iterator_delete));
    BRIVANTA_TRY_VOID(library.bind("TessResultIteratorGetPageIterator", f.page_iterator));
    BRIVANTA_TRY_VOID(library.bind("TessResultIteratorNext", f.iterator_next));
    BRIVANTA_TRY_VOID(library.bind("TessResultIteratorGetUTF8Text", f.iterator_text));
    BRIVANTA_TRY_VOID(library.bind("TessDeleteText", f.delete_text));
    BRIVANTA_TRY_VOID(library.bind("TessPageIteratorIsAtBeginningOf", f.is_at_beginning_of));
    BRIVANTA_TRY_VOID(library.bind("TessPageIteratorIsAtFinalElement", f.is_at_final_element));
    BRIVANTA_TRY_VOID(library.bind("TessPageIteratorBoundingBox", f.bounding_box));
    // The pointers in `f` outlive the local `library`, so the code they point into has to stay
    // loaded too. This comes last, once every bind has succeeded.
    library.release_forever();
    return f;
}

} // namespace

core::Result<const TesseractLibrary*> tesseract_library() {
    // Initialising a local static is thread-safe: concurrent first callers wait for a single load.
    static const core::Result<TesseractLibrary> loaded = load();
    // Points into the static, so callers share the table and must not free it.
    if (loaded) return &*loaded;
    const auto& reason = loaded.error().message();
    return core::Error::unavailable({"系统 OCR 引擎不可用：" + reason.zh,
                                     "The system OCR engine is unavailable: " + reason.en});
}

} // namespace brivanta::ocr
