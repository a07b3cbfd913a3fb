// fuzz-links: lumetra_markdown Qt6::Gui
// Feeds arbitrary text through the Markdown parser into the page export, with its text pieces,
// formulas and tables: every input must end in a page within the page limits or a message,
// never in a crash, a hang or a picture whose buffer disagrees with its size.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "markdown/export/page_image.hpp"
#include "markdown/markdown_document.hpp"

// The font system keeps a few allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fonts need the GUI application's font database; no display is at hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "markdown_export_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::markdown;
    // Small inputs keep each run quick; the limits are met by many small pieces as well.
    if (size > 4'096) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto document = parse_markdown_document(input, true);
    if (!document) return 0;
    const auto page = render_markdown_image(*document, 320, 12);
    if (!page) return 0;
    if (!page->has_consistent_size() || page->width == 0 || page->height == 0 || page->width > 8'192 ||
        page->height > 8'192)
        std::abort();
    return 0;
}
