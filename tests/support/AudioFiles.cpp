// The tests' audio file writer and reader, on JUCE's own formats.
#include "AudioFiles.h"

#include <memory>

namespace ambrel::test
{
// Saves sample buffers to audio files and loads them back with their format details. Both public
// writers go through one helper and differ only in the format object they hand it: one picked here
// by extension, the other fixed to WAV. Reading doesn't consult this choice; it asks JUCE's
// registered basic formats for a reader.
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    // Lower-cased so that a name such as TAKE.AIFF still matches ".aiff" below.
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".aif" || extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();

    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}

namespace
{
    bool write (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits)
    {
        // FileOutputStream appends to an existing file, so old contents would otherwise stay ahead
        // of the new.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));

        if (writer == nullptr)
            return false;

        // Released only after the null check: when no writer is created, the stream is still ours
        // to delete.
        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
} // namespace

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    return write (*formatFor (file), file, buffer, rate, bits);
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::WavAudioFormat wav;
    return write (wav, file, buffer, rate, 32);
}

AudioFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFile result;

    if (reader == nullptr)
        return result;

    result.readable = true;
    // Sized first, because read fills only the channels and samples the buffer already has.
    result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    result.rate = reader->sampleRate;
    result.bits = (int) reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return result;
}
} // namespace ambrel::test
