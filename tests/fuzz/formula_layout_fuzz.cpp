// fuzz-links: lumetra_formula Qt6::Gui
// Feeds arbitrary text through the typesetter's parser into its box layout over the KaTeX fonts:
// every input must end in a checked layout or a message, never in a crash, a hang, a
// non-finite size accepted by the limit check, or a layout past its item limit.
#include <QGuiApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formula/formula_layout.hpp"
#include "formula/layout/latex_parser.hpp"
#include "formula/layout/math_layout.hpp"

// The font system keeps a few allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fonts need the GUI application's font database; no display is at hand.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "formula_layout_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta::formula;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nodes = parse_latex_math(input);
    if (!nodes) return 0;
    CjkMetricsTable none;
    const auto box = layout_math(*nodes, math_fonts(), MathLayoutOptions{1.0, &none});
    if (!box) return 0;
    if (check_math_layout(*box)) {
        if (!std::isfinite(box->width) || !std::isfinite(box->height) || !std::isfinite(box->depth)) std::abort();
        if (box->item_count() > kMathLayoutItemLimit) std::abort();
    }
    return 0;
}
