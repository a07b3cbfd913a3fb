#include "recording/pulse_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::recording {

namespace {

// The sonames of the interface the build was compiled against; libpulse-simple sits on libpulse.
constexpr const char* kPulseSoname = "libpulse.so.0";
constexpr const char* kSimpleSoname = "libpulse-simple.so.0";

core::Result<PulseLibrary> bind_table() {
    BRIVANTA_TRY(auto pulse, platform::DynamicLibrary::open(kPulseSoname));
    BRIVANTA_TRY(auto simple, platform::DynamicLibrary::open(kSimpleSoname));
    PulseLibrary table;
#define BRIVANTA_PULSE_BIND(library, name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_PULSE_FUNCTIONS(BRIVANTA_PULSE_BIND)
#undef BRIVANTA_PULSE_BIND
    // The table outlives every stream.
    pulse.release_forever();
    simple.release_forever();
    return table;
}

const core::LoadedTable<PulseLibrary>& loaded() {
    return core::load_once<PulseLibrary, bind_table>();
}

} // namespace

core::Result<void> load_pulse() { return loaded().outcome; }

const PulseLibrary& pulse() { return loaded().table; }

} // namespace brivanta::recording
