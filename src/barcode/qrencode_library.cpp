#include "barcode/qrencode_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::barcode {

namespace {

// The soname of the interface the build was compiled against.
constexpr const char* kQrencodeSoname = "libqrencode.so.4";

core::Result<QrencodeLibrary> bind_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kQrencodeSoname));
    QrencodeLibrary table;
#define BRIVANTA_QRENCODE_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_QRENCODE_FUNCTIONS(BRIVANTA_QRENCODE_BIND)
#undef BRIVANTA_QRENCODE_BIND
    // The table outlives every code.
    library.release_forever();
    return table;
}

const core::LoadedTable<QrencodeLibrary>& loaded() {
    return core::load_once<QrencodeLibrary, bind_table>();
}

} // namespace

core::Result<void> load_qrencode() { return loaded().outcome; }

const QrencodeLibrary& qrencode() { return loaded().table; }

} // namespace brivanta::barcode
