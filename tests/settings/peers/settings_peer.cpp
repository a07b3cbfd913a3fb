// A fresh process for the settings tests: its first picked text resolves the interface language
// from the stored settings. Writes the picked text and the pending notices to <data dir>/peer.txt.
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

int main() {
    const std::string picked(brivanta::settings::pick_ui_text("中文", "English"));
    std::ofstream out(std::string(std::getenv("BRIVANTA_DATA_DIR")) + "/peer.txt");
    out << picked << '\n';
    for (const auto& notice : brivanta::settings::take_store_recovery_notices()) out << notice << '\n';
    return 0;
}
