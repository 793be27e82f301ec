// Helpers of the renderer tests: temporary folders, test signals written as audio files, and reading them back.
#pragma once

#include "AudioFiles.h"
#include "Renderer.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace ambrel::test::rendertest
{
/** A fresh folder under the system's temp folder, removed with everything in it. */
class TempFolder
{
public:
    // The name is unique across the test processes that CTest runs side by side.
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("ambrel-render-test-" + juce::String (juce::Time::getHighResolutionTicks()) + "-" + juce::String::toHexString (juce::Random().nextInt64())))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const noexcept { return folder; }

    /** Names of every file and folder inside, hidden ones included, sorted. */
    juce::StringArray listing() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    /** Every file's name and bytes, following links, for telling whether anything changed.
        Anything but a regular file is given by its type alone: reading a FIFO would wait
        for a writer. */
    juce::StringArray contents() const
    {
        juce::StringArray result;

        for (const auto& name : listing())
        {
            const auto file = folder.getChildFile (name);
            struct stat info;

            if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
            {
                result.add (name + ": file type " + juce::String::toHexString ((int) (info.st_mode & S_IFMT)));
                continue;
            }

            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            result.add (name + ": " + juce::String (bytes.getSize()) + " bytes, hash " + juce::String (bytes.toBase64Encoding().hashCode64()));
        }

        return result;
    }

private:
    juce::File folder;
};

using test::AudioFile;
using test::formatFor;
using test::makeBuffer;
using test::Signal;

inline Signal sine (float amplitude, double frequency, double rate)
{
    return [=] (int channel, int i)
    { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + channel * 0.5); };
}

/** A signal whose level steps between loud and quiet, so the leveler has work to do. */
inline Signal steppedNoise (double rate)
{
    return [=] (int channel, int i)
    {
        juce::Random random ((juce::int64) i * 2 + channel);
        const auto loud = ((int) (i / (rate * 0.05)) % 2) == 0;
        return (loud ? 0.9f : 0.03f) * (random.nextFloat() * 2.0f - 1.0f);
    };
}

/** Writes a buffer in the format the file's extension names (32 bits = float WAV). */
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits)
{
    ASSERT_TRUE (test::writeAudioFile (file, buffer, rate, bits)) << file.getFullPathName();
}

inline test::AudioFile readAudio (const juce::File& file)
{
    auto result = test::readAudioFile (file);

    if (! result.readable)
        ADD_FAILURE() << "cannot read " << file.getFullPathName();

    return result;
}

/** True when both buffers have the same shape and the very same bits. */
inline ::testing::AssertionResult identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << a.getNumChannels() << "x" << a.getNumSamples()
                                             << " vs " << b.getNumChannels() << "x" << b.getNumSamples();

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << ": "
                                                     << a.getSample (channel, i) << " vs " << b.getSample (channel, i);

    return ::testing::AssertionSuccess();
}

inline render::RenderOptions parse (const juce::StringArray& arguments)
{
    const auto parsed = render::parseOptions (arguments);
    EXPECT_TRUE (parsed.ok()) << parsed.error;
    return parsed.options;
}
} // namespace ambrel::test::rendertest
