// fuzz-links: lumetra_settings
// Feeds arbitrary bytes to the readers of the short texts that settings, quick actions and command
// lines carry: trigger combinations and their inputs, stored hotkeys and key names, quick-action
// recipe codes and the file-launch arguments (split at NUL bytes). The first byte picks the
// reader. Whatever one accepts must write back to a text that reads as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_launch_command.hpp"
#include "settings/hotkey.hpp"
#include "settings/quick_action.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/trigger_binding.hpp"

namespace {

using namespace brivanta::settings;

void require(bool holds) {
    if (!holds) std::abort();
}

void trigger_text(std::string_view text) {
    const auto combination = parse_trigger_text(text);
    if (!combination) return;
    (void)format_trigger_text(*combination);
    require(parse_trigger_text(trigger_stored_text(*combination)) == combination);
}

void trigger_input(std::string_view text) {
    const auto button = parse_trigger_input(text);
    if (!button) return;
    (void)format_trigger_input(*button);
    require(parse_trigger_input(trigger_input_stored_text(*button)) == button);
}

void stored_hotkey(std::string_view text) {
    const auto hotkey = parse_stored_hotkey(text);
    if (!hotkey) return;
    if (*hotkey) (void)format_hotkey_text(**hotkey);
    require(parse_stored_hotkey(stored_hotkey_text(*hotkey)) == hotkey);
}

void hotkey_key(std::string_view text) {
    if (text.empty()) return;
    const auto hotkey = parse_hotkey_key(text.substr(1), static_cast<std::uint8_t>(text[0]));
    if (hotkey) (void)format_hotkey_text(*hotkey);
}

void recipe_code(std::string_view text) {
    const auto recipe = parse_quick_action_code(text);
    if (!recipe || !*recipe) return;
    (void)format_quick_action_summary(**recipe);
    const auto code = encode_quick_action_code(**recipe);
    require(code.has_value());
    const auto decoded = decode_quick_action_code(*code);
    require(decoded && *decoded == *recipe);
}

void file_launch(std::string_view text) {
    std::vector<std::string> arguments;
    for (std::size_t start = 0;;) {
        const auto end = text.find('\0', start);
        arguments.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const auto request = parse_file_launch_command(arguments);
    if (!request || !*request) return;
    const auto again = parse_file_launch_command(render_file_launch_args(**request));
    require(again && *again == *request);
}

constexpr void (*kReaders[])(std::string_view) = {trigger_text, trigger_input, stored_hotkey,
                                                  hotkey_key,   recipe_code,   file_launch};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kReaders[data[0] % std::size(kReaders)]({reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
