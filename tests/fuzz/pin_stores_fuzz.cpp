// fuzz-links: lumetra_pin
// Feeds arbitrary bytes to the pin stores that read files another program, a crash or a restored
// backup may have left: the legacy "workspace.json" a new workspace imports, the "key=value" state
// of a closed pin, the capture-source archive behind a capture pin, one row of the workspace
// database as the load sorts healthy records from damaged ones, and the cells of a group row and
// of the meta row's revision as the load sorts healthy groups and values from damaged ones. The first byte picks the reader,
// the rest is the file. Every read must end in a value or an error, never a crash; a closed-pin
// state that reads must write to a text that reads back to the same state, an archive that reads
// must be the one source it was checked against, and a row admitted as healthy must write back to
// metadata that reads again, a group admitted on its own must make a valid workspace, and a
// revision that reads must write back to the same number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "pin/closed_pins/closed_pin_state.hpp"
#include "pin/content/capture_source_archive.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/legacy_import.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_rows.hpp"
#include "scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brivanta;
using namespace brivanta::pin;

void require(bool holds) {
    if (!holds) std::abort();
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void legacy_workspace(std::string_view bytes) {
    const fs::path& dir = fuzz_scratch_directory();
    write_file(dir / "workspace.json", bytes);
    (void)import_legacy_workspace_json(dir);
    fs::remove(dir / "workspace.json");
}

void closed_pin_state(std::string_view bytes) {
    const auto state = parse_closed_pin_state(bytes);
    if (!state) return;
    (void)check_original_adjustment_lines(bytes, adjustments_of(state->state));
    const auto again = parse_closed_pin_state(format_closed_pin_state(*state));
    require(again && *again == *state);
}

// The archive the seeds were written from: a 6×4 source of one plane with a fill colour, so that a
// mutated file reaches past the layout checks into the description, the planes and the frame.
struct ArchiveSource {
    image::BgraImage frame;
    CaptureSourceMetadata metadata;

    ArchiveSource() {
        frame.width = 6;
        frame.height = 4;
        for (std::uint32_t i = 0; i < frame.width * frame.height; ++i) {
            for (const std::uint32_t v : {i % frame.width * 40, i / frame.width * 60, i * 7, 255U})
                frame.pixels.push_back(static_cast<std::uint8_t>(v));
        }
        std::vector<SamplingPlane> planes{
            {ui::RenderImage::from_image(frame), SourceRect{0, 0, frame.width, frame.height}}};
        const auto source = build_pin_capture_source(-40, 12, frame.width, frame.height,
                                                     image::BgraColour{1, 2, 3, 255}, std::move(planes));
        require(source.has_value());
        const auto described =
            describe_capture_source(**source, SourceRect{0, 0, frame.width, frame.height}, std::nullopt);
        require(described.has_value());
        metadata = *described;
    }
};

void capture_source_archive(std::string_view bytes) {
    static const ArchiveSource archive;
    const fs::path path = fuzz_scratch_directory() / "20250102-030405.original.png";
    write_file(path, bytes);
    const auto read = read_capture_source_archive(path, archive.metadata, archive.frame);
    if (read) require(capture_source_matches(archive.metadata, **read));
    fs::remove(path);
}

// The metadata cell, then (after a NUL byte, when there is one) the documents cell; the managed
// columns are taken from the metadata where it reads, so that the checks past them are reached.
void stored_pin_row(std::string_view bytes) {
    StoredPinRow row;
    const auto split = bytes.find('\0');
    row.metadata_json = std::string(bytes.substr(0, split));
    if (split != std::string_view::npos) row.document_json = std::string(bytes.substr(split + 1));
    if (const auto metadata = read_wire_pin(row.metadata_json)) {
        row.id = metadata->id;
        row.group_id = metadata->group_id;
        row.status = metadata->status;
    }
    const auto record = read_stored_pin_row(row);
    if (!record) return;
    PinRecordChecks checks(default_pin_workspace().groups);
    if (!checks.admit(*record, RecordDocuments::loaded)) return;
    require(read_wire_pin(write_wire_pin(*record)).has_value());
}

// The group id, name and revision cells, separated by NUL bytes.
void stored_group_and_revision(std::string_view bytes) {
    std::string_view cells[3];
    for (auto& cell : cells) {
        const auto split = bytes.find('\0');
        cell = bytes.substr(0, split);
        bytes = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    }
    const WireGroup group{std::string(cells[0]), std::string(cells[1])};
    if (check_pin_group(group)) {
        PinWorkspace workspace = default_pin_workspace();
        if (group.id == "0") {
            workspace.groups[0] = group;
        } else {
            workspace.groups.push_back(group);
        }
        require(validate_pin_workspace(workspace).has_value());
    }
    if (const auto revision = parse_revision(cells[2])) {
        const auto again = parse_revision(std::to_string(*revision));
        require(again && *again == *revision);
    }
}

constexpr void (*kReaders[])(std::string_view) = {legacy_workspace, closed_pin_state, capture_source_archive,
                                                   stored_pin_row, stored_group_and_revision};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kReaders[data[0] % std::size(kReaders)](
        std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
