// How many frames an input file really holds, whatever its header promises.
#include "InputLength.h"

#if __has_include(<FLAC/stream_decoder.h>)
#include <FLAC/stream_decoder.h>
#define AMBREL_COUNT_FLAC_FRAMES 1
#else
#define AMBREL_COUNT_FLAC_FRAMES 0
#endif

namespace ambrel::render
{
namespace
{
    /** Frames of an uncompressed file: the readers seek to the start of the samples they
        read, so reading the first frame shows where the samples start. */
    juce::int64 uncompressedFramesPresent (juce::AudioFormatReader& reader, SeekRecordingStream& stream)
    {
        const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

        if (bytesPerFrame <= 0)
            return reader.lengthInSamples;

        int first[2] {};
        int* channels[] = { first, first + 1, nullptr };
        stream.lastSeek = -1;
        reader.read (channels, juce::jmin (2, (int) reader.numChannels), 0, 1, false);

        if (stream.lastSeek < 0)
            return reader.lengthInSamples;

        const auto bytesPresent = juce::jmax ((juce::int64) 0, stream.getTotalLength() - stream.lastSeek);
        return juce::jmin (reader.lengthInSamples, bytesPresent / bytesPerFrame);
    }

#if AMBREL_COUNT_FLAC_FRAMES
    /** Frames that decode, counted by decoding the file once: FLAC is compressed, so only
        the decoder can tell where the audio really ends. It is many times faster than the
        render that follows. */
    juce::int64 flacFramesPresent (const juce::File& file, juce::int64 promised)
    {
        struct Count
        {
            juce::int64 frames = 0;
            bool damaged = false;
        } count;

        auto* decoder = FLAC__stream_decoder_new();

        if (decoder == nullptr)
            return promised;

        const auto onAudio = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* data)
        {
            static_cast<Count*> (data)->frames += (juce::int64) frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        };

        const auto onError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
        { static_cast<Count*> (data)->damaged = true; };

        FLAC__stream_decoder_set_md5_checking (decoder, false);

        if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), onAudio, nullptr, onError, &count) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
            FLAC__stream_decoder_process_until_end_of_stream (decoder);

        FLAC__stream_decoder_delete (decoder);
        return juce::jmin (promised, count.frames);
    }
#endif
} // namespace

juce::int64 framesPresent (juce::AudioFormatReader& reader, SeekRecordingStream& stream, const juce::File& file)
{
    const auto format = reader.getFormatName();

    if (reader.lengthInSamples <= 0)
        return reader.lengthInSamples;

    if (format == "WAV file" || format == "AIFF file")
        return uncompressedFramesPresent (reader, stream);

#if AMBREL_COUNT_FLAC_FRAMES
    if (format == "FLAC file")
        return flacFramesPresent (file, reader.lengthInSamples);
#else
    juce::ignoreUnused (file);
#endif

    return reader.lengthInSamples;
}
} // namespace ambrel::render
