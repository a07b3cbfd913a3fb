// fuzz-links: lumetra_pin
// Feeds arbitrary bytes to the reader of a stored text pin document and then to its restore:
// every input must end in a live canvas or an error, and a plain canvas that was restored must
// write back into a stored document without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pin/text_pin/text_pin_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto stored = core::json::read_document<pin::WireTextDocument>(input, core::json::InputKind::bytes,
                                                                         core::json::read_value<pin::WireTextDocument>);
    if (!stored) return 0;
    const auto live = pin::restore_text_pin_document(*stored, [](std::string_view) { return annotation::FontFamily{0}; });
    if (!live || stored->version == 2) return 0;
    (void)pin::plain_text_pin_document(annotation::document_objects(*live), stored->width, stored->height);
    return 0;
}
