/*
 * Fills one table with the OpenEXR plug-in's functions. Both public functions go through
 * `loaded()`, so the first call does the loading and later ones reuse its outcome.
 */
#include "image/exr/exr_plugin.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// Built beside the programs (programs/lumetra-exr).
constexpr const char* kPluginName = "lumetra-exr.so";

// Every name is bound before the version is asked, because the version function is itself a slot
// of the table. Any failure returns before the table is handed out.
core::Result<ExrPlugin> bind_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open_beside_program(kPluginName));
    ExrPlugin table;
#define BRIVANTA_EXR_PLUGIN_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_EXR_PLUGIN_FUNCTIONS(BRIVANTA_EXR_PLUGIN_BIND)
#undef BRIVANTA_EXR_PLUGIN_BIND
    if (table.lumetra_exr_plugin_version() != LUMETRA_EXR_PLUGIN_VERSION)
        return core::Error::unavailable(
            {"OpenEXR 插件版本不符", "The OpenEXR plug-in is of another version"});
    // The table outlives every file.
    library.release_forever();
    return table;
}

const core::LoadedTable<ExrPlugin>& loaded() { return core::load_once<ExrPlugin, bind_table>(); }

} // namespace

core::Result<void> load_exr_plugin() { return loaded().outcome; }

const ExrPlugin& exr_plugin() { return loaded().table; }

} // namespace brivanta::image
