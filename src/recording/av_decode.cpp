/*
 * Pulls decoded frames from one stream, asking the decoder first and reading another packet only
 * when it has nothing ready. The cursor carries the end-of-file state from one call to the next.
 */
#include "recording/av_decode.hpp"

namespace brivanta::recording {

core::Result<bool> decode_next_frame(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, AVFrame* frame,
                                     int stream, DecodeCursor& cursor, const core::Error& failed) {
    for (;;) {
        if (cursor.ended) return false;
        const int received = ffmpeg().avcodec_receive_frame(codec, frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) {
            cursor.ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) return failed;
        // After the drain began no more input can come, so a decoder asking for some has reached
        // its end.
        if (cursor.draining) {
            cursor.ended = true;
            return false;
        }
        const int read = ffmpeg().av_read_frame(format, packet);
        if (read == AVERROR_EOF) {
            cursor.draining = true;
            // A null packet tells the decoder to release the frames it still holds back.
            if (ffmpeg().avcodec_send_packet(codec, nullptr) < 0) return failed;
            continue;
        }
        if (read < 0) return failed;
        if (packet->stream_index == stream) {
            const int sent = ffmpeg().avcodec_send_packet(codec, packet);
            ffmpeg().av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return failed;
        } else {
            ffmpeg().av_packet_unref(packet);
        }
    }
}

}  // namespace brivanta::recording
