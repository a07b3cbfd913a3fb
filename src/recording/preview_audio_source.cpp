/*
 * Ties one file reader to a decoder and, when a mixing grid is in use, to a converter that
 * resamples onto it. Blocks are read on demand through the decoder's callback. A source must be
 * prepared, which resets the decoding state and seeks the reader, before it is sampled from a new
 * start.
 */
#include "recording/preview_audio_source.hpp"

namespace brivanta::recording {

core::Result<std::unique_ptr<PreviewSource>> PreviewSource::open(std::optional<AudioSourceKind> kind, std::unique_ptr<AudioReader> reader) {
    std::unique_ptr<PreviewSource> source(new PreviewSource(kind, std::move(reader)));
    const AudioReaderFormat format = audio_reader_format(*source->reader_);
    // The callback keeps a plain pointer, valid because the source owns the reader for as long as
    // it owns the decoder.
    AudioReader* blocks = source->reader_.get();
    BRIVANTA_TRY(auto decoder, PreviewTrackDecoder::create(format.rate, format.channels, [blocks]() -> core::Result<std::optional<DecodedBlock>> {
        BRIVANTA_TRY(auto chunk, read_audio_floats(*blocks));
        if (!chunk) return std::optional<DecodedBlock>();
        return std::optional(DecodedBlock{std::move(chunk->samples), chunk->time});
    }));
    source->decoder_.emplace(std::move(decoder));
    return source;
}

core::Result<void> PreviewSource::prepare(std::chrono::nanoseconds start, std::optional<std::uint32_t> grid) {
    if (!grid) {
        converter_.reset();
    } else if (!converter_ || converter_->grid_rate() != *grid) {
        // The converter is kept while the grid stays the same and is only reset below.
        BRIVANTA_TRY(auto made, SourceResampler::create(decoder_->native_rate(), *grid, decoder_->channels()));
        converter_.emplace(std::move(made));
    }
    decoder_->reset();
    if (converter_) BRIVANTA_TRY_VOID(converter_->reset(start));
    return seek_audio_reader(*reader_, start);
}

core::Result<std::optional<StereoFrame>> PreviewSource::sample(double seconds, const Superseded& superseded) {
    if (converter_) return converter_->sample(*decoder_, seconds, superseded);
    return decoder_->sample(seconds, superseded);
}

}  // namespace brivanta::recording
