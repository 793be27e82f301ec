// The summary ambrel-render prints after a render.
#include "Summary.h"

#include <cmath>

namespace ambrel::render
{
// Zero stands for "not measured" and makes formatSummary leave the figure out. Ten seconds of
// audio rendered in 0.5 s give 20.
double RenderSummary::realTimeFactor() const noexcept
{
    return elapsedSeconds > 0.0 ? durationSeconds() / elapsedSeconds : 0.0;
}

namespace
{
    juce::String decibelText (float db)
    {
        // Silence has a level of minus infinity in decibels, which has no digits to format.
        if (std::isinf (db))
            return "-inf";

        // Negative numbers bring their own sign, so only the plus is added: 3 becomes "+3.00" and
        // 0 stays "0.00".
        return (db > 0.0f ? "+" : "") + juce::String (db, 2);
    }

    juce::String column (const juce::String& text, int width) { return text.paddedLeft (' ', width); }
} // namespace

juce::String formatSummary (const RenderSummary& s)
{
    juce::String out;
    const auto channels = s.numChannels == 1 ? juce::String ("mono") : juce::String ("stereo");

    // The widths of 10 and 8 line the levels up under the peak and RMS headings, so a change to
    // the heading line needs a matching change there.
    out << "input    " << s.input.getFullPathName() << "\n"
        << "         " << juce::String (s.sampleRate, 0) << " Hz, " << channels << ", "
        << juce::String (s.durationSeconds(), 3) << " s (" << s.numSamples << " samples)\n"
        << "output   " << s.output.getFullPathName() << "\n"
        << "         " << s.outputFormat << "\n"
        << "settings " << s.settings << "\n"
        << "                   peak          RMS\n"
        << "input    " << column (decibelText (s.inputLevel.peakDb()), 10) << " dBFS" << column (decibelText (s.inputLevel.rmsDb()), 8) << " dBFS\n"
        << "output   " << column (decibelText (s.outputLevel.peakDb()), 10) << " dBFS" << column (decibelText (s.outputLevel.rmsDb()), 8) << " dBFS\n"
        << "gain reduction (10 ms windows): largest " << juce::String (s.largestReductionDb, 2) << " dB, average "
        << juce::String (s.averageReductionDb, 2) << " dB\n"
        << "time     " << juce::String (s.elapsedSeconds, 3) << " s";

    // Skipped when no time was measured, so the line then ends after the seconds.
    if (s.realTimeFactor() > 0.0)
        out << ", " << juce::String (s.realTimeFactor(), 1) << " x real time";

    return out << "\n";
}
} // namespace ambrel::render
