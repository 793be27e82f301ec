// Finding how many frames an input file really holds, whatever its header promises.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ambrel::render
{
/** Passes everything on to the stream it owns and remembers where the last seek went:
    the uncompressed readers seek to the start of the samples they read. */
class SeekRecordingStream : public juce::InputStream
{
public:
    explicit SeekRecordingStream (std::unique_ptr<juce::InputStream> source)
        : input (std::move (source))
    {
    }

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return input->isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override { return input->read (destBuffer, maxBytesToRead); }
    juce::int64 getPosition() override { return input->getPosition(); }

    bool setPosition (juce::int64 newPosition) override
    {
        lastSeek = newPosition;
        return input->setPosition (newPosition);
    }

    juce::int64 lastSeek = -1;

private:
    std::unique_ptr<juce::InputStream> input;
};

/** How many sample frames of a WAV, AIFF or FLAC file are really there. A header can
    promise more than the file holds (a recording cut short, a damaged or a hostile file),
    and the readers would make up the rest as silence. Other formats are taken at their
    word. `stream` is the stream the reader reads from, `file` the file it reads. */
juce::int64 framesPresent (juce::AudioFormatReader& reader, SeekRecordingStream& stream, const juce::File& file);
} // namespace ambrel::render
