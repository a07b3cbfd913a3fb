#pragma once
// PulseAudio opened at the first sound a recording or a video preview takes, not at every program
// start: libpulse and the codec libraries behind it (sndfile, FLAC, Vorbis, Opus, MP3) cost a GUI
// start milliseconds of loading, and most starts (a pin, a capture) play and record no sound.

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include "core/error.hpp"

namespace brivanta::recording {

// Every PulseAudio function the recording and video areas call, with its library.
#define BRIVANTA_PULSE_FUNCTIONS(X)                                                                \
    X(pulse, pa_context_connect)                                                                   \
    X(pulse, pa_context_disconnect)                                                                \
    X(pulse, pa_context_errno)                                                                     \
    X(pulse, pa_context_get_server_info)                                                           \
    X(pulse, pa_context_get_sink_info_list)                                                        \
    X(pulse, pa_context_get_source_info_list)                                                      \
    X(pulse, pa_context_get_state)                                                                 \
    X(pulse, pa_context_new)                                                                       \
    X(pulse, pa_context_set_state_callback)                                                        \
    X(pulse, pa_context_unref)                                                                     \
    X(pulse, pa_mainloop_dispatch)                                                                 \
    X(pulse, pa_mainloop_free)                                                                     \
    X(pulse, pa_mainloop_get_api)                                                                  \
    X(pulse, pa_mainloop_new)                                                                      \
    X(pulse, pa_mainloop_poll)                                                                     \
    X(pulse, pa_mainloop_prepare)                                                                  \
    X(pulse, pa_operation_unref)                                                                   \
    X(pulse, pa_stream_connect_record)                                                             \
    X(pulse, pa_stream_disconnect)                                                                 \
    X(pulse, pa_stream_drop)                                                                       \
    X(pulse, pa_stream_get_context)                                                                \
    X(pulse, pa_stream_get_state)                                                                  \
    X(pulse, pa_stream_new)                                                                        \
    X(pulse, pa_stream_peek)                                                                       \
    X(pulse, pa_stream_readable_size)                                                              \
    X(pulse, pa_stream_set_read_callback)                                                          \
    X(pulse, pa_stream_set_state_callback)                                                         \
    X(pulse, pa_stream_unref)                                                                      \
    X(pulse, pa_strerror)                                                                          \
    X(pulse, pa_threaded_mainloop_free)                                                            \
    X(pulse, pa_threaded_mainloop_get_api)                                                         \
    X(pulse, pa_threaded_mainloop_lock)                                                            \
    X(pulse, pa_threaded_mainloop_new)                                                             \
    X(pulse, pa_threaded_mainloop_signal)                                                          \
    X(pulse, pa_threaded_mainloop_start)                                                           \
    X(pulse, pa_threaded_mainloop_stop)                                                            \
    X(pulse, pa_threaded_mainloop_unlock)                                                          \
    X(pulse, pa_threaded_mainloop_wait)                                                            \
    X(pulse, pa_usec_to_bytes)                                                                     \
    X(simple, pa_simple_flush)                                                                     \
    X(simple, pa_simple_free)                                                                      \
    X(simple, pa_simple_get_latency)                                                               \
    X(simple, pa_simple_new)                                                                       \
    X(simple, pa_simple_write)

// The functions, each of its own declared type.
struct PulseLibrary {
#define BRIVANTA_PULSE_SLOT(library, name) decltype(&::name) name = nullptr;
    BRIVANTA_PULSE_FUNCTIONS(BRIVANTA_PULSE_SLOT)
#undef BRIVANTA_PULSE_SLOT
};

// Loads libpulse and libpulse-simple once per process (later calls give the first call's answer);
// the error says which library or function is missing.
core::Result<void> load_pulse();

// The functions once load_pulse() has succeeded. Every conversation with the sound server starts
// by making a main loop or a simple stream, which only exists after that, so code holding one may
// call them.
const PulseLibrary& pulse();

} // namespace brivanta::recording
