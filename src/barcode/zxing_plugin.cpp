#include "barcode/zxing_plugin.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::barcode {

namespace {

// Built beside the programs (programs/lumetra-zxing).
constexpr const char* kPluginName = "lumetra-zxing.so";

core::Result<ZxingPlugin> open_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open_beside_program(kPluginName));
    ZxingPlugin table;
#define BRIVANTA_ZXING_PLUGIN_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_ZXING_PLUGIN_FUNCTIONS(BRIVANTA_ZXING_PLUGIN_BIND)
#undef BRIVANTA_ZXING_PLUGIN_BIND
    if (table.lumetra_zxing_plugin_version() != LUMETRA_ZXING_PLUGIN_VERSION)
        return core::Error::unavailable(
            {"条码识别插件版本不符", "The code-reading plug-in is of another version"});
    // The table outlives every reading.
    library.release_forever();
    return table;
}

// A missing reader must never pass for an image without a code, so its failure names it.
core::Result<ZxingPlugin> bind_table() {
    auto table = open_table();
    if (!table) return std::move(table.error()).with_context({"条码识别组件不可用", "The code reader is unavailable"});
    return table;
}

const core::LoadedTable<ZxingPlugin>& loaded() {
    return core::load_once<ZxingPlugin, bind_table>();
}

} // namespace

core::Result<void> load_zxing_plugin() { return loaded().outcome; }

const ZxingPlugin& zxing_plugin() { return loaded().table; }

} // namespace brivanta::barcode
