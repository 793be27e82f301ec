// The renderer's command-line options and their parsing.
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace ambrel::render
{
/** Sample format of the output file. */
enum class SampleFormat
{
    automatic, // 32-bit float for WAV, 24-bit for AIFF and FLAC
    int16,
    int24,
    float32
};

/** Everything the command line asks for, checked for form but not yet against the
    files or the processor. */
struct RenderOptions
{
    juce::File input;
    juce::File output;

    /** (parameter ID, text) in the order given; applied through the parameters' own
        text-to-value functions, after the state block. */
    std::vector<std::pair<juce::String, juce::String>> parameterTexts;

    /** A factory preset's name; applied after the state block and before parameterTexts. */
    juce::String presetName;

    juce::File stateToLoad;
    juce::File stateToSave;
    juce::File plot;

    int blockSize = 512;
    SampleFormat sampleFormat = SampleFormat::automatic;

    bool showHelp = false;
    bool listPresets = false;
};

struct ParsedOptions
{
    RenderOptions options;
    juce::String error; // empty when the command line was understood

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Parses the arguments after the program name. Relative paths are resolved against
    the current working directory. */
ParsedOptions parseOptions (const juce::StringArray& arguments);

/** Text from the command line or a file as a message may show it: control characters
    (which could move a terminal's cursor or clear its screen) and backslashes as
    \xNN escapes, so that a message is always one plain line. */
juce::String printable (const juce::String& text);

/** The text that --help prints. */
juce::String usage();
} // namespace ambrel::render
