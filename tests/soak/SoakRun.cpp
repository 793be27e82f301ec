// One long offline run of programme through the processor, driven as a host drives a long session.
#include "SoakRun.h"

#include "AllocationCounter.h"
#include "MemoryUsage.h"
#include "PluginProcessor.h"
#include "ProgramGenerator.h"

#include <cmath>
#include <iomanip>

namespace ambrel::test::soak
{
namespace
{
    /** The largest factor between output and input sample: the most output gain, and
        during the bypass cross-fade the dry and the leveled signal added with sine and
        cosine weights, which at most gives sqrt (1 + gain^2). Read from the gain
        parameter's own text at its top, so that it follows the range. */
    float gainBoundOf (juce::AudioProcessorParameter& gain)
    {
        // getFloatValue() takes the leading number of the text and ignores a unit after it. A top
        // of 12 dB, for example, would give a gain of 3.98 and a bound of about 4.11.
        const auto largestGain = juce::Decibels::decibelsToGain (gain.getText (1.0f, 32).getFloatValue());
        return std::sqrt (1.0f + largestGain * largestGain);
    }

    /** The host side of the run: block sizes, automation and bypass, from one seed. */
    class HostSimulation
    {
    public:
        // Keeps references to the settings and to the processor's parameters, so both must outlive
        // it. The seed is transformed so that the host's choices do not replay the draws of the
        // programme generator, which takes the plain seed.
        HostSimulation (TallowAudioProcessor& p, const Settings& s)
            : settings (s)
            , random (s.seed * 7919 + 17)
            , bypass (*p.parameters.getParameter ("bypass"))
        {
            // Bypass is left out because automate() toggles it on a schedule of its own.
            for (auto* parameter : p.getParameters())
                if (parameter != &bypass)
                    automated.add (parameter);
        }

        int nextBlockSize()
        {
            // Now and then an empty block, as hosts send to flush parameters.
            if (random.nextInt (1000) == 0)
                return 0;

            // nextInt() excludes its limit, so the 1 makes the full maximum block size possible
            // and rules out zero here.
            return 1 + random.nextInt (settings.maximumBlockSize);
        }

        /** Automation as a VST3 host delivers it: on the audio thread, before the block. */
        void automate (int blockSize, Figures& figures)
        {
            if (random.nextInt (4) == 0)
            {
                auto* parameter = automated[random.nextInt (automated.size())];
                const auto isSwitch = parameter->getNumSteps() == 2;

                // Switches flip on only one in 50 of their turns, while continuous parameters move
                // on each of theirs.
                if (! isSwitch || random.nextInt (50) == 0)
                {
                    parameter->setValueNotifyingHost (isSwitch ? (parameter->getValue() < 0.5f ? 1.0f : 0.0f) : random.nextFloat());
                    ++figures.automationChanges;
                }
            }

            // The plug-in's own bypass about every three seconds.
            if (random.nextDouble() < blockSize / (3.0 * settings.sampleRate))
            {
                // The chance grows with the block's length, so the average spacing is in time, not
                // in blocks: 480 samples at 48 kHz give 480 / 144000, or 1 in 300 blocks of 10 ms.
                // An empty block has no chance at all.
                bypass.setValueNotifyingHost (bypass.getValue() < 0.5f ? 1.0f : 0.0f);
                ++figures.ownBypassToggles;
            }
        }

        /** Whether the host's own bypass is engaged for the next block: stretches of
            0.1 to 2 seconds, starting about every 20 seconds. */
        bool hostBypassed (int blockSize)
        {
            // Advances the schedule as well as answering, so call it once per block. A stretch
            // ends on a block boundary and may overrun its drawn length by part of a block; empty
            // blocks do not shorten it.
            if (hostBypassSamplesLeft > 0)
            {
                hostBypassSamplesLeft -= blockSize;
                return true;
            }

            // A stretch drawn here begins with the following block, as this call still returns
            // false.
            if (random.nextDouble() < blockSize / (20.0 * settings.sampleRate))
                hostBypassSamplesLeft = (int) (settings.sampleRate * (0.1 + 1.9 * random.nextDouble()));

            return false;
        }

