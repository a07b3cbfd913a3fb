// fuzz-links: lumetra_tools
// Feeds arbitrary bytes to the readers of the texts the image tools take from the user and the
// file dialog: colour text, split ratios, typed image sides and the dialog program's list of chosen
// files. The first byte picks the reader. A colour that reads must write in hexadecimal to a text
// that reads as the same colour; ratios that read are all positive and within the item limit; a
// side that reads is positive and writes back to a text that reads as the same side.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/file_dialog.hpp"
#include "tools/colour_text.hpp"
#include "tools/image_tool_state.hpp"
#include "tools/split_plan.hpp"

namespace {

using namespace brivanta;

void require(bool holds) {
    if (!holds) std::abort();
}

void colour_text(std::string_view text) {
    const auto colour = tools::parse_color_text(text);
    if (!colour) return;
    for (const auto notation : {tools::ColorNotation::Rgb, tools::ColorNotation::Hsl, tools::ColorNotation::Hsv}) {
        (void)tools::format_color_notation(*colour, notation);
    }
    const auto again = tools::parse_color_text(tools::format_color_notation(*colour, tools::ColorNotation::Hex));
    require(again && *again == *colour);
}

void split_ratios(std::string_view text) {
    const auto ratios = tools::parse_split_ratios(text, 64);
    if (!ratios) return;
    require(!ratios->empty() && ratios->size() <= 64);
    for (const std::uint32_t ratio : *ratios) require(ratio > 0);
}

void typed_side(std::string_view text) {
    const auto side = tools::parse_typed_side(text);
    if (!side) return;
    require(*side > 0);
    const auto again = tools::parse_typed_side(std::to_string(*side));
    require(again && *again == *side);
}

void chosen_files(std::string_view text) {
    const auto files = platform::files_dialog_answer(0, std::string(text));
    if (!files) return;
    for (const auto& path : *files) require(path.is_absolute());
}

constexpr void (*kReaders[])(std::string_view) = {colour_text, split_ratios, chosen_files, typed_side};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kReaders[data[0] % std::size(kReaders)]({reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
