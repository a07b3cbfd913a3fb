// A fresh process for the settings tests. With "resolve" it resolves the interface language as a
// program entry does, with "pick" it does not; then it picks a text and writes it and the pending
// store notices, one a line, to the file its second argument names.
#include <fstream>
#include <string>

#include "core/environment.hpp"
#include "settings/config_recovery.hpp"
#include "settings/ui_language.hpp"

int main(int argc, char** argv) {
    using namespace brivanta;
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    if (mode == "resolve") {
        settings::resolve_ui_language_at_start(core::Environment::from_process());
    } else if (mode != "pick") {
        return 2;
    }
    const std::string picked(settings::pick_ui_text("中文", "English"));
    std::ofstream out(argv[2]);
    out << picked << '\n';
    for (const auto& notice : settings::take_store_recovery_notices()) out << notice << '\n';
    return 0;
}
