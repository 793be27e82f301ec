// The host-behaviour tests' signals, host habits and the check every output must pass.
#include "HostBehaviour.h"

#include <cmath>
#include <sstream>

namespace ambrel::test
{
namespace
{
    // The block points into the audio's own memory, so the plug-in overwrites the samples in place
    // and callers pass a copy of their input. A length of 0 is sent on as an empty block.
    void processOneBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int start, int length, bool hostBypassed)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);

        if (hostBypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);
    }

    /** The plug-in's own parameters, without the bypass the format adds. */
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> own;

        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                own.add (parameter);

        return own;
    }

    // A value of exactly 0.5 counts as on and goes to 0.
    void flip (juce::AudioProcessorParameter& parameter)
    {
        parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 1.0f : 0.0f);
    }
} // namespace

juce::AudioBuffer<float> makeTestSignal (double rate, double seconds)
{
    const auto total = (int) std::lround (seconds * rate);
    const auto at = [total] (double fraction)
    { return (int) (fraction * total); };

    juce::AudioBuffer<float> signal (2, total);
    signal.clear();
    // The fixed seed gives the same signal for the same rate and length, so runs through two
    // instances can be compared sample by sample.
    juce::Random random (2024);

    // Samples outside this range keep the zeros from clear(). At 48000 Hz and 0.5 s the total is
    // 24000, so sound runs from sample 2400 to 19199.
    for (int i = at (0.1); i < at (0.8); ++i)
    {
        const auto t = (double) i / rate;
        float left = 0.0f, right = 0.0f;

        if (i < at (0.35)) // loud noise, 20 ms on and off
        {
            // The periods count from the start of the signal: 0.05 s falls in period 2 and is on,
            // 0.07 s in period 3 and is off. The off periods are exact zeros, so OutputCheck also
            // tests for silence between bursts.
            const auto on = ((int) (t / 0.02)) % 2 == 0;
            left = on ? 0.7f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
            right = on ? 0.4f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
        }
        else if (i < at (0.6)) // a loud low tone left, a quiet high one right
        {
            left = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 150.0 * t);
            right = 0.01f * (float) std::sin (juce::MathConstants<double>::twoPi * 5000.0 * t);
        }
        else // near silence, where a decaying filter would turn subnormal
        {
            left = 1.0e-6f * (random.nextFloat() * 2.0f - 1.0f);
            right = 1.0e-7f * (random.nextFloat() * 2.0f - 1.0f);
        }

        signal.setSample (0, i, left);
        signal.setSample (1, i, right);
    }

    return signal;
}

// Full-length noise with peaks up to 0.9 and no silence at the end, so a plug-in that has just
// played it is left in a loud state.
juce::AudioBuffer<float> makeLoudNoise (double rate, double seconds)
{
    juce::AudioBuffer<float> noise (2, (int) std::lround (seconds * rate));
    juce::Random random (99);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, 0.9f * (random.nextFloat() * 2.0f - 1.0f));

    return noise;
}

juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, const std::vector<int>& sizes)
{
    juce::AudioBuffer<float> output (input);
    size_t next = 0;

    for (int start = 0; start < output.getNumSamples();)
    {
        // The last block is cut to what remains: 600 samples with sizes 512, 0, 0, 300 go out as
        // 512, 0, 0 and 88. The list needs at least one size above 0, or the loop would not
        // advance.
        const auto length = juce::jmin (sizes[next++ % sizes.size()], output.getNumSamples() - start);
        processOneBlock (plugin, output, start, length, false);
        start += length;
    }

    return output;
}

