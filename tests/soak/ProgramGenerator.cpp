// Endless, repeatable programme material for the soak, section by section.
#include "ProgramGenerator.h"

#include <cmath>

namespace ambrel::test::soak
{
ProgramGenerator::ProgramGenerator (double sampleRate, juce::int64 seed)
    : rate (sampleRate)
    , random (seed)
{
    startSection();
}

void ProgramGenerator::fill (juce::AudioBuffer<float>& buffer)
{
    // The per-channel state has room for two channels, so further channels of the buffer are left
    // untouched.
    const auto channels = juce::jmin (2, buffer.getNumChannels());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Sections are counted in samples and may change in mid-block, so the way the programme is
        // cut into blocks does not alter it.
        if (samplesLeft-- <= 0)
            startSection();

        for (int channel = 0; channel < channels; ++channel)
        {
            const auto sample = nextSample (channel);
            largest = juce::jmax (largest, std::abs (sample));
            buffer.setSample (channel, i, sample);
        }
    }
}

void ProgramGenerator::startSection()
{
    kind = (Kind) random.nextInt ((int) Kind::numKinds);
    // From 0.2 to 6.2 seconds: at 48 kHz, 9600 to just under 297600 samples.
    samplesLeft = (int) (rate * (0.2 + 6.0 * random.nextDouble()));

    // Levels from -70 to 0 dBFS; one section in four has channels 30 dB apart, where
    // linking the channels matters.
    const auto decibels = -70.0f + 70.0f * random.nextFloat();
    const auto lopsided = random.nextInt (4) == 0;
    level[0] = juce::Decibels::decibelsToGain (decibels);
    level[1] = juce::Decibels::decibelsToGain (lopsided ? decibels - 30.0f : decibels);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int voice = 0; voice < 3; ++voice)
        {
            // 30 Hz to 15 kHz, spread logarithmically.
            const auto frequency = 30.0 * std::pow (500.0, random.nextDouble());
            const auto step = juce::MathConstants<double>::twoPi * frequency / rate;
            // Each voice starts at its cosine peak with a third of full scale, so the three
            // together reach 1 at most, before the level is applied.
            re[channel][voice] = 1.0f / 3.0f;
            im[channel][voice] = 0.0f;
            stepRe[channel][voice] = (float) std::cos (step);
            stepIm[channel][voice] = (float) std::sin (step);
        }
    }

    burstEnvelope = 0.0f;
    // The factor per sample for a decay time constant of 10 to 210 ms; 10 ms at 48 kHz gives exp
    // (-1 / 480), about 0.9979.
    burstDecay = (float) std::exp (-1.0 / (rate * (0.01 + 0.2 * random.nextDouble())));
    // Zero makes the first sample of a bursts section start a burst at once.
    samplesToNextBurst = 0;
}

float ProgramGenerator::bipolarNoise() noexcept
{
    return random.nextFloat() * 2.0f - 1.0f;
}

float ProgramGenerator::nextSample (int channel) noexcept
{
    switch (kind)
    {
        case Kind::tones:
        {
            auto sum = 0.0f;

            for (int voice = 0; voice < 3; ++voice)
            {
                auto& r = re[channel][voice];
                auto& i = im[channel][voice];
                // One complex multiplication turns the voice by its step. Both results are
                // computed before either is stored, because each needs the old r and i.
                const auto nextRe = r * stepRe[channel][voice] - i * stepIm[channel][voice];
                const auto nextIm = r * stepIm[channel][voice] + i * stepRe[channel][voice];
                r = nextRe;
                i = nextIm;
                sum += r;
            }

            return level[channel] * sum;
        }

        case Kind::noise:
        {
            // Darker than white noise, as most programme is.
            auto& memory = noiseMemory[channel];
            // The weights add up to 1, so memory stays within -1..1; doubling it below can pass
            // full scale, hence the limit.
            memory = 0.7f * memory + 0.3f * bipolarNoise();
            return juce::jlimit (-1.0f, 1.0f, level[channel] * 2.0f * memory);
        }

        case Kind::bursts:
        {
            // Both channels share one envelope, so it advances on channel 0 only; fill() asks for
            // channel 0 first in each sample.
            if (channel == 0)
            {
                if (samplesToNextBurst-- <= 0)
                {
                    burstEnvelope = 1.0f;
                    samplesToNextBurst = (int) (rate * (0.05 + 0.5 * random.nextDouble()));
                }

                burstEnvelope *= burstDecay;
            }

            return level[channel] * burstEnvelope * bipolarNoise();
        }

        case Kind::nearSilence:
            // The factor puts the noise a further 80 dB below the section's level.
            return 1.0e-4f * level[channel] * bipolarNoise();

        case Kind::digitalSilence:
            return 0.0f;

        // Channel 0 peaks at 1 whatever its level; channel 1 keeps only the ratio between the two,
        // which is 1, or about 0.032 in a lopsided section.
        case Kind::fullScale:
        case Kind::numKinds:
            break;
    }

    // Square-ish peaks at full scale, the hardest thing a leveler meets.
    return (bipolarNoise() > 0.0f ? 1.0f : -1.0f) * (channel == 0 ? 1.0f : level[channel] / juce::jmax (level[0], 1.0e-9f));
}
} // namespace ambrel::test::soak
