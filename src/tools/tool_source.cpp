/*
 * Loads a tool's source in two bounded steps, first decoding under a fixed budget and then
 * checking the decoded buffer against the tool windows' input limits.
 */
#include "tools/tool_source.hpp"

#include "image/decode/entries.hpp"
#include "image/decode/image_collection.hpp"
#include "tools/processing_limits.hpp"

namespace brivanta::tools {
namespace {

// What a decode of a tool's source may produce: 32,000,000 pixels.
constexpr std::uint64_t kSourceDecodeBudget = 128'000'000;

}  // namespace

core::Result<image::DecodedImage> load_tool_source_record(const std::filesystem::path& path) {
    BRIVANTA_TRY_VOID(image::check_local_file_path(path));
    BRIVANTA_TRY(image::DecodedImage decoded, image::read_and_decode_image_file(path, kSourceDecodeBudget, {}));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(decoded.pixels, kToolWindowLimits.input()));
    return decoded;
}

core::Result<image::BgraImage> load_tool_source_image(const std::filesystem::path& path) {
    BRIVANTA_TRY(image::DecodedImage decoded, load_tool_source_record(path));
    // The move is needed because a returned member, unlike a whole local, would otherwise be
    // copied.
    return std::move(decoded.pixels);
}

}  // namespace brivanta::tools
