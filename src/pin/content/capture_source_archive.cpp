/*
 * Stores a capture's sampling planes inside an ordinary PNG and reads them back. Writing validates
 * the source, packs its JSON description and planes into a ZIP held in memory, cuts that into
 * private PNG chunks and slips them in before the IEND of the encoded frame, then moves a staged
 * file into place. Reading gathers the chunks, checks the ZIP layout, inflates each entry under a
 * limit and rebuilds the source. The reader accepts little beyond what the writer emits, so both
 * halves must change together.
 */
#include "pin/content/capture_source_archive.hpp"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <zlib.h>

#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "image/byte_order.hpp"
#include "image/byte_writer.hpp"
#include "image/png/encoder.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// A complete IEND chunk: zero length, type, CRC. The writer compares and appends all twelve bytes,
// while the reader uses just the type at offset 4.
constexpr std::array<std::uint8_t, 12> kIend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
// Letter case carries meaning in a PNG chunk type: the small l lets decoders skip the chunk, the
// small m marks it private, and the capital C tells editors not to carry it over into a changed
// image.
constexpr std::array<std::uint8_t, 4> kChunkType{'l', 'm', 'S', 'C'};
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint16_t kDosDate = 0x0021;  // 1980-01-01: archives of equal sources are equal
constexpr std::size_t kLocalHeader = 30;
constexpr std::size_t kCentralHeader = 46;
constexpr std::size_t kEndRecord = 22;
// The writer's own directories stay far below this: source.json takes 46 + 11 bytes and each plane
// 46 + 13, so 64 planes come to 3,833.
constexpr std::size_t kMaxDirectoryBytes = 65'536;
// A bound on the whole file: the PNG of at most 32,000,000 pixels and the ZIP stream.
constexpr std::uint64_t kMaxArchiveFileBytes = 1ULL << 30;

core::Error fault(std::string_view zh) { return workspace_fault(zh); }

