#pragma once
// The decode loop the file readers share: packets of one stream are sent to its decoder until it
// gives a frame, and the decoder is drained at the end of the file (private to the area).
#include "core/error.hpp"
#include "recording/av_handles.hpp"

namespace brivanta::recording {

struct DecodeCursor {
    bool draining = false;  // the file ended; the decoder gives what it still holds
    bool ended = false;
};

// True with the next frame in `frame`, false at the end of the stream; `failed` is the reader's
// own error for a broken packet or decoder.
core::Result<bool> decode_next_frame(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, AVFrame* frame,
                                     int stream, DecodeCursor& cursor, const core::Error& failed);

}  // namespace brivanta::recording
