#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/ocr_commands.hpp"
#include "settings/ui_language.hpp"

// The entry of `lumetra-cli`: one command per process, its JSON line on standard output. Jobs not
// built yet say so plainly and exit with status 2, so scripts never mistake them for a success.
int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (brivanta::cli::has_ocr_option(arguments)) {
        auto line = brivanta::cli::run_ocr_command(arguments);
        if (!line) {
            const auto text = brivanta::ui_language::pick_ui_text_pair(line.error().message());
            std::fprintf(stderr, "%s\n", text.c_str());
            return 1;
        }
        std::printf("%s\n", line->c_str());
        return 0;
    }
    std::fputs("lumetra-cli: 此程序尚未构建完成 / this program is not built yet\n", stderr);
    return 2;
}