    private:
        const Settings& settings;
        juce::Random random;
        juce::AudioProcessorParameter& bypass;
        juce::Array<juce::AudioProcessorParameter*> automated; // every other parameter
        int hostBypassSamplesLeft = 0;
    };

    // Pairs each output sample with the input sample at the same index, which is only meaningful
    // while the processor adds no delay. Both buffers need the same channels and at least
    // numSamples samples.
    void checkBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples, Figures& figures)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const auto* in = input.getReadPointer (channel);
            const auto* out = output.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = std::abs (in[i]);
                const auto y = std::abs (out[i]);

                if (! std::isfinite (out[i]))
                {
                    // Skipping the rest keeps a NaN or infinity out of the peaks and the ratio.
                    ++figures.nonFiniteSamples;
                    continue;
                }

                if (std::fpclassify (out[i]) == FP_SUBNORMAL)
                    ++figures.subnormalSamples;

                // Leaving here also avoids dividing by zero for the ratio, so the peaks cover only
                // samples whose input is not zero.
                if (x == 0.0f)
                {
                    figures.soundFromSilence += y != 0.0f ? 1 : 0;
                    continue;
                }

                // A relative margin for the rounding of the gain and the fade weights.
                if (y > x * figures.gainBound * 1.0001f)
                    ++figures.samplesOverBound;

                figures.inputPeak = juce::jmax (figures.inputPeak, x);
                figures.outputPeak = juce::jmax (figures.outputPeak, y);
                figures.largestRatio = juce::jmax (figures.largestRatio, y / x);
            }
        }
    }

    void checkMeter (const TallowAudioProcessor& processor, Figures& figures)
    {
        // Relaxed order is enough, since no other data is read on the strength of this value.
        const auto meter = processor.meterReductionDb.load (std::memory_order_relaxed);

        // NaN fails both range comparisons, so it needs the explicit test for finiteness.
        if (! std::isfinite (meter) || meter < -20.0f || meter > 0.0f)
            ++figures.meterOutOfRange;
        else
            figures.deepestMeterDb = juce::jmin (figures.deepestMeterDb, meter);
    }

    bool parametersInRange (TallowAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();

            if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
                return false;
        }

        return true;
    }
} // namespace

