#pragma once
// The OpenEXR reader plug-in beside the program (plugin_interface.hpp), opened at the first EXR
// read, not at every start.

#include "core/error.hpp"
#include "image/exr/plugin_interface.hpp"

namespace brivanta::image {

// Every function of the plug-in.
#define BRIVANTA_EXR_PLUGIN_FUNCTIONS(X)                                                           \
    X(lumetra_exr_plugin_version)                                                                  \
    X(lumetra_exr_open)                                                                            \
    X(lumetra_exr_read)                                                                            \
    X(lumetra_exr_close)

// The functions, each of its own declared type.
struct ExrPlugin {
#define BRIVANTA_EXR_PLUGIN_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_EXR_PLUGIN_FUNCTIONS(BRIVANTA_EXR_PLUGIN_SLOT)
#undef BRIVANTA_EXR_PLUGIN_SLOT
};

// Loads the plug-in from the running program's own folder, never from a searched path, once per
// process (later calls give the first call's answer); the error says what is missing or that the
// plug-in is of another version.
core::Result<void> load_exr_plugin();

// The functions once load_exr_plugin() has succeeded. A plug-in file only exists after that, so
// code holding one may call them.
const ExrPlugin& exr_plugin();

} // namespace brivanta::image
