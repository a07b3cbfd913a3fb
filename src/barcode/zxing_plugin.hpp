#pragma once
// The code-reading plug-in beside the program (plugin_interface.hpp), opened at the first code
// read, not at every start.

#include <memory>

#include "barcode/plugin_interface.hpp"
#include "core/error.hpp"

namespace brivanta::barcode {

// Every function of the plug-in.
#define BRIVANTA_ZXING_PLUGIN_FUNCTIONS(X)                                                         \
    X(lumetra_zxing_plugin_version)                                                                \
    X(lumetra_zxing_read_qr)                                                                       \
    X(lumetra_zxing_read_line)                                                                     \
    X(lumetra_zxing_count)                                                                         \
    X(lumetra_zxing_symbol)                                                                        \
    X(lumetra_zxing_bytes)                                                                         \
    X(lumetra_zxing_text)                                                                          \
    X(lumetra_zxing_free)

// The functions, each of its own declared type.
struct ZxingPlugin {
#define BRIVANTA_ZXING_PLUGIN_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_ZXING_PLUGIN_FUNCTIONS(BRIVANTA_ZXING_PLUGIN_SLOT)
#undef BRIVANTA_ZXING_PLUGIN_SLOT
};

// Loads the plug-in from the running program's own folder, never from a searched path, once per
// process (later calls give the first call's answer); the error says the code reader is
// unavailable and why: what is missing or that the plug-in is of another version.
core::Result<void> load_zxing_plugin();

// The functions once load_zxing_plugin() has succeeded. Results only exist after that, so code
// holding them may call them.
const ZxingPlugin& zxing_plugin();

struct ZxingResultsFree {
    void operator()(LumetraZxingResults* results) const {
        zxing_plugin().lumetra_zxing_free(results);
    }
};
using ZxingResults = std::unique_ptr<LumetraZxingResults, ZxingResultsFree>;

} // namespace brivanta::barcode
