/*
 * Saves BGRA pixels as a PNG file: the encoder's output passes through a small buffer into a
 * temporary file, which is synced and then moved over the target. Each step returns early on
 * error, so the move is reached only after a complete, synced write.
 */
#include "image/png/save.hpp"

#include <array>
#include <cstring>

#include "core/file_io/atomic_write.hpp"
#include "image/byte_writer.hpp"
#include "image/codecs/encoder.hpp"
#include "image/png/writer.hpp"

namespace brivanta::image {

namespace {

// Gathers small writes into 8 KiB before they reach the temporary file.
class BufferedTempWriter final : public ByteWriter {
public:
    explicit BufferedTempWriter(core::SaveTempFile& file) : file_(file) {}

    Result<void> write(std::span<const std::uint8_t> bytes) override {
        // Chunks of 4096 data bytes take 4108 with framing, so two exceed 8192 and the second
        // first flushes the one before it.
        if (used_ + bytes.size() > buffer_.size()) {
            BRIVANTA_TRY_VOID(flush());
            // Comes after the flush, so earlier bytes stay ahead of these.
            if (bytes.size() >= buffer_.size()) return file_.write_all(bytes);
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return core::ok();
    }

    Result<void> flush() override {
        if (used_ == 0) return core::ok();
        BRIVANTA_TRY_VOID(file_.write_all(std::span(buffer_).first(used_)));
        // Reached only when the write succeeded; a failed flush keeps its count.
        used_ = 0;
        return core::ok();
    }

private:
    core::SaveTempFile& file_;
    std::array<std::uint8_t, 8192> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace

Result<void> save_png_file(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra,
                           const std::filesystem::path& target) {
    BRIVANTA_TRY_VOID(check_image_layout(width, height, bgra));
    BRIVANTA_TRY(auto temp, core::create_save_temp_file(target));
    BufferedTempWriter writer(temp);
    // Ends by flushing `writer`, which has no flushing destructor, so the sync below covers the
    // last bytes.
    BRIVANTA_TRY_VOID(write_png_stream(width, height, bgra, writer, PngPreset::UltraFast));
    // Flushed to the disk before the move: a crash right after the rename must not leave a
    // target whose blocks never reached the disk.
    BRIVANTA_TRY_VOID(temp.sync());
    BRIVANTA_TRY(bool moved, core::move_temp_into_place(std::move(temp), target, core::ReplaceExisting::Allow, {}));
    if (!moved) return core::Error::internal("未取消的保存报告了取消");
    return core::ok();
}

Result<void> save_owned_image_to_path(BgraImage image, const std::filesystem::path& target) {
    // A local ties the pixels' release to this function's return.
    const BgraImage owned = std::move(image);
    return save_png_file(owned.width, owned.height, owned.pixels, target);
}

}  // namespace brivanta::image
