/*
 * Fills a table of FFmpeg function pointers at run time. bind_table() opens the libraries and
 * looks up each listed function, while unloaded_table() builds the fallback whose functions only
 * report failure. loaded() hands both to core::load_once, and load_ffmpeg() and ffmpeg() read the
 * outcome and the table from that one result, so they agree whichever is called first.
 */
#include "recording/ffmpeg_library.hpp"

#include <cerrno>
#include <string>

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::recording {

namespace {

// Two levels are needed because # takes its argument unexpanded: the outer macro lets a version
// macro turn into its number first. If LIBAVUTIL_VERSION_MAJOR is defined as 7, the soname ends in
// "7"; with one level it would end in the macro's own name.
#define BRIVANTA_STRINGIFY_INNER(x) #x
#define BRIVANTA_STRINGIFY(x) BRIVANTA_STRINGIFY_INNER(x)

// The sonames of the versions the headers describe: a table bound against other majors would
// read structures of another layout.
constexpr const char* kAvutil = "libavutil.so." BRIVANTA_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kSwresample = "libswresample.so." BRIVANTA_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." BRIVANTA_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." BRIVANTA_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." BRIVANTA_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

FfmpegLibrary unloaded_table() {
    FfmpegLibrary table;
// The error code is a template argument, so it is fixed at compile time. The library column goes
// unused because nothing is opened here.
#define BRIVANTA_FFMPEG_UNLOADED(library, name) core::set_unloaded<AVERROR(ENOSYS)>(table.name);
    BRIVANTA_FFMPEG_FUNCTIONS(BRIVANTA_FFMPEG_UNLOADED)
#undef BRIVANTA_FFMPEG_UNLOADED
    return table;
}

struct Libraries {
    platform::DynamicLibrary avutil, swresample, swscale, avcodec, avformat;
};

// Leaves with an error at the first library or function that cannot be found, so a table comes
// back only when each listed slot is bound, never half filled.
core::Result<FfmpegLibrary> bind_table() {
    // In dependency order, each kept mapped for the rest of the process: the table outlives
    // every caller.
    BRIVANTA_TRY(auto avutil, platform::DynamicLibrary::open(kAvutil));
    BRIVANTA_TRY(auto swresample, platform::DynamicLibrary::open(kSwresample));
    BRIVANTA_TRY(auto swscale, platform::DynamicLibrary::open(kSwscale));
    BRIVANTA_TRY(auto avcodec, platform::DynamicLibrary::open(kAvcodec));
    BRIVANTA_TRY(auto avformat, platform::DynamicLibrary::open(kAvformat));
    Libraries libraries{std::move(avutil), std::move(swresample), std::move(swscale), std::move(avcodec),
                        std::move(avformat)};
    FfmpegLibrary table;
// The list's first column selects a member of Libraries, so the two sets of names must agree:
// X(avutil, av_free) becomes libraries.avutil.bind("av_free", table.av_free).
#define BRIVANTA_FFMPEG_BIND(library, name) BRIVANTA_TRY_VOID(libraries.library.bind(#name, table.name));
    BRIVANTA_FFMPEG_FUNCTIONS(BRIVANTA_FFMPEG_BIND)
#undef BRIVANTA_FFMPEG_BIND
    libraries.avutil.release_forever();
    // The release calls follow the last lookup, so an early return for a missing function skips
    // them.
    libraries.swresample.release_forever();
    libraries.swscale.release_forever();
    libraries.avcodec.release_forever();
    libraries.avformat.release_forever();
    return table;
}

const core::LoadedTable<FfmpegLibrary>& loaded() { return core::load_once<FfmpegLibrary, bind_table, unloaded_table>(); }

} // namespace

core::Result<void> load_ffmpeg() { return loaded().outcome; }

const FfmpegLibrary& ffmpeg() { return loaded().table; }

} // namespace brivanta::recording
