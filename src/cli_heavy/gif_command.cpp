/*
 * Converts a video file to a GIF and describes the run as one JSON object. The arguments are
 * parsed first, then the conversion runs, and its statistics are written as a nested object. A
 * failure in either step returns before the writer exists, so there is no partial report.
 */
#include "cli_heavy/gif_command.hpp"

#include "cli/gif_file_command.hpp"
#include "core/json/writer.hpp"
#include "video/gif_output.hpp"

namespace brivanta::cli_heavy {
namespace {

// Writes a complete object as the value of the key the caller has just written, so it must follow
// a `key` call.
void write_stats(core::json::Writer& out, const video::GifConversionStats& s) {
    out.begin_object();
    out.key("strategy").string(s.strategy);
    out.key("decode_passes").integer(s.decode_passes);
    out.key("width").integer(s.width);
    out.key("height").integer(s.height);
    out.key("sampled_frames").integer(s.sampled_frames);
    // The table's order is the order of the keys in the report; a new stage time needs just one
    // more pair here.
    const std::pair<const char*, double> times[] = {
        {"decoder_open_ms", s.decoder_open_ms}, {"decode_ms", s.decode_ms},       {"seek_ms", s.seek_ms},
        {"histogram_sample_ms", s.histogram_sample_ms}, {"prepare_keys_ms", s.prepare_keys_ms},
        {"cache_write_ms", s.cache_write_ms},   {"palette_ms", s.palette_ms},     {"cache_read_ms", s.cache_read_ms},
        {"index_ms", s.index_ms},               {"difference_ms", s.difference_ms}, {"submit_ms", s.submit_ms},
        {"finish_ms", s.finish_ms},             {"wall_ms", s.wall_ms},
    };
    for (const auto& [name, ms] : times) out.key(name).f64(ms);
    out.key("key_memory_peak_bytes").integer(s.key_memory_peak_bytes);
    out.key("key_spilled_bytes").integer(s.key_spilled_bytes);
    out.end_object();
}

}  // namespace

core::Result<std::string> run_gif_file_command(const std::vector<std::string>& args) {
    BRIVANTA_TRY(const cli::GifFileCommand command, cli::parse_gif_file_command(args));
    BRIVANTA_TRY(const video::GifConversionStats stats,
                 video::convert_video_file_to_gif(command.source, command.output, command.fps));
    core::json::Writer out;
    out.begin_object();
    out.key("backend").string("mf-adaptive-global-palette");
    out.key("source").string(command.source);
    out.key("output").string(command.output);
    out.key("fps").integer(command.fps);
    out.key("stats");
    write_stats(out, stats);
    out.end_object();
    return out.take();
}

}  // namespace brivanta::cli_heavy
