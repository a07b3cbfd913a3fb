#include "platform/crypto_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::platform {

namespace {

// The soname of the interface the build was compiled against (OpenSSL 3).
constexpr const char* kCryptoSoname = "libcrypto.so.3";

CryptoLibrary unloaded_table() {
    CryptoLibrary table;
#define BRIVANTA_CRYPTO_UNLOADED(name) core::set_unloaded<0>(table.name);
    BRIVANTA_CRYPTO_FUNCTIONS(BRIVANTA_CRYPTO_UNLOADED)
#undef BRIVANTA_CRYPTO_UNLOADED
    return table;
}

core::Result<CryptoLibrary> bind_table() {
    BRIVANTA_TRY(auto library, DynamicLibrary::open(kCryptoSoname));
    CryptoLibrary table;
#define BRIVANTA_CRYPTO_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_CRYPTO_FUNCTIONS(BRIVANTA_CRYPTO_BIND)
#undef BRIVANTA_CRYPTO_BIND
    // The table outlives every caller.
    library.release_forever();
    return table;
}

const core::LoadedTable<CryptoLibrary>& loaded() {
    return core::load_once<CryptoLibrary, bind_table, unloaded_table>();
}

} // namespace

core::Result<void> load_crypto() { return loaded().outcome; }

const CryptoLibrary& crypto() { return loaded().table; }

} // namespace brivanta::platform
