#include "InputLength.h"

namespace render
{
juce::int64 framesPresent (juce::AudioFormatReader& reader, SeekRecordingStream& stream)
{
    const auto promised = reader.lengthInSamples;
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    const auto format = reader.getFormatName();

    if (promised <= 0 || bytesPerFrame <= 0 || (format != "WAV file" && format != "AIFF file"))
        return promised;

    // Reading the first frame shows where the samples start.
    int first[2] {};
    int* channels[] = { first, first + 1, nullptr };
    stream.lastSeek = -1;
    reader.read (channels, juce::jmin (2, (int) reader.numChannels), 0, 1, false);

    if (stream.lastSeek < 0)
        return promised;

    const auto bytesPresent = juce::jmax ((juce::int64) 0, stream.getTotalLength() - stream.lastSeek);
    return juce::jmin (promised, bytesPresent / bytesPerFrame);
}
} // namespace render
