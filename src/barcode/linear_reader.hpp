#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The one-dimensional barcode reader: one black-and-white line at a time.
namespace brivanta::barcode {

// The formats the barcode scanner reads, in the order of its format chips; the numbers are the
// formats' codes.
enum class BarcodeFormat : std::uint8_t { Code128 = 0, Code39 = 1, Ean13 = 2, Ean8 = 3, UpcA = 4, UpcE = 5, Itf = 6 };
inline constexpr std::size_t kBarcodeFormatCount = 7;

// "Code 128", "Code 39", "EAN-13", "EAN-8", "UPC-A", "UPC-E", "ITF".
const char* barcode_format_name(BarcodeFormat format);

// One reading of a line: its text, format and the two ends of the symbol along the line, in
// positions of the line given (`first` where the reader's symbol starts, not necessarily < `last`).
struct LineReading {
    std::string text;
    std::optional<BarcodeFormat> format;  // none for a format outside the seven
    double first = 0;
    double last = 0;
    bool on_line = false;  // whether the reader placed both ends on the line it was given
};

class LinearReader {
public:
    // A reader of the formats whose flags are set, indexed by format code.
    explicit LinearReader(std::span<const bool, kBarcodeFormatCount> wanted);

    // The symbol `bits` (1 dark, 0 light, at least one of each) shows, if any.
    std::optional<LineReading> read(std::span<const std::uint8_t> bits) const;

private:
    int formats_ = 0;
};

}  // namespace brivanta::barcode
