/*
 * Takes a snapshot of the sound server's sinks and sources and decides from it which endpoints to
 * list for a direction and which one a stored choice leads to. read_endpoint_inventory fills the
 * snapshot through callbacks that run inside Query's loop on the calling thread, so the shared
 * Query needs no lock. list_endpoints_of and resolve_endpoint work on that data alone and contact
 * no server; list_audio_endpoints and open_audio_endpoint read a fresh inventory first and then
 * call them.
 */
#include "recording/audio_devices.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "recording/pulse_library.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::recording {

core::BilingualText audio_direction_text(AudioDirection direction) {
    return direction == AudioDirection::output ? core::BilingualText{"输出", "output"} : core::BilingualText{"输入", "input"};
}

core::BilingualText endpoint_step_text(EndpointStep step) {
    switch (step) {
    case EndpointStep::lookup: return {"查找", "lookup"};
    case EndpointStep::direction_check: return {"方向检查", "direction check"};
    case EndpointStep::state_check: return {"状态检查", "state check"};
    case EndpointStep::identity_read: return {"标识读取", "identity read"};
    }
    return {"查找", "lookup"};
}

// Only step_failed uses the step and the value: identity_read with value 3 reads "Endpoint
// identity read failed (0x00000003)". The other kinds have fixed texts.
core::BilingualText endpoint_error_text(const EndpointError& error) {
    switch (error.kind) {
    case EndpointError::Kind::invalid_id: return {"设备标识为空或包含空字符", "The endpoint ID is empty or contains a null character"};
    case EndpointError::Kind::not_found: return {"设备已不存在", "The endpoint no longer exists"};
    case EndpointError::Kind::wrong_direction: return {"设备的输入输出方向不匹配", "The endpoint has the wrong audio direction"};
    case EndpointError::Kind::inactive: return {"设备未连接或未启用", "The endpoint is disconnected or disabled"};
    case EndpointError::Kind::step_failed: break;
    }
    const auto step = endpoint_step_text(error.step);
    return {fmt::format("设备{}失败（0x{:08X}）", step.zh, error.value), fmt::format("Endpoint {} failed (0x{:08X})", step.en, error.value)};
}

std::string endpoint_display_name(const std::string& id, const std::string& description) {
    return settings::trim_unicode(description).empty() ? id : description;
}

namespace {

// The templates arrive as parameters, so fmt::runtime is needed and the compiler does not check
// them. The direction fills the first placeholder and the cause the second.
core::Error listing_failure(const char* zh, const char* en, AudioDirection direction, const core::BilingualText& cause) {
    const auto d = audio_direction_text(direction);
    return core::Error::unavailable({fmt::format(fmt::runtime(zh), d.zh, cause.zh), fmt::format(fmt::runtime(en), d.en, cause.en)});
}

// The server's API takes names as C strings, so an embedded NUL would cut the name short and could
// address another endpoint.
bool id_ok(const std::string& id) { return !id.empty() && id.find('\0') == std::string::npos; }

// The checks an endpoint of the inventory must pass to be used in `direction`.
std::optional<EndpointError> inspect(const EndpointRecord& record, AudioDirection direction) {
    // The order decides which problem is reported. An endpoint that is both inactive and without a
    // usable id counts as inactive, which the listing skips instead of failing.
    if (record.direction != direction)
        return EndpointError{EndpointError::Kind::wrong_direction, EndpointStep::direction_check, static_cast<std::uint32_t>(record.direction)};
    // State 2 with an unplugged port gives 0x102, so both causes stay readable in one value.
    if (!record.usable_state || record.port_unplugged)
        return EndpointError{EndpointError::Kind::inactive, EndpointStep::state_check, record.state | (record.port_unplugged ? 0x100u : 0u)};
    if (!id_ok(record.id)) return EndpointError{EndpointError::Kind::step_failed, EndpointStep::identity_read, PA_ERR_INVALID};
    return std::nullopt;
}

AudioDevice describe(const EndpointRecord& record, const std::optional<std::string>& default_id) {
    return {record.id, endpoint_display_name(record.id, record.description), record.direction, default_id && *default_id == record.id};
}

const std::optional<std::string>& default_of(const EndpointInventory& inventory, AudioDirection direction) {
    return direction == AudioDirection::output ? inventory.default_output : inventory.default_input;
}

// The pointer leads into the inventory's vector and is valid only while that vector lives
// unchanged. With duplicate ids the first record wins.
const EndpointRecord* find(const EndpointInventory& inventory, const std::string& id) {
    const auto it = std::ranges::find(inventory.endpoints, id, &EndpointRecord::id);
    return it == inventory.endpoints.end() ? nullptr : &*it;
}

// The default passes the same checks as a pinned endpoint, but nothing stands behind it, so a
// problem becomes an error here. requested_id and fallback stay empty; resolve_endpoint fills them
// for a pinned choice.
core::Result<ResolvedEndpoint> open_default(const EndpointInventory& inventory, AudioDirection direction) {
    const auto unavailable = [direction](const core::BilingualText& cause) {
        return listing_failure("默认音频{}设备不可用：{}", "The default audio {} endpoint is unavailable: {}", direction, cause);
    };
    const auto& id = default_of(inventory, direction);
    // A default name that the endpoint list does not contain ends up as not_found, like an absent
    // default. Monitors are not turned away: a monitor set as default input resolves, although the
    // listing leaves it out.
    const EndpointRecord* record = id ? find(inventory, *id) : nullptr;
    if (record == nullptr) return unavailable(endpoint_error_text({EndpointError::Kind::not_found}));
    if (const auto problem = inspect(*record, direction)) return unavailable(endpoint_error_text(*problem));
    ResolvedEndpoint resolved;
    resolved.device = describe(*record, id);
    resolved.record_from = record->record_from;
    return resolved;
}

}  // namespace

