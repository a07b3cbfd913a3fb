// fuzz-links: lumetra_cli
// Feeds arbitrary command lines to the console's argument readers: the input is split at NUL bytes
// into arguments. Each goes through the number and region readers, and the whole line through the
// recognisers of the other programs' options and the capture option parser and its check of the
// combination (a quick action resolves to a fixed code here). Nothing is run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/capture_options.hpp"
#include "cli/cli.hpp"
#include "cli/sibling_options.hpp"
#include "settings/file_launch_command.hpp"

namespace {

using namespace brivanta;

core::Result<std::uint32_t> fixed_quick_action(const std::string&, const core::Environment&) { return 0xA5000010u; }

constexpr cli::HeavyCommands kHeavy{.file_launch = nullptr,
                                    .ocr = nullptr,
                                    .drawing_self_test = nullptr,
                                    .resolve_quick_action = fixed_quick_action,
                                    .convert_gif = nullptr,
                                    .record_self_test = nullptr,
                                    .record_codec_benchmark = nullptr,
                                    .media_playback_smoke = nullptr,
                                    .long_self_test = nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find('\0', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (const auto& arg : args) {
        (void)cli::parse_u32(arg);
        (void)cli::parse_region_arg(arg);
    }
    const std::vector<std::string_view> views(args.begin(), args.end());
    (void)cli::has_help_flag(args);
    (void)settings::names_file_option(args);
    (void)cli::has_ocr_option(views);
    (void)cli::is_qr_self_test(args);
    (void)cli::is_drawing_self_test(args);
    const auto options = cli::parse_capture_options(args, core::Environment{}, &kHeavy);
    if (options) (void)cli::check_capture_options(*options);
    return 0;
}
