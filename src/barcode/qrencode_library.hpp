#pragma once
// libqrencode opened at the first QR code made, not at every program start: few runs make one.

#include <qrencode.h>

#include "core/error.hpp"

namespace brivanta::barcode {

// Every libqrencode function the program calls.
#define BRIVANTA_QRENCODE_FUNCTIONS(X)                                                             \
    X(QRcode_List_free)                                                                            \
    X(QRcode_encodeData)                                                                           \
    X(QRcode_encodeDataStructured)                                                                 \
    X(QRcode_encodeInput)                                                                          \
    X(QRcode_encodeString)                                                                         \
    X(QRcode_free)                                                                                 \
    X(QRinput_append)                                                                              \
    X(QRinput_appendECIheader)                                                                     \
    X(QRinput_free)                                                                                \
    X(QRinput_new2)

// The functions, each of its own declared type.
struct QrencodeLibrary {
#define BRIVANTA_QRENCODE_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_QRENCODE_FUNCTIONS(BRIVANTA_QRENCODE_SLOT)
#undef BRIVANTA_QRENCODE_SLOT
};

// Loads libqrencode once per process (later calls give the first call's answer); the error says
// which library or function is missing.
core::Result<void> load_qrencode();

// The functions once load_qrencode() has succeeded. Every input and code is made after that, so
// code holding one may call them.
const QrencodeLibrary& qrencode();

} // namespace brivanta::barcode