core::Result<AudioDeviceList> list_endpoints_of(const EndpointInventory& inventory, AudioDirection direction) {
    AudioDeviceList list;
    for (const EndpointRecord& record : inventory.endpoints) {
        // With other directions gone, inspect can report only an inactive endpoint or an unusable
        // id below.
        if (record.direction != direction || record.monitor) continue;
        if (const auto problem = inspect(record, direction)) {
            // An endpoint going away while it was listed is simply not there any more.
            if (problem->kind == EndpointError::Kind::inactive) continue;
            return listing_failure("无法读取音频{}设备：{}", "Cannot read an audio {} endpoint: {}", direction, endpoint_error_text(*problem));
        }
        list.push_back(describe(record, default_of(inventory, direction)));
    }
    // The id breaks ties, so two devices with the same description keep their order however the
    // server reported them.
    std::ranges::sort(list, [](const AudioDevice& a, const AudioDevice& b) {
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    return list;
}

core::Result<ResolvedEndpoint> resolve_endpoint(const EndpointInventory& inventory, AudioDirection direction,
                                                const EndpointSelection& selection) {
    if (!selection) return open_default(inventory, direction);
    // Stays empty only when the pinned endpoint passes every check, and that path returns at once.
    // Otherwise it holds the reason that is attached to the default at the end.
    std::optional<EndpointError> fallback;
    if (!id_ok(*selection)) {
        fallback = EndpointError{EndpointError::Kind::invalid_id};
    } else if (const EndpointRecord* record = find(inventory, *selection); record == nullptr) {
        fallback = EndpointError{EndpointError::Kind::not_found};
    } else {
        fallback = inspect(*record, direction);
        if (!fallback) {
            ResolvedEndpoint resolved;
            resolved.device = describe(*record, default_of(inventory, direction));
            resolved.record_from = record->record_from;
            resolved.requested_id = selection;
            return resolved;
        }
    }
    // If the default is unavailable too, its error is returned and the reason against the pinned
    // endpoint is not reported.
    BRIVANTA_TRY(auto resolved, open_default(inventory, direction));
    resolved.requested_id = selection;
    resolved.fallback = fallback;
    return resolved;
}

namespace {

// One blocking conversation with the sound server on the calling thread.
struct Query {
    // Runs as soon as a Query is constructed, so load_pulse has to succeed before that.
    pa_mainloop* loop = pulse().pa_mainloop_new();
    pa_context* context = nullptr;
    // Requests still unanswered: track adds one and the final callback of each request takes one
    // off. The inventory is complete at zero.
    int pending = 0;
    EndpointInventory inventory;
    std::optional<int> failure;

    ~Query() {
        // The context goes before the loop, because it was created on that loop's API.
        if (context != nullptr) {
            pulse().pa_context_disconnect(context);
            pulse().pa_context_unref(context);
        }
        if (loop != nullptr) pulse().pa_mainloop_free(loop);
    }

    // Runs the loop until `done` holds, the connection fails or five seconds pass.
    template <class Done>
    bool run_until(Done done) {
        // Each call gets its own five seconds, so connecting and then listing may take about ten
        // together. The steady clock keeps changes of the system time out of it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && !failure) {
            if (std::chrono::steady_clock::now() > deadline) {
                failure = PA_ERR_TIMEOUT;
                break;
            }
            // A bounded wait per turn, so that the deadline is seen even when the server is silent.
            if (pulse().pa_mainloop_prepare(loop, 50'000) < 0 || pulse().pa_mainloop_poll(loop) < 0 || pulse().pa_mainloop_dispatch(loop) < 0)
                failure = PA_ERR_CONNECTIONTERMINATED;
            else if (!PA_CONTEXT_IS_GOOD(pulse().pa_context_get_state(context)))
                failure = pulse().pa_context_errno(context);
        }
        // A failure that track recorded earlier skips the loop, so the caller gets false without
        // waiting.
        return !failure;
    }

    // Call it straight after sending, while the context's error still belongs to that request.
    // Callbacks run only when the loop turns, so none can lower the count before it is raised
    // here. The unref gives up this side's reference; the request itself goes on.
    void track(pa_operation* operation) {
        if (operation == nullptr) {
            failure = pulse().pa_context_errno(context);
            return;
        }
        ++pending;
        pulse().pa_operation_unref(operation);
    }
};

// Null and empty both become "no default", so later code has a single case to test.
std::optional<std::string> named(const char* name) {
    if (name == nullptr || *name == '\0') return std::nullopt;
    return std::string(name);
}

// A template because sinks and sources have different port types. No active port, or one of
// unknown availability, counts as plugged in; only an explicit "no" counts as unplugged.
template <class Port>
bool port_unplugged(const Port* active) { return active != nullptr && active->available == PA_PORT_AVAILABLE_NO; }

void on_server(pa_context*, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<Query*>(userdata);
    if (info != nullptr) {
        query->inventory.default_output = named(info->default_sink_name);
        query->inventory.default_input = named(info->default_source_name);
    }
    // Also counted off when no info came, or the wait would run into its deadline; the defaults
    // then stay absent.
    --query->pending;
}

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* query = static_cast<Query*>(userdata);
    // Called once per sink with eol 0 and a last time with a nonzero eol, when info must not be
    // read. A list that ends in an error (negative eol) is counted off as well.
    if (eol != 0) {
        --query->pending;
        return;
    }
    // The server's strings last only for the callback, so they are copied. A suspended sink is
    // merely asleep for lack of use, so it is usable like a running or idle one.
    EndpointRecord record{info->name != nullptr ? info->name : "", info->description != nullptr ? info->description : "",
                          AudioDirection::output, static_cast<std::uint32_t>(info->state),
                          PA_SINK_IS_OPENED(info->state) || info->state == PA_SINK_SUSPENDED, port_unplugged(info->active_port),
                          false, info->monitor_source_name != nullptr ? info->monitor_source_name : ""};
    query->inventory.endpoints.push_back(std::move(record));
}

void on_source(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* query = static_cast<Query*>(userdata);
    if (eol != 0) {
        --query->pending;
        return;
    }
    // Serves as both id and record_from, because a capture connects to the source itself. A source
    // that belongs to a sink is marked as a monitor.
    std::string name = info->name != nullptr ? info->name : "";
    EndpointRecord record{name, info->description != nullptr ? info->description : "", AudioDirection::input,
                          static_cast<std::uint32_t>(info->state), PA_SOURCE_IS_OPENED(info->state) || info->state == PA_SOURCE_SUSPENDED,
                          port_unplugged(info->active_port), info->monitor_of_sink != PA_INVALID_INDEX, name};
    query->inventory.endpoints.push_back(std::move(record));
}

core::Error server_failure(int code) {
    return core::Error::untranslated(core::ErrorKind::unavailable, fmt::format("PulseAudio: {} (0x{:08X})", pulse().pa_strerror(code), static_cast<std::uint32_t>(code)));
}

}  // namespace

core::Result<EndpointInventory> read_endpoint_inventory() {
    BRIVANTA_TRY_VOID(load_pulse());
    Query query;
    if (query.loop == nullptr) return server_failure(PA_ERR_INTERNAL);
    query.context = pulse().pa_context_new(pulse().pa_mainloop_get_api(query.loop), "Lumetra devices");
    if (query.context == nullptr) return server_failure(PA_ERR_INTERNAL);
    // A null server name means the default server. With no autospawn, a missing server leads to an
    // error instead of being launched by a mere listing.
    if (pulse().pa_context_connect(query.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return server_failure(pulse().pa_context_errno(query.context));
    // Connecting only begins above; the context becomes ready, or fails, while the loop turns.
    if (!query.run_until([&] { return pulse().pa_context_get_state(query.context) == PA_CONTEXT_READY; })) return server_failure(*query.failure);
    // All three requests go out together and share one wait. The callbacks get a raw pointer to
    // query, so it must stay in place until they are done.
    query.track(pulse().pa_context_get_server_info(query.context, on_server, &query));
    query.track(pulse().pa_context_get_sink_info_list(query.context, on_sink, &query));
    query.track(pulse().pa_context_get_source_info_list(query.context, on_source, &query));
    if (!query.run_until([&] { return query.pending == 0; })) return server_failure(*query.failure);
    // The explicit move is needed, since a member of a local object would otherwise be copied. The
    // destructor then closes the connection.
    return std::move(query.inventory);
}

core::Result<AudioDeviceList> list_audio_endpoints(AudioDirection direction) {
    auto inventory = read_endpoint_inventory();
    if (!inventory)
        return listing_failure("无法枚举音频{}设备：{}", "Cannot enumerate audio {} endpoints: {}", direction, inventory.error().message());
    return list_endpoints_of(*inventory, direction);
}

// Without an inventory a pinned choice fails as well, because there is nothing to look it up in.
core::Result<ResolvedEndpoint> open_audio_endpoint(AudioDirection direction, const EndpointSelection& selection) {
    auto inventory = read_endpoint_inventory();
    if (!inventory)
        return listing_failure("默认音频{}设备不可用：{}", "The default audio {} endpoint is unavailable: {}", direction, inventory.error().message());
    return resolve_endpoint(*inventory, direction, selection);
}

}  // namespace brivanta::recording
