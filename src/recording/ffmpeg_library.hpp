/*
 * Turns one list of FFmpeg functions, each paired with its library, into a struct of function
 * pointers that callers use instead of linked functions, as in ffmpeg().av_frame_alloc(). The
 * FFmpeg headers serve at compile time for types, constants and declarations, and sit in extern
 * "C" because they do not declare C linkage themselves. The list is the single source: the struct
 * takes its slots from it, and the code that fills the table expands it again to bind each slot or
 * give it a failing function. load_ffmpeg() and ffmpeg() share one load, the first giving its
 * result and the second its table.
 */
#pragma once
// FFmpeg opened at its first use, not at every program start: its libraries and the ~130 codec
// libraries behind them cost a GUI start tens of milliseconds of loading and relocation, and
// most starts (a pin, a capture) never touch a video. Private to the area, like av_handles.hpp.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "core/error.hpp"

namespace brivanta::recording {

// Every FFmpeg function the area calls, with its library.
#define BRIVANTA_FFMPEG_FUNCTIONS(X)                                                                                   \
    X(avutil, av_buffer_unref)                                                                                         \
    X(avutil, av_channel_layout_copy)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_dict_free)                                                                                            \
    X(avutil, av_dict_get)                                                                                             \
    X(avutil, av_dict_set)                                                                                             \
    X(avutil, av_display_rotation_get)                                                                                 \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_get_buffer)                                                                                     \
    X(avutil, av_frame_make_writable)                                                                                  \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_free)                                                                                                 \
    X(avutil, av_hwdevice_ctx_create)                                                                                  \
    X(avutil, av_log_set_level)                                                                                        \
    X(avutil, av_max_alloc)                                                                                            \
    X(avutil, av_opt_get)                                                                                              \
    X(avutil, av_rescale_q)                                                                                            \
    X(avutil, av_strerror)                                                                                             \
    X(swresample, swr_alloc_set_opts2)                                                                                 \
    X(swresample, swr_convert)                                                                                         \
    X(swresample, swr_free)                                                                                            \
    X(swresample, swr_get_out_samples)                                                                                 \
    X(swresample, swr_init)                                                                                            \
    X(swscale, sws_freeContext)                                                                                        \
    X(swscale, sws_getCachedContext)                                                                                   \
    X(swscale, sws_getContext)                                                                                         \
    X(swscale, sws_scale)                                                                                              \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_rescale_ts)                                                                                   \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_descriptor_get)                                                                                 \
    X(avcodec, avcodec_find_decoder)                                                                                   \
    X(avcodec, avcodec_find_encoder)                                                                                   \
    X(avcodec, avcodec_find_encoder_by_name)                                                                           \
    X(avcodec, avcodec_flush_buffers)                                                                                  \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_copy)                                                                                \
    X(avcodec, avcodec_parameters_from_context)                                                                        \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_receive_packet)                                                                                 \
    X(avcodec, avcodec_send_frame)                                                                                     \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_interleaved_write_frame)                                                                            \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, av_seek_frame)                                                                                         \
    X(avformat, av_stream_get_side_data)                                                                               \
    X(avformat, av_write_trailer)                                                                                      \
    X(avformat, avformat_alloc_output_context2)                                                                        \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_free_context)                                                                                 \
    X(avformat, avformat_new_stream)                                                                                   \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avformat_write_header)                                                                                 \
    X(avformat, avio_closep)                                                                                               \
    X(avformat, avio_open)                                                                                                 \
    X(avformat, avio_open2)

// The functions, each of its own declared type.
struct FfmpegLibrary {
// decltype copies the function's type from the FFmpeg header, so a call through the slot is
// checked like a direct call, and a listed name that the included headers do not declare fails to
// compile. The operand is never evaluated, so naming the function here creates no link-time
// reference to its library. The leading :: looks the name up in the global scope, apart from the
// member of the same name being declared. Slots start as null, so a table is usable only after
// each one has been bound or given its failing function; a FfmpegLibrary built by hand has nothing
// to call.
#define BRIVANTA_FFMPEG_SLOT(library, name) decltype(&::name) name = nullptr;
    // To call another FFmpeg function, add it to the list; its slot, binding and fallback follow
    // from that entry. An entry also makes the function mandatory: if the installed library lacks
    // it, the whole load fails and the other functions fall back too, so a function added late
    // within a major version can disable video where an older minor release is installed. The
    // library column is ignored in this expansion and matters only when the function is looked up.
    // Inline helpers in the FFmpeg headers need no entry, but one that calls an exported function,
    // as av_make_error_string calls av_strerror, still refers to the linked symbol and bypasses
    // this table.
    BRIVANTA_FFMPEG_FUNCTIONS(BRIVANTA_FFMPEG_SLOT)
#undef BRIVANTA_FFMPEG_SLOT
};

// Loads the libraries of the FFmpeg version the program was built against, once per process
// (later calls give the first call's answer); the error says which library or function is missing.
core::Result<void> load_ffmpeg();

// The functions, loading them at the first call. When the libraries could not be loaded, every
// function fails without touching its arguments (null, or AVERROR(ENOSYS)), so no path can crash
// on a missing library; the area's entries call load_ffmpeg() first to say why they cannot run.
const FfmpegLibrary& ffmpeg();

} // namespace brivanta::recording