// Takes the CRC so far, so a checksum can run over separate pieces without joining them; start
// with 0.
std::uint32_t crc_of(std::uint32_t crc, ByteView bytes) {
    return static_cast<std::uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Index 3 gives plane-03.bgra. The reader rebuilds the name and compares it exactly, so the format
// is part of the file layout.
std::string plane_entry_name(std::size_t index) { return fmt::format("plane-{:02}.bgra", index); }

ByteView as_bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

// ---- Writing ----

core::Result<Bytes> deflate_raw(ByteView input) {
    // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
    // which is what a ZIP entry of method 8 holds.
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::unexpected(fault("截图来源压缩初始化失败"));
    // deflateBound gives the worst case for this input, so one call with Z_FINISH has room to end
    // the stream and no loop is needed.
    Bytes out(deflateBound(&stream, static_cast<uLong>(input.size())));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::unexpected(fault("截图来源压缩失败"));
    return out;
}

// The data is a view, so whatever it points into must live until build_zip returns.
struct ZipEntry {
    std::string name;
    ByteView data;
};

// Grows two buffers side by side, one with local headers and packed data, the other with the
// matching directory entries, and joins them at the end. Entries keep the order given, with no gap
// between them, as check_zip_layout demands.
core::Result<Bytes> build_zip(const std::vector<ZipEntry>& entries) {
    Bytes zip;
    Bytes directory;
    for (const auto& entry : entries) {
        BRIVANTA_TRY(const Bytes packed, deflate_raw(entry.data));
        const std::uint32_t crc = crc_of(0, entry.data);
        const auto offset = static_cast<std::uint32_t>(zip.size());
        // These 26 bytes are the same in both headers. With the 4-byte signature they make the 30
        // of kLocalHeader; the directory entry adds 20 more around them to reach the 46 of
        // kCentralHeader.
        const auto write_common = [&](Bytes& out) {
            image::append_le(out, 20, 2);  // version needed
            image::append_le(out, 0, 2);   // flags
            image::append_le(out, 8, 2);   // deflate
            image::append_le(out, 0, 2);   // time
            image::append_le(out, kDosDate, 2);
            image::append_le(out, crc, 4);
            image::append_le(out, static_cast<std::uint32_t>(packed.size()), 4);
            image::append_le(out, static_cast<std::uint32_t>(entry.data.size()), 4);
            image::append_le(out, static_cast<std::uint32_t>(entry.name.size()), 2);
            image::append_le(out, 0, 2);  // extra
        };
        image::append_le(zip, kLocalSignature, 4);
        write_common(zip);
        zip.insert(zip.end(), entry.name.begin(), entry.name.end());
        zip.insert(zip.end(), packed.begin(), packed.end());
        image::append_le(directory, kCentralSignature, 4);
        image::append_le(directory, 20, 2);  // version made by
        write_common(directory);
        image::append_le(directory, 0, 2);  // comment
        image::append_le(directory, 0, 2);  // disk
        image::append_le(directory, 0, 2);  // internal attributes
        image::append_le(directory, 0, 4);  // external attributes
        image::append_le(directory, offset, 4);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        // Checked after each entry, so an oversized source stops early and each later entry's
        // offset is at most this limit. The check after the end record covers what the directory
        // adds.
        if (zip.size() > kMaxArchiveZipBytes)
            return std::unexpected(fault("压缩截图采样资源超过256 MiB上下文预算"));
    }
    const auto directory_offset = static_cast<std::uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    image::append_le(zip, kEndSignature, 4);
    image::append_le(zip, 0, 2);
    image::append_le(zip, 0, 2);
    image::append_le(zip, static_cast<std::uint32_t>(entries.size()), 2);
    image::append_le(zip, static_cast<std::uint32_t>(entries.size()), 2);
    image::append_le(zip, static_cast<std::uint32_t>(directory.size()), 4);
    image::append_le(zip, directory_offset, 4);
    image::append_le(zip, 0, 2);
    if (zip.size() > kMaxArchiveZipBytes) return std::unexpected(fault("压缩截图采样资源超过256 MiB上下文预算"));
    return zip;
}

Bytes lm_chunks(ByteView zip) {
    Bytes out;
    // Each chunk costs 12 bytes besides its data: length, type and CRC at 4 bytes each. The extra
    // 1 allows for a short last chunk.
    out.reserve(zip.size() + (zip.size() / kArchiveChunkBytes + 1) * 12);
    for (std::size_t at = 0; at < zip.size(); at += kArchiveChunkBytes) {
        const ByteView data = zip.subspan(at, std::min(kArchiveChunkBytes, zip.size() - at));
        image::append_be(out, static_cast<std::uint32_t>(data.size()), 4);
        out.insert(out.end(), kChunkType.begin(), kChunkType.end());
        out.insert(out.end(), data.begin(), data.end());
        // The PNG chunk CRC covers the type and the data but not the length.
        image::append_be(out, crc_of(crc_of(0, kChunkType), data), 4);
    }
    return out;
}

// Returns a view into the plane's image, not a copy, so the source has to outlive it. A plane must
// have exactly one frame with pixels of a consistent size.
core::Result<ByteView> plane_bytes(const SamplingPlane& plane) {
    if (plane.image.frame_count() != 1 || !plane.image.frame(0) || !plane.image.frame(0)->has_consistent_size())
        return std::unexpected(fault("截图采样平面没有CPU像素"));
    return ByteView(plane.image.frame(0)->pixels);
}

// The metadata describes the source and the frame is exactly the source's content range.
bool frame_shows_content(const image::BgraImage& frame, const CaptureSourceMetadata& metadata,
                         const PinCaptureSource& source) {
    const SourceRect content{metadata.content[0], metadata.content[1], metadata.content[2], metadata.content[3]};
    return capture_source_matches(metadata, source) && frame.width == content.width &&
           frame.height == content.height && frame.has_consistent_size() &&
           capture_source_matches_visible(source, content, frame.pixels);
}

// ---- Reading ----

struct Entry {
    std::uint32_t crc = 0;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
    // Where the packed bytes start, counted from the start of the ZIP and already past the local
    // header and name.
    std::size_t data_offset = 0;
};

// Walks the PNG chunk by chunk, joins the data of the private ones in file order, and steps over
// the rest by their length. The walk succeeds only by reaching an IEND that ends the file.
core::Result<Bytes> collect_zip_stream(ByteView file) {
    if (file.size() < 8 || !std::equal(kPngSignature.begin(), kPngSignature.end(), file.begin()))
        return std::unexpected(fault("截图来源资源不是PNG"));
    Bytes zip;
    std::size_t chunks = 0;
    std::size_t at = 8;
    while (true) {
        // The position never passes the end of the file, because each chunk's full extent is
        // checked before moving on, so this subtraction cannot wrap.
        if (file.size() - at < 8) return std::unexpected(fault("PNG来源分片被截断"));
        const std::uint64_t length = image::read_be32(file, at);
        const ByteView type = file.subspan(at + 4, 4);
        const std::uint64_t data_at = at + 8;
        // The sum is in 64 bits, so even a length of 4294967295 cannot wrap round and look as if
        // it fits.
        if (data_at + length + 4 > file.size()) return std::unexpected(fault("PNG来源分片被截断"));
        if (std::equal(type.begin(), type.end(), kChunkType.begin())) {
            // Count, chunk size and running total are tested before the copy, which keeps the
            // collected stream within its limits whatever lengths the file declares.
            if (length == 0 || length > kArchiveChunkBytes || chunks >= kMaxArchiveChunks)
                return std::unexpected(fault("截图私有来源分片数量或尺寸超限"));
            if (zip.size() + length > kMaxArchiveZipBytes) return std::unexpected(fault("截图来源归档超过解压预算"));
            const ByteView data = file.subspan(data_at, length);
            if (crc_of(crc_of(0, type), data) != image::read_be32(file, data_at + length))
                return std::unexpected(fault("截图来源私有PNG分片CRC不一致"));
            zip.insert(zip.end(), data.begin(), data.end());
            ++chunks;
        }
        at = data_at + length + 4;
        if (std::equal(type.begin(), type.end(), kIend.begin() + 4)) {
            // IEND must be empty and close the file, so bytes appended after the image make the
            // whole archive fail.
            if (length != 0 || at != file.size()) return std::unexpected(fault("截图来源PNG尾部无效或含额外数据"));
            break;
        }
    }
    if (chunks == 0) return std::unexpected(fault("截图文档缺少不可变来源归档"));
    return zip;
}

// The strict layout of the writer's ZIP: the end record, then each directory entry against its
// local header, contiguous and in order.
core::Result<std::vector<Entry>> check_zip_layout(ByteView zip, const CaptureSourceMetadata& metadata) {
    const std::size_t planes = metadata.planes.size();
    if (zip.size() < kEndRecord) return std::unexpected(fault("截图来源ZIP尾部不完整"));
    const std::size_t end = zip.size() - kEndRecord;
    // The count is one more than the planes, because the description takes the first entry. The
    // two disk numbers and the comment length must be zero, as written.
    if (image::read_le32(zip, end) != kEndSignature || image::read_le16(zip, end + 4) != 0 || image::read_le16(zip, end + 6) != 0 || planes > 64 ||
        image::read_le16(zip, end + 8) != planes + 1 || image::read_le16(zip, end + 10) != planes + 1 || image::read_le16(zip, end + 20) != 0)
        return std::unexpected(fault("截图来源ZIP目录数量、多盘或comment无效"));
    const std::uint64_t directory_size = image::read_le32(zip, end + 12);
    const std::uint64_t directory_offset = image::read_le32(zip, end + 16);
    // The directory has to touch the end record. With one plane it takes 57 + 59 = 116 bytes, so
    // in a ZIP of 1,000 bytes the end record starts at 978 and the directory at 862.
    if (directory_size > kMaxDirectoryBytes || directory_offset + directory_size != end)
        return std::unexpected(fault("截图来源ZIP目录范围无效或超出64KiB"));
    std::vector<Entry> entries;
    std::size_t at = directory_offset;
    // Where the next local header must begin. It moves in step with the directory position, so an
    // entry that overlaps, skips bytes or is out of order fails to match.
    std::uint64_t local = 0;
    for (std::size_t i = 0; i <= planes; ++i) {
        if (at + kCentralHeader > end) return std::unexpected(fault("截图来源ZIP目录项头超出边界"));
        const std::uint32_t flags = image::read_le16(zip, at + 8);
        const std::uint32_t name_length = image::read_le16(zip, at + 28);
        // The mask lets through flag bits 1, 2 and 11, which are the deflate level and UTF-8
        // names. Encryption (bit 0) and sizes stored after the data (bit 3) are refused. The
        // name's extent is tested here too, before the name is read below.
        if (image::read_le32(zip, at) != kCentralSignature || (flags & ~0x0806U) != 0 || image::read_le16(zip, at + 6) > 20 ||
            image::read_le16(zip, at + 10) != 8 || name_length > 64 || image::read_le16(zip, at + 30) != 0 || image::read_le16(zip, at + 32) != 0 ||
            at + kCentralHeader + name_length > end || image::read_le16(zip, at + 34) != 0 || image::read_le32(zip, at + 42) != local)
            return std::unexpected(fault("截图来源ZIP目录项、压缩、加密或local范围无效"));
        const Entry entry{.crc = image::read_le32(zip, at + 16), .packed = image::read_le32(zip, at + 20), .size = image::read_le32(zip, at + 24)};
        // Planes are four bytes per pixel, so a plane 100 wide and 50 high must declare 20,000
        // bytes. Entry 0 is the description, which has an upper bound instead of an exact size.
        const std::uint64_t want = i == 0 ? 0 : std::uint64_t{metadata.planes[i - 1][2]} * metadata.planes[i - 1][3] * 4;
        if (i == 0 ? entry.size > kMaxSourceDescriptionBytes : entry.size != want)
            return std::unexpected(fault("截图来源ZIP声明解压尺寸与有界元数据/平面不符"));
        const std::string name(reinterpret_cast<const char*>(&zip[at + kCentralHeader]), name_length);
        if (name != (i == 0 ? std::string("source.json") : plane_entry_name(i - 1)))
            return std::unexpected(fault("截图来源ZIP目录名或顺序无效"));
        // The fixed local header must end before the directory, so that the fields read from it
        // next lie inside the entry area.
        if (local + kLocalHeader > directory_offset) return std::unexpected(fault("截图来源ZIP local头越过目录"));
        const std::size_t l = static_cast<std::size_t>(local);
        const std::uint64_t local_end = local + kLocalHeader + name_length + entry.packed;
        // The local header has to repeat what the directory said, so the two cannot describe
        // different data. The last test bounds the name and packed bytes, which makes the name
        // comparison below stay in range.
        if (image::read_le32(zip, l) != kLocalSignature || image::read_le16(zip, l + 4) > 20 || image::read_le16(zip, l + 6) != flags ||
            image::read_le16(zip, l + 8) != 8 || image::read_le32(zip, l + 14) != entry.crc || image::read_le32(zip, l + 18) != entry.packed ||
            image::read_le32(zip, l + 22) != entry.size || image::read_le16(zip, l + 26) != name_length || image::read_le16(zip, l + 28) != 0 ||
            local_end > directory_offset)
            return std::unexpected(fault("截图来源ZIP local像素段、尺寸或CRC与目录不一致"));
        if (std::memcmp(&zip[l + kLocalHeader], name.data(), name_length) != 0)
            return std::unexpected(fault("截图来源ZIP local名称不一致"));
        entries.push_back({entry.crc, entry.packed, entry.size, l + kLocalHeader + name_length});
        local = local_end;
        at += kCentralHeader + name_length;
    }
    // Both positions must finish exactly at their limits: a remainder in the first means extra
    // directory bytes, in the second a gap between the last packed data and the directory.
    if (at != end || local != directory_offset) return std::unexpected(fault("截图来源ZIP目录或像素段含额外布局"));
    return entries;
}

// Inflates an entry into at most `limit` bytes; `overflow` names the fault of more.
core::Result<Bytes> inflate_entry(ByteView zip, const Entry& entry, std::size_t limit, std::string_view overflow) {
    // The buffer is allocated at the full limit up front, so the stream cannot write past it
    // however much it expands.
    Bytes out(limit);
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return std::unexpected(fault("截图来源解压初始化失败"));
    stream.next_in = const_cast<Bytef*>(zip.data() + entry.data_offset);
    stream.avail_in = entry.packed;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    const bool consumed_all = stream.avail_in == 0;
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        // A full buffer without the end of the stream means there was more to come, which gets the
        // caller's own message; stopping short of the limit means damaged data.
        if (produced == limit) return std::unexpected(fault(overflow));
        return std::unexpected(fault("截图来源ZIP条目损坏"));
    }
    out.resize(produced);
    // The buffer is cut to the produced length first, since the CRC covers those bytes alone.
    // Packed bytes left over after the stream's end count as a mismatch too.
    if (!consumed_all || crc_of(0, out) != entry.crc) return std::unexpected(fault("截图来源ZIP条目CRC不一致"));
    return out;
}

}  // namespace

