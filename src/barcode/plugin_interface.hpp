#pragma once
// The interface of the code-reading plug-in (programs/lumetra-zxing, `lumetra-zxing.so` beside
// the program): zxing-cpp is a C++ library whose loading and binding cost every start time, so
// the one module that calls it is a shared object of our own, opened at the first code read. The
// interface is plain C: no C++ object or exception crosses it.

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the functions' meaning changes; the program refuses a plug-in of another.
#define LUMETRA_ZXING_PLUGIN_VERSION 1

// One symbol the reader found. `format` is the line formats' code (Code 128 0, Code 39 1,
// EAN-13 2, EAN-8 3, UPC-A 4, UPC-E 5, ITF 6), -1 for another format (a QR code among them).
struct LumetraZxingSymbol {
    int valid;
    int format;
    int unknown_eci; // its payload names an ECI the reader does not know
    int has_eci;
    int corners[8];       // x, y of the top-left, top-right, bottom-right and bottom-left corners
    int part_of_sequence; // a structured-append part, with its index and count
    int sequence_index;
    int sequence_size;
};

// What one read found, owned by the plug-in until lumetra_zxing_free.
struct LumetraZxingResults;

enum LumetraZxingBytes {
    LUMETRA_ZXING_PAYLOAD = 0,
    LUMETRA_ZXING_ECI_PROTOCOL = 1,
    LUMETRA_ZXING_SEQUENCE_ID = 2
};

int lumetra_zxing_plugin_version(void);

// The QR codes in a grey image (`width` × `height`, one byte a pixel); null when the reader failed.
LumetraZxingResults* lumetra_zxing_read_qr(const std::uint8_t* grey, int width, int height);

// At most one symbol of the formats whose bits (1 << code) are set, on one line already black
// (0) and white (255), taken as it is; null when the reader failed.
LumetraZxingResults* lumetra_zxing_read_line(const std::uint8_t* line, int width, int formats);

std::size_t lumetra_zxing_count(const LumetraZxingResults* results);
void lumetra_zxing_symbol(const LumetraZxingResults* results, std::size_t index,
                          LumetraZxingSymbol* symbol);
// Bytes of symbol `index`: its payload, the payload in the ECI protocol, or its sequence id;
// valid until the next call on `results` or its free. Null (size 0) when the reader failed.
const std::uint8_t* lumetra_zxing_bytes(LumetraZxingResults* results, std::size_t index, int which,
                                        std::size_t* size);
// The payload as UTF-8 text, read in `character_set` when given (null: the reader's own choice);
// valid until the next call on `results` or its free. Null when the reader failed.
const char* lumetra_zxing_text(LumetraZxingResults* results, std::size_t index,
                               const char* character_set, std::size_t* size);

void lumetra_zxing_free(LumetraZxingResults* results);

} // extern "C"
