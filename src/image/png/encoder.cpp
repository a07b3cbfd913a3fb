#include "image/png/encoder.hpp"

#include "image/codecs/encoder.hpp"

namespace brivanta::image {

namespace {

// Passes writes on until `cancel` fires, then refuses them, which stops the PNG core where it is
// without the core knowing about cancellation.
class CancellingWriter final : public ByteWriter {
public:
    CancellingWriter(ByteWriter& out, const core::CancelToken& cancel) : out_(out), cancel_(cancel) {}

    Result<void> write(std::span<const std::uint8_t> bytes) override {
        if (cancel_.is_cancelled()) return encoding_cancelled();
        return out_.write(bytes);
    }
    Result<void> flush() override { return out_.flush(); }

private:
    ByteWriter& out_;
    const core::CancelToken& cancel_;
};

}  // namespace

Result<void> encode_png(const BgraImage& image, const PngOptions& options, ByteWriter& out,
                        const core::CancelToken& cancel) {
    CancellingWriter writer(out, cancel);
    return write_png_stream(image.width, image.height, image.pixels, writer, options.preset);
}

}  // namespace brivanta::image
