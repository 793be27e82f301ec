// The shared test signals: the buffer filler and the hosts' programme.
#include "TestSignals.h"

#include <cmath>

namespace ambrel::test
{
juce::AudioBuffer<float> makeBuffer (int channels, int numSamples, const Signal& signal, int firstSample)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, signal (ch, firstSample + i));

    return buffer;
}

juce::AudioBuffer<float> makeProgramme (double rate)
{
    const auto seconds = [rate] (double s)
    { return (int) std::lround (s * rate); };
    juce::AudioBuffer<float> programme (2, seconds (programmeSeconds));
    juce::Random random (20240611);

    const auto tone = [rate] (double frequency, int i)
    { return (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate); };
    const auto gain = [] (float db)
    { return juce::Decibels::decibelsToGain (db); };

    for (int i = 0; i < programme.getNumSamples(); ++i)
    {
        float left = 0.0f, right = 0.0f;

        if (i < seconds (0.75)) // quiet tones: below the threshold
        {
            left = gain (-40.0f) * tone (220.0, i);
            right = gain (-46.0f) * tone (330.0, i);
        }
        else if (i < seconds (1.75)) // loud noise bursts, 100 ms on and off, different in each channel
        {
            const auto on = ((i - seconds (0.75)) / seconds (0.1)) % 2 == 0;
            left = on ? gain (-6.0f) * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
            right = on ? gain (-9.0f) * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
        }
        else if (i < seconds (2.75)) // loud left, quiet right: linking the channels matters
        {
            left = gain (-8.0f) * tone (1000.0, i);
            right = gain (-36.0f) * tone (500.0, i);
        }
        else if (i < seconds (3.25)) // nearly silent: the release
        {
            left = gain (-70.0f) * (random.nextFloat() * 2.0f - 1.0f);
            right = gain (-70.0f) * (random.nextFloat() * 2.0f - 1.0f);
        }
        else // a high and a low tone at once, starting abruptly: the detector's emphasis matters
        {
            left = gain (-14.0f) * (tone (7000.0, i) + tone (100.0, i));
            right = gain (-20.0f) * (tone (5000.0, i) + tone (60.0, i));
        }

        programme.setSample (0, i, left);
        programme.setSample (1, i, right);
    }

    return programme;
}
} // namespace ambrel::test