juce::AudioBuffer<float> processWithRandomBypass (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, juce::Random& random)
{
    juce::AudioBuffer<float> output (input);
    auto* formatBypass = plugin.getBypassParameter();
    // findParameter() passes over the format's bypass, so this is the plug-in's own switch even if
    // both have the same name.
    auto* ownBypass = test::findParameter (plugin, "Bypass");
    jassert (formatBypass != nullptr && ownBypass != nullptr);
    bool hostBypassed = false;

    for (int start = 0; start < output.getNumSamples();)
    {
        if (random.nextInt (8) == 0)
        {
            // One flag drives both the parameter and the choice of process call, so the two agree
            // in every block.
            hostBypassed = ! hostBypassed;
            formatBypass->setValueNotifyingHost (hostBypassed ? 1.0f : 0.0f);
        }

        if (random.nextInt (8) == 0)
            flip (*ownBypass);

        // From 1 to 512 samples, so no block is empty or larger than the 512 the tests prepare
        // for.
        const auto length = juce::jmin (1 + random.nextInt (512), output.getNumSamples() - start);
        processOneBlock (plugin, output, start, length, hostBypassed);
        start += length;
    }

    return output;
}

juce::AudioBuffer<float> processWithRandomAutomation (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, juce::Random& random)
{
    juce::AudioBuffer<float> output (input);
    const auto parameters = ownParameters (plugin);

    for (int start = 0; start < output.getNumSamples();)
    {
        if (random.nextInt (4) != 0)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            // A two-step parameter gets exactly 0 or 1; the others get a value from 0 up to, but
            // not including, 1.
            const auto isSwitch = parameter->getNumSteps() == 2;
            parameter->setValueNotifyingHost (isSwitch ? (float) random.nextInt (2) : random.nextFloat());
        }

        const auto length = juce::jmin (1 + random.nextInt (32), output.getNumSamples() - start);
        processOneBlock (plugin, output, start, length, false);
        start += length;
    }

    return output;
}

float largestGain()
{
    // Each OutputCheck asks for the bound as it is constructed; the static loads the plug-in for
    // the first of them only.
    static const auto bound = []
    {
        auto plugin = test::load (test::Format::vst3);
        auto* gain = plugin != nullptr ? test::findParameter (*plugin, "Gain") : nullptr;

        if (gain == nullptr)
            return 0.0f; // every non-silent output then fails, which names the problem

        // The text at the normalised value 1 is read as decibels, ignoring a unit after the
        // number. A top of 20 dB would give a gain of 10 and a bound of about 10.05.
        const auto top = juce::Decibels::decibelsToGain (gain->getText (1.0f, 32).getFloatValue());
        return std::sqrt (1.0f + top * top);
    }();

    return bound;
}

// The counts add up over calls, so a caller can pass one block after another. The input needs at
// least as many channels and samples as the output.
void OutputCheck::add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto x = std::abs (input.getSample (channel, i));
            const auto y = output.getSample (channel, i);
            ++compared;

            // Counted once and left out of the other tests, so that a NaN or infinity does not
            // reach the largest ratio.
            if (! std::isfinite (y))
            {
                ++nonFinite;
                continue;
            }

            subnormal += std::fpclassify (y) == FP_SUBNORMAL ? 1 : 0;

            // Silence has no ratio to divide by, so here the output must be exactly zero, with no
            // margin.
            if (x == 0.0f)
            {
                soundFromSilence += y != 0.0f ? 1 : 0;
                continue;
            }

            // A relative margin for the rounding of the gain and the fade weights.
            overBound += std::abs (y) > x * bound * 1.0001f ? 1 : 0;
            largestRatio = juce::jmax (largestRatio, std::abs (y) / x);
        }
    }
}

bool OutputCheck::passed() const
{
    // Requiring a compared sample makes a run that produced no audio fail instead of passing with
    // all its counts at zero.
    return compared > 0 && nonFinite == 0 && subnormal == 0 && overBound == 0 && soundFromSilence == 0;
}

std::string OutputCheck::describe() const
{
    std::ostringstream text;
    text << "of " << compared << " samples: " << nonFinite << " not finite, " << subnormal << " subnormal, "
         << overBound << " louder than the input times " << bound << " (largest ratio " << largestRatio << "), "
         << soundFromSilence << " not silent where the input is";
    return text.str();
}
} // namespace ambrel::test
