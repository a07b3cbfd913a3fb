// fuzz-links: lumetra_core
// Feeds arbitrary bytes to the strict JSON reader: every input must end in a value or an error,
// never in a crash, a hang or unbounded recursion (skipped values may nest without limit).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json/reader.hpp"

namespace {

using brivanta::core::json::InputKind;
using brivanta::core::json::ReadResult;
using brivanta::core::json::Reader;

ReadResult<bool> skip_all(Reader& reader) {
    BRIVANTA_TRY_VOID(reader.skip_value());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)brivanta::core::json::read_document<bool>(input, InputKind::bytes, skip_all);
    (void)brivanta::core::json::read_document<bool>(input, InputKind::text, skip_all);
    return 0;
}