Figures run (const Settings& settings)
{
    TallowAudioProcessor processor;
    // prepareToPlay() does not record the rate and block size in the JUCE base class; this call
    // does, so that getSampleRate() and getBlockSize() answer correctly.
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.maximumBlockSize);
    processor.prepareToPlay (settings.sampleRate, settings.maximumBlockSize);

    Figures figures;
    figures.gainBound = gainBoundOf (*processor.parameters.getParameter ("gain"));

    ProgramGenerator programme (settings.sampleRate, settings.seed);
    HostSimulation host (processor, settings);

    // Every buffer the run needs, allocated before it starts.
    juce::AudioBuffer<float> input (2, settings.maximumBlockSize), output (2, settings.maximumBlockSize);
    juce::MidiBuffer midi;

    const auto totalSamples = (juce::int64) std::llround (settings.programmeSeconds * settings.sampleRate);
    const auto autosaveEvery = (juce::int64) (300.0 * settings.sampleRate);
    // A tenth of the run, but no more than 10 seconds: 300 seconds at 48 kHz warm up for 480000
    // samples, 60 seconds for 288000.
    const auto warmUpEnds = juce::jmin (totalSamples / 10, (juce::int64) (10.0 * settings.sampleRate));
    // At least one sample, so that nextProgress moves forward even with a zero interval.
    const auto progressEvery = juce::jmax ((juce::int64) 1, (juce::int64) (settings.progressReportSeconds * settings.sampleRate));
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    // With nextAutosave at zero the first save comes before the first block, so whatever it leaves
    // allocated is already part of the warm-up reading.
    juce::int64 done = 0, nextAutosave = 0, nextProgress = progressEvery;
    bool warmUpMeasured = false;

    while (done < totalSamples)
    {
        // A host saves the project from another thread at times; here between blocks.
        if (done >= nextAutosave)
        {
            // Freed at the end of this scope, before the heap can be read below.
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++figures.saves;
            nextAutosave += autosaveEvery;
        }

        if (! warmUpMeasured && done >= warmUpEnds)
        {
            figures.heapAfterWarmUp = heapBytesInUse();
            figures.residentAfterWarmUp = residentBytes();
            warmUpMeasured = true;
        }

        // The last block is cut short so that the run ends exactly on totalSamples. An empty block
        // leaves done unchanged and the loop simply goes round again.
        const auto numSamples = (int) juce::jmin ((juce::int64) host.nextBlockSize(), totalSamples - done);
        // The final true keeps the existing allocation when the size changes, so varying blocks do
        // not disturb the heap.
        input.setSize (2, numSamples, false, false, true);
        programme.fill (input);
        // The processor works in place on output, and input stays as the reference for
        // checkBlock().
        output.makeCopyOf (input, true);

        {
            // Covers just the automation and the processing; generating, copying and checking stay
            // outside the count.
            test::ScopedAllocationCounter audioThread;
            host.automate (numSamples, figures);

            if (host.hostBypassed (numSamples))
            {
                processor.processBlockBypassed (output, midi);
                ++figures.hostBypassedBlocks;
            }
            else
            {
                processor.processBlock (output, midi);
            }

            figures.allocationsOnAudioThread += audioThread.count();
        }

        checkBlock (input, output, numSamples, figures);
        checkMeter (processor, figures);

        ++figures.blocks;
        figures.emptyBlocks += numSamples == 0 ? 1 : 0;
        done += numSamples;

        // One report at most per block. With the default 300 seconds for both run and interval,
        // the only report comes at the very end.
        if (done >= nextProgress && settings.onProgress)
        {
            settings.onProgress ((double) done / (double) totalSamples);
            nextProgress += progressEvery;
        }
    }

    figures.programmeSeconds = (double) done / settings.sampleRate;
    figures.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    // Read while the processor and the buffers are still alive, as they were for the warm-up
    // reading, so the two can be compared.
    figures.heapAtEnd = heapBytesInUse();
    figures.residentAtEnd = residentBytes();
    figures.parametersInRange = parametersInRange (processor);

    // A run with no samples, or one finished by its first block that isn't empty, never reaches
    // the measurement in the loop. Copying the end figures makes its growth zero rather than the
    // whole heap.
    if (! warmUpMeasured)
    {
        figures.heapAfterWarmUp = figures.heapAtEnd;
        figures.residentAfterWarmUp = figures.residentAtEnd;
    }

    return figures;
}

void printTo (std::ostream& out, const Figures& f)
{
    const auto kib = [] (std::size_t bytes)
    { return (double) bytes / 1024.0; };

    // The fixed notation and the last precision stay set on the stream afterwards. A wall time of
    // zero prints a speed of 0 instead of dividing by it.
    out << std::fixed << std::setprecision (1)
        << "[ soak     ] " << f.programmeSeconds << " s of programme in " << f.wallSeconds << " s ("
        << (f.wallSeconds > 0.0 ? f.programmeSeconds / f.wallSeconds : 0.0) << " x real time)\n"
        << "[ soak     ] " << f.blocks << " blocks (" << f.emptyBlocks << " empty, " << f.hostBypassedBlocks << " host-bypassed), "
        << f.automationChanges << " automation changes, " << f.ownBypassToggles << " bypass toggles, " << f.saves << " saves\n"
        << std::setprecision (4)
        << "[ soak     ] peak in " << f.inputPeak << ", peak out " << f.outputPeak << ", largest out/in " << f.largestRatio
        << " (bound " << f.gainBound << "), deepest meter " << f.deepestMeterDb << " dB\n"
        << "[ soak     ] non-finite " << f.nonFiniteSamples << ", subnormal " << f.subnormalSamples << ", over the bound "
        << f.samplesOverBound << ", sound from silence " << f.soundFromSilence << ", meter out of range " << f.meterOutOfRange
        << ", allocations on the audio thread " << f.allocationsOnAudioThread << "\n"
        << std::setprecision (1)
        << "[ soak     ] heap " << kib (f.heapAfterWarmUp) << " KiB after warm-up, " << kib (f.heapAtEnd) << " KiB at the end; resident "
        << kib (f.residentAfterWarmUp) << " KiB, " << kib (f.residentAtEnd) << " KiB" << std::endl;
}
} // namespace ambrel::test::soak
