// Audio files as the tests write and read them: any of the renderer's formats, by the file's extension.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ambrel::test
{
/** The format a file's extension names: .aif/.aiff, .flac, and WAV for anything else. */
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File&);

/** Writes a buffer in the format formatFor names (32 bits in a WAV file are floats),
    replacing the file. False if it could not be written whole. */
bool writeAudioFile (const juce::File&, const juce::AudioBuffer<float>&, double rate, int bits);

/** A 32-bit float WAV file whatever the name, which keeps every sample's bits. */
bool writeFloatWav (const juce::File&, const juce::AudioBuffer<float>&, double rate);

struct AudioFile
{
    bool readable = false;
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
    bool isFloat = false;
    juce::String formatName;
};

/** Everything in the file, or readable == false (and no samples) if no format reads it. */
AudioFile readAudioFile (const juce::File&);
} // namespace ambrel::test
