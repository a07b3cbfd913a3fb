#include "barcode/qr/qr_reader.hpp"

#include <limits>
#include <optional>
#include <string_view>

#include "barcode/zxing_plugin.hpp"
#include "core/json/utf8.hpp"

namespace brivanta::barcode {
namespace {

std::string_view as_chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool has_high_byte(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x80) return true;
    }
    return false;
}

// Whether the bytes follow Shift-JIS's byte grammar (single bytes up to 0x7F and half-width
// katakana 0xA1–0xDF; double bytes led by 0x81–0x9F or 0xE0–0xFC) and hold a byte in
// 0x80–0x9F, which in Latin-1 is a C1 control, never part of a text.
bool is_shift_jis_and_not_latin1(std::span<const std::uint8_t> bytes) {
    bool c1_control = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte >= 0x80 && byte <= 0x9F) c1_control = true;
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        if (!lead || i + 1 == bytes.size()) return false;
        const std::uint8_t trail = bytes[++i];
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
        if (trail >= 0x80 && trail <= 0x9F) c1_control = true;
    }
    return c1_control;
}

// The character set of byte segments that no ECI designator names. The standard's default is
// Latin-1, but many generators write UTF-8 there, and Japanese ones Shift-JIS; each is taken
// only where the bytes rule Latin-1 out: well-formed UTF-8 with a multi-byte character (Latin-1
// text almost never forms one: a letter from 0xC2–0xF4 followed by symbols from 0x80–0xBF), or
// Shift-JIS holding a byte that Latin-1 gives a C1 control. Pure ASCII reads the same in all.
const char* character_set_without_eci(std::span<const std::uint8_t> bytes) {
    if (has_high_byte(bytes) && core::json::is_valid_utf8(as_chars(bytes))) return "UTF-8";
    if (is_shift_jis_and_not_latin1(bytes)) return "Shift_JIS";
    return "ISO-8859-1";
}

// Whether every UTF-8 block of an ECI payload is well-formed. `bytesECI()` gives the payload in
// the ECI protocol: a symbology identifier ("]Q2"), then the bytes, each block led by its
// designator "\nnnnnn" and each backslash of the data doubled.
bool eci_utf8_blocks_are_well_formed(std::span<const std::uint8_t> protocol) {
    constexpr std::string_view kUtf8Designator = "\\000026";
    const std::string_view text = as_chars(protocol);
    std::string block;
    bool in_utf8_block = false;
    const auto block_ok = [&] { return !in_utf8_block || core::json::is_valid_utf8(block); };
    for (std::size_t i = text.starts_with(']') ? 3 : 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            block += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 7 <= text.size()) {
            if (!block_ok()) return false;
            in_utf8_block = text.substr(i, 7) == kUtf8Designator;
            block.clear();
            i += 6;
        } else {
            block += text[i];
        }
    }
    return block_ok();
}

// The payload as UTF-8 text, honouring its segment modes and ECI designators (Kanji segments
// are Shift-JIS, byte segments before any designator Latin-1), or none when zxing-cpp cannot
// give it faithfully: an ECI it does not know, or a UTF-8 block that is not UTF-8, whose text
// zxing-cpp 1.4 silently cuts at the first ill-formed byte. No payload beats a wrong one.
std::optional<std::string> payload_text(LumetraZxingResults* results, std::size_t index,
                                        const LumetraZxingSymbol& symbol) {
    const auto& zxing = zxing_plugin();
    if (symbol.unknown_eci != 0) return std::nullopt;
    const auto bytes = [&](int which) {
        std::size_t size = 0;
        const std::uint8_t* data = zxing.lumetra_zxing_bytes(results, index, which, &size);
        return std::span<const std::uint8_t>(data, data == nullptr ? 0 : size);
    };
    const char* character_set = nullptr;
    if (symbol.has_eci != 0) {
        if (!eci_utf8_blocks_are_well_formed(bytes(LUMETRA_ZXING_ECI_PROTOCOL))) return std::nullopt;
    } else {
        // zxing-cpp's own guess for undesignated bytes reads much Latin-1 as Shift-JIS ("£10",
        // capital accented letters), so the set is chosen here.
        character_set = character_set_without_eci(bytes(LUMETRA_ZXING_PAYLOAD));
    }
    std::size_t size = 0;
    const char* text = zxing.lumetra_zxing_text(results, index, character_set, &size);
    if (text == nullptr) return std::nullopt;
    return std::string(text, size);
}

} // namespace

std::vector<DecodedQrCode> read_qr_grey(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t enlargement,
                                        std::uint32_t x0, std::uint32_t y0) {
    constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    std::vector<DecodedQrCode> codes;
    if (width == 0 || height == 0 || width > kIntMax || height > kIntMax ||
        buffer.size() < static_cast<std::size_t>(width) * height) {
        return codes;
    }
    // Without the reader, or when it fails inside, there is one more code it could not read.
    if (!load_zxing_plugin()) return codes;
    const auto& zxing = zxing_plugin();
    const ZxingResults results(
        zxing.lumetra_zxing_read_qr(buffer.data(), static_cast<int>(width), static_cast<int>(height)));
    if (!results) return codes;
    const auto scale = static_cast<float>(enlargement);
    for (std::size_t index = 0; index < zxing.lumetra_zxing_count(results.get()); ++index) {
        LumetraZxingSymbol symbol{};
        zxing.lumetra_zxing_symbol(results.get(), index, &symbol);
        if (symbol.valid == 0) continue;
        auto text = payload_text(results.get(), index, symbol);
        if (!text) continue;
        DecodedQrCode code;
        code.text = std::move(*text);
        if (symbol.part_of_sequence != 0) {
            std::size_t size = 0;
            const std::uint8_t* id = zxing.lumetra_zxing_bytes(results.get(), index, LUMETRA_ZXING_SEQUENCE_ID, &size);
            code.sequence = DecodedQrCode::SequencePart{
                symbol.sequence_index, symbol.sequence_size,
                id == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(id), size)};
        }
        for (std::size_t i = 0; i < 4; ++i) {
            code.corners[i] = {static_cast<float>(symbol.corners[2 * i]) / scale + static_cast<float>(x0),
                               static_cast<float>(symbol.corners[2 * i + 1]) / scale + static_cast<float>(y0)};
        }
        push_unique_qr_code(codes, std::move(code));
    }
    return codes;
}

} // namespace brivanta::barcode
