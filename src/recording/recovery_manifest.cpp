/*
 * Turns the recovery record of a staging folder into JSON text and back. The reader takes nothing
 * for granted: a field that is missing, of the wrong type or out of range rejects the whole record
 * with the same error. Only the video identity may be absent, since it is unknown until the video
 * has been registered. Both directions share the phase name table, so a change to it affects
 * records already on disk.
 */
#include "recording/recovery_manifest.hpp"

#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"

namespace brivanta::recording {
namespace {

// The position of a name is the numeric value of its StagingPhase: the writer indexes with it and
// the reader casts it back. The order must follow the enum.
constexpr const char* kPhaseNames[] = {"preparing", "recording", "interrupted"};

// Fills `out` only when the number fits its type; a fraction, a string or a missing key gives
// false.
template <class T> bool read_number(const nlohmann::json& object, const char* key, T& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return false;
    if constexpr (std::is_signed_v<T>) {
        // The parser stores non-negative integers as unsigned. One above the largest value of T is
        // refused before the signed read below, where it could wrap to a negative number.
        if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return false;
        const auto value = found->get<std::int64_t>();
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(value);
    } else {
        // A negative number is not stored as unsigned and so fails here.
        if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(found->get<std::uint64_t>());
    }
    return true;
}

core::Error invalid() {
    return core::Error::bad_input({"恢复记录无效", "The recovery record is invalid"});
}

}  // namespace

std::string write_recovery_manifest(const RecoveryManifest& manifest) {
    // A file name may hold bytes that are not valid UTF-8, which the JSON library refuses to write
    // out. Base64 carries them unchanged.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(manifest.destination_name.data());
    nlohmann::json json = {
        {"version", 1},
        {"destination_name", core::encode_base64({bytes, manifest.destination_name.size()})},
        {"phase", kPhaseNames[static_cast<std::size_t>(manifest.phase)]},
        {"created_unix_ms", manifest.created_unix_ms},
    };
    if (const auto& id = manifest.video_identity)
        json["video_identity"] = {{"device", id->device}, {"inode", id->inode}, {"birth_seconds", id->birth_seconds},
                                  {"birth_nanoseconds", id->birth_nanoseconds}};
    return json.dump();
}

core::Result<RecoveryManifest> read_recovery_manifest(std::string_view text) {
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // fails the next test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::unexpected(invalid());
    const auto version = json.find("version");
    const auto name = json.find("destination_name");
    const auto phase = json.find("phase");
    const auto created = json.find("created_unix_ms");
    // The creation time is read as a signed 64-bit number further down, so an unsigned one beyond
    // that range is refused here.
    if (version == json.end() || !version->is_number_unsigned() || version->get<std::uint64_t>() != 1 ||
        name == json.end() || !name->is_string() || phase == json.end() || !phase->is_string() ||
        created == json.end() || !created->is_number_integer() ||
        (created->is_number_unsigned() && created->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()))
        return std::unexpected(invalid());
    RecoveryManifest manifest;
    const auto decoded = core::decode_base64_lenient(name->get_ref<const std::string&>());
    if (!decoded) return std::unexpected(invalid());
    manifest.destination_name.assign(decoded->begin(), decoded->end());
    const std::string& n = manifest.destination_name;
    // The name is later joined to the parent of the staging folder. A slash would point into
    // another folder, "." and ".." name no file, and a zero byte would cut the path short in
    // system calls.
    if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos || n.find('\0') != std::string::npos)
        return std::unexpected(invalid());
    bool known = false;
    for (std::size_t i = 0; i < std::size(kPhaseNames); ++i)
        if (phase->get_ref<const std::string&>() == kPhaseNames[i]) {
            manifest.phase = static_cast<StagingPhase>(i);
            known = true;
        }
    // An unknown phase is refused rather than replaced by a default.
    if (!known) return std::unexpected(invalid());
    manifest.created_unix_ms = created->get<std::int64_t>();
    // Absence is accepted, but an identity that is present must be complete. Its nanoseconds stay
    // below one second: 999,999,999 passes and 1,000,000,000 does not.
    if (const auto id = json.find("video_identity"); id != json.end()) {
        core::FileIdentity identity;
        if (!id->is_object() || !read_number(*id, "device", identity.device) || !read_number(*id, "inode", identity.inode) ||
            !read_number(*id, "birth_seconds", identity.birth_seconds) ||
            !read_number(*id, "birth_nanoseconds", identity.birth_nanoseconds) || identity.birth_nanoseconds >= 1'000'000'000u)
            return std::unexpected(invalid());
        manifest.video_identity = identity;
    }
    return manifest;
}

}  // namespace brivanta::recording
