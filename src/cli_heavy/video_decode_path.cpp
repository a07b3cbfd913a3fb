/*
 * Describes the decode path as JSON for a report; rotation and display size come from the reader,
 * while the other values are fixed and not measured.
 */
#include "cli_heavy/video_decode_path.hpp"

namespace brivanta::cli_heavy {

nlohmann::ordered_json video_decode_path_report(const recording::VideoReader& reader) {
    return {{"processing", "libavcodec_software_bgra"},
            {"gpu_output_frames", 0},
            {"source_rotation_degrees", reader.rotation()},
            {"orientation", "decoder_bgra_normalized"},
            {"display_size", {reader.width(), reader.height()}},
            {"frame_rate_conversion_disabled", true}};
}

}  // namespace brivanta::cli_heavy
