#pragma once
// The sound endpoints a recording may use: system sound outputs (whose monitor records what they
// play) and microphone inputs. Lists for the recording window's device choices, and the opening
// of a stored choice, which falls back to the default endpoint, saying why, when the chosen one is
// gone. Over PulseAudio an endpoint id is the sink's or source's name and its friendly name the
// server's description.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::recording {

enum class AudioDirection : std::uint8_t { output = 0, input = 1 };

core::BilingualText audio_direction_text(AudioDirection direction);

struct AudioDevice {
    std::string id;    // never empty, never holding a NUL
    std::string name;  // the friendly name, or the id when there is no usable one
    AudioDirection direction = AudioDirection::output;
    bool is_default = false;
    friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

// One direction's usable endpoints, by name and then id, both as raw UTF-8 bytes.
using AudioDeviceList = std::vector<AudioDevice>;

// The stored choice: absent follows the system's default endpoint, an id pins that endpoint.
using EndpointSelection = std::optional<std::string>;

enum class EndpointStep : std::uint8_t { lookup, direction_check, state_check, identity_read };

core::BilingualText endpoint_step_text(EndpointStep step);

// Why one endpoint cannot be used. `value` is the endpoint's direction for `wrong_direction`, its
// state for `inactive` (the server's state number, plus 0x100 when its active port is unplugged)
// and the server's error code for `step_failed`.
struct EndpointError {
    enum class Kind : std::uint8_t { invalid_id, not_found, wrong_direction, inactive, step_failed };
    Kind kind = Kind::not_found;
    EndpointStep step = EndpointStep::lookup;
    std::uint32_t value = 0;
    friend bool operator==(const EndpointError&, const EndpointError&) = default;
};

core::BilingualText endpoint_error_text(const EndpointError& error);

// One endpoint as the server reports it, before any check.
struct EndpointRecord {
    std::string id;
    std::string description;
    AudioDirection direction = AudioDirection::output;
    std::uint32_t state = 0;     // the server's state number
    bool usable_state = true;    // not being removed and its active port not unplugged
    bool port_unplugged = false;
    bool monitor = false;        // an input that is the loopback of an output
    std::string record_from;     // what a capture stream connects to: an output's monitor, an input itself
};

// What the server holds at one moment: every endpoint and the default of each direction (absent
// when there is none).
struct EndpointInventory {
    std::vector<EndpointRecord> endpoints;
    std::optional<std::string> default_output;
    std::optional<std::string> default_input;
};

// The endpoint a selection led to.
struct ResolvedEndpoint {
    AudioDevice device;
    std::string record_from;                    // the name a capture or playback stream connects to
    std::optional<std::string> requested_id;    // only for a pinned choice
    std::optional<EndpointError> fallback;      // why a pinned choice gave way to the default
};

// Blocking: asks the sound server for its endpoints (meant for a worker thread).
core::Result<EndpointInventory> read_endpoint_inventory();

// The listing of one direction from an inventory: usable endpoints only, monitors left out of the
// inputs (they are the outputs' loopback), sorted; an endpoint with an unusable id fails it all.
core::Result<AudioDeviceList> list_endpoints_of(const EndpointInventory& inventory, AudioDirection direction);
core::Result<AudioDeviceList> list_audio_endpoints(AudioDirection direction);

// A selection against an inventory: a pinned endpoint that is missing, unusable or of the other
// direction gives way to the default one; only an unavailable default fails.
core::Result<ResolvedEndpoint> resolve_endpoint(const EndpointInventory& inventory, AudioDirection direction,
                                                const EndpointSelection& selection);
core::Result<ResolvedEndpoint> open_audio_endpoint(AudioDirection direction, const EndpointSelection& selection);

// The name shown for an endpoint: its description as read when it holds more than white space,
// else its id.
std::string endpoint_display_name(const std::string& id, const std::string& description);

}  // namespace brivanta::recording
