#pragma once
// `--record-self-test`: the recording chain end to end on this machine. An encoder round trip of
// a synthetic picture, then two real recordings of a small desktop region (a compact MP4 with the
// system sound, and a GIF), each paused and resumed, stopped, decoded and checked. Its files go
// to "target/qa" below the current folder.
#include <string>

#include "core/error.hpp"

namespace brivanta::cli_heavy {

// The report line (without its line feed), or the first failed check.
core::Result<std::string> run_recording_self_test();

}  // namespace brivanta::cli_heavy