// Builds the ZIP and the PNG fully in memory before creating the staging file, so a failed check
// or encoding leaves the disk as it was.
core::Result<void> write_capture_source_archive(const image::BgraImage& compatible_frame,
                                                const CaptureSourceMetadata& metadata,
                                                const PinCaptureSource& source,
                                                const std::filesystem::path& target, core::ReplaceExisting replace) {
    BRIVANTA_TRY_VOID(validate_capture_source(metadata));
    BRIVANTA_TRY_VOID(validate_pin_capture_source(source));
    if (!frame_shows_content(compatible_frame, metadata, source)) return std::unexpected(fault("内部截图恢复帧与采样域不匹配"));
    if (!target.has_parent_path()) return std::unexpected(fault("截图来源资源缺少目录"));

    const std::string description = core::json::write_text(metadata);
    if (description.size() > kMaxSourceDescriptionBytes) return std::unexpected(fault("截图来源描述超过容量"));
    // The entry points into description, which therefore has to stay unchanged until build_zip is
    // done. The description goes first and the planes follow in source order, because the reader
    // finds them by position.
    std::vector<ZipEntry> entries{{"source.json", as_bytes(description)}};
    for (std::size_t k = 0; k < source.planes.size(); ++k) {
        BRIVANTA_TRY(const ByteView pixels, plane_bytes(source.planes[k]));
        entries.push_back({plane_entry_name(k), pixels});
    }
    BRIVANTA_TRY(const Bytes zip, build_zip(entries));

    Bytes png;
    image::VectorWriter writer(png);
    BRIVANTA_TRY_VOID(image::encode_png(compatible_frame, {}, writer, core::CancelToken{}));
    // The 8-byte signature and the 12-byte IEND are the least a PNG can hold, and this also keeps
    // the step back from the end within the buffer.
    if (png.size() < 20) return std::unexpected(fault("内部PNG过短"));
    if (!std::equal(kIend.begin(), kIend.end(), png.end() - 12)) return std::unexpected(fault("内部PNG尾部不是IEND"));

    core::TempFileOptions naming;
    naming.prefix = kArchiveStagingPrefix;
    naming.access = core::FileAccess::OwnerOnly;
    BRIVANTA_TRY(auto staging, core::create_save_temp_file(target, naming));
    // Everything but the closing IEND goes first, then the private chunks, then IEND again. A PNG
    // of 5,000 bytes is thus split after 4,988, and the result is still a well-formed PNG.
    BRIVANTA_TRY_VOID(staging.write_all(ByteView(png).first(png.size() - 12)));
    BRIVANTA_TRY_VOID(staging.write_all(lm_chunks(zip)));
    BRIVANTA_TRY_VOID(staging.write_all(kIend));
    // Synced before the move, so that the final name does not come to stand for data still waiting
    // to be written.
    BRIVANTA_TRY_VOID(staging.sync());
    BRIVANTA_TRY_VOID(core::move_temp_into_place(std::move(staging), target, replace, core::CancelToken{}));
    return {};
}

