// fuzz-links: lumetra_pin
// Feeds arbitrary bytes to the reader of a pin's stored documents (the records derived from their
// descriptions, tagged history commands and the buffered rich text inside them): every input must
// end in documents or an error, and documents that were read must write without a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pin/documents.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto documents = brivanta::pin::read_documents(input);
    if (!documents) return 0;
    if (documents->raster) (void)brivanta::core::json::write_text(*documents->raster);
    if (documents->text) (void)brivanta::core::json::write_text(*documents->text);
    if (documents->processing) (void)brivanta::core::json::write_text(*documents->processing);
    return 0;
}
