// A second process for the save.json tests. It loads the file, writes the ready file its third
// argument names, waits for the go file of its fourth argument, then stores one change:
// "format" stores JPEG through the settings path; "remember" records a recent folder together
// with the template it changed, as a save panel that remembers its rules does.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "save/save_store.hpp"

int main(int argc, char** argv) {
    using namespace brivanta;
    if (argc != 5) return 2;
    const settings::SettingsPlaces places{argv[1], "/home/user/Pictures/Lumetra"};
    const std::string mode = argv[2];
    save::LoadedSaveFile loaded = save::load_save_file(places);
    std::ofstream(argv[3]) << "ready\n";
    for (int waited = 0; !std::filesystem::exists(argv[4]); ++waited) {
        if (waited > 3000) return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (mode == "format") {
        loaded.rules.encoding.format = image::ImageFormat::Jpeg;
        return save::store_save_file(places, loaded) ? 0 : 1;
    }
    if (mode == "remember") {
        save::RememberedRules remembered{loaded.rules, loaded.baseline};
        remembered.rules.filename_template = "peer_{date}";
        return save::record_recent_folder(places, "/home/user/peer", remembered) ? 0 : 1;
    }
    return 2;
}