// The frame comes from the caller; the PNG's own pixels are not decoded here. The layout check has
// to come before any inflating, since it is what yields the entries and bounds their offsets.
core::Result<std::shared_ptr<const PinCaptureSource>> read_capture_source_archive(
    const std::filesystem::path& path, const CaptureSourceMetadata& metadata, const image::BgraImage& compatible_frame) {
    BRIVANTA_TRY_VOID(validate_capture_source(metadata));
    BRIVANTA_TRY(const Bytes file, core::read_file_bounded(path, {.budget_bytes = kMaxArchiveFileBytes,
                                                                  .what = {"读取截图来源资源", "reading the capture source"}}));
    BRIVANTA_TRY(const Bytes zip, collect_zip_stream(file));
    BRIVANTA_TRY(const auto entries, check_zip_layout(zip, metadata));

    // The limit is one byte over the permitted size, so that a longer description runs into it and
    // is reported as too large.
    BRIVANTA_TRY(const Bytes description,
                 inflate_entry(zip, entries[0], kMaxSourceDescriptionBytes + 1, "截图来源描述解压超出容量"));
    const std::string_view text(reinterpret_cast<const char*>(description.data()), description.size());
    auto stored = core::json::read_text<CaptureSourceMetadata>(text, core::json::InputKind::bytes);
    if (!stored) return std::unexpected(fault(stored.error().text()));
    BRIVANTA_TRY_VOID(validate_capture_source(*stored));
    // The archive's own description must equal the one the caller holds, so a file belonging to
    // another capture is refused before its planes are unpacked.
    if (*stored != metadata) return std::unexpected(fault("截图来源归档与文档元数据不一致"));

    std::vector<SamplingPlane> planes;
    std::uint64_t inflated = 0;
    for (std::size_t k = 0; k < metadata.planes.size(); ++k) {
        const auto& rect = metadata.planes[k];
        const std::uint64_t bytes = std::uint64_t{rect[2]} * rect[3] * 4;
        inflated += bytes;
        // The total is checked before each plane is inflated, so memory for a plane beyond the
        // budget is never allocated.
        if (inflated > kMaxCapturePlaneBytes) return std::unexpected(fault("截图CPU来源解压超过256 MiB"));
        // Entry k + 1 holds plane k. The spare byte exposes surplus data: a 20,000-byte plane is
        // inflated with a limit of 20,001, and the exact size is then required below.
        BRIVANTA_TRY(Bytes pixels, inflate_entry(zip, entries[k + 1], static_cast<std::size_t>(bytes) + 1,
                                                 "截图来源平面含多余像素"));
        if (pixels.size() != bytes) return std::unexpected(fault("截图来源平面描述或像素长度不匹配"));
        image::BgraImage frame;
        frame.width = rect[2];
        frame.height = rect[3];
        frame.pixels = std::move(pixels);
        planes.push_back({ui::RenderImage::from_image(std::move(frame)), SourceRect{rect[0], rect[1], rect[2], rect[3]}});
    }
    BRIVANTA_TRY(auto source, build_pin_capture_source(metadata.left, metadata.top, metadata.width, metadata.height,
                                                       metadata.fill, std::move(planes)));
    if (!frame_shows_content(compatible_frame, metadata, *source))
        return std::unexpected(fault("截图来源可见原像素与PNG兼容帧不一致"));
    return source;
}

}  // namespace brivanta::pin
