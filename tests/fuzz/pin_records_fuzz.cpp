// fuzz-links: lumetra_pin
// Feeds arbitrary bytes to the readers of each pin document record on its own: raster and text
// documents, objects and styles, both histories with their tagged commands, rich text, the
// capture-source, processing and presentation metadata. The first byte picks the record. Each is
// read by the streaming reader (text and byte input) and by the buffered one (a tree first, as
// values gathered inside commands are read); a record that was read must write to a text that
// reads again, and records that restore into live objects go through their checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/description.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/object_restore.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/processing_history.hpp"
#include "pin/raster_document.hpp"
#include "pin/rich_text_conversion.hpp"
#include "pin/text_document.hpp"
#include "pin/text_metadata.hpp"

namespace {

namespace json = brivanta::core::json;
using namespace brivanta;
using namespace brivanta::pin;

void require(bool holds) {
    if (!holds) std::abort();
}

annotation::FontFamily any_font(std::string_view) { return annotation::FontFamily{0}; }

void restore(const WireRasterDocument& document) { (void)check_raster_wire_document(document); }
void restore(const WireTextDocument& document) { (void)expected_plain_text_version(document); }
void restore(const WireObject& object) {
    if (check_wire_object(object)) (void)annotation_from_wire_object(object, any_font);
}
void restore(const WireTextObject& object) {
    if (check_wire_text_object(object) && object.rich) (void)rich_text_from_wire(*object.rich, object.text, any_font);
}
void restore(const auto&) {}

template <class T>
void read_record(std::string_view input) {
    for (const auto kind : {json::InputKind::text, json::InputKind::bytes}) {
        const auto record = json::read_text<T>(input, kind);
        if (!record) continue;
        restore(*record);
        require(json::read_text<T>(json::write_text(*record), json::InputKind::text).has_value());
    }
    const auto tree = json::read_document<json::Tree>(input, json::InputKind::text,
                                                      [](json::Reader& reader) { return reader.read_buffered_value(); });
    if (!tree) return;
    const auto record = json::read_tree_value<T>(*tree);
    if (record) restore(*record);
}

constexpr void (*kRecords[])(std::string_view) = {
    read_record<WireRasterDocument>,    read_record<WireTextDocument>,  read_record<WireObject>,
    read_record<WireStyle>,             read_record<WireTextObject>,    read_record<WireHistory>,
    read_record<WireTextHistory>,       read_record<WireCommand>,       read_record<WireTextCommand>,
    read_record<WireRichText>,          read_record<CaptureSourceMetadata>, read_record<WireProcessingHistory>,
    read_record<TextMetadata>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kRecords[data[0] % std::size(kRecords)]({reinterpret_cast<const char*>(data + 1), size - 1});
    return 0;
}
