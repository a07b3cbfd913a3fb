// fuzz-links: lumetra_recording_window
// Feeds arbitrary bytes to recording.json, or to the recording.ini it imports (by the first
// byte), and loads the recording window's options as the window does: the capped read, the
// repair over the defaults, both device forms, the legacy import and the set-aside of a damaged
// file all run. Every load must end in a normalised record, which must then save and read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "recording_window/recording_options.hpp"
#include "settings/config_recovery.hpp"
#include "scratch_directory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    using namespace brivanta;
    if (size == 0) return 0;
    const fs::path& dir = fuzz_scratch_directory();
    {
        std::ofstream out(dir / (data[0] % 2 == 0 ? "recording.json" : "recording.ini"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const auto options = recording_window::load_recording_options(dir);
    if (options != recording_window::normalize_recording_options(options)) std::abort();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    if (recording_window::save_recording_options(dir, options) &&
        recording_window::load_recording_options(dir) != options)
        std::abort();
    (void)settings::take_store_recovery_notices();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    return 0;
}
