// Parsing the renderer's command line and the text of --help.
#include "RenderOptions.h"

#include <algorithm>

#include <Parameters.h>
#include <Presets.h>

namespace ambrel::render
{
namespace
{
    // Ties an option as typed to the parameter ID under which applyOption() stores its text.
    struct ParameterOption
    {
        const char* option;
        const char* parameterID;
    };

    // Command-line spelling of each parameter, in the plug-in's parameter order.
    constexpr ParameterOption parameterOptions[] = {
        { "--peak-reduction", Parameters::IDs::peakReduction },
        { "--gain", Parameters::IDs::gain },
        { "--mode", Parameters::IDs::mode },
        { "--hf-emphasis", Parameters::IDs::hfEmphasis },
        { "--stereo-link", Parameters::IDs::stereoLink },
        { "--bypass", Parameters::IDs::bypass },
    };

    // The options other than parameters that need a value. A new one needs an entry here, or
    // parseOptions() calls it unknown, and a branch in applyOption(), or its value is dropped
    // without an error.
    const char* const valueOptions[] = { "--preset", "--state", "--save-state", "--plot", "--block", "--bits" };

    // Large enough for any host's block, small enough that a typo cannot ask for gigabytes.
    constexpr int maximumBlockSize = 1 << 20;

    // The match is exact, including case, with no abbreviations. Null means that the option is not
    // a parameter, which takesValue() and applyOption() both rely on.
    const char* parameterIDFor (const juce::String& option)
    {
        for (const auto& p : parameterOptions)
            if (option == p.option)
                return p.parameterID;

        return nullptr;
    }

    // Doubles as the test for a known option, because --help, -h and --list-presets, which take no
    // value, are dealt with before parseOptions() asks.
    bool takesValue (const juce::String& option)
    {
        if (parameterIDFor (option) != nullptr)
            return true;

        for (auto* o : valueOptions)
            if (option == o)
                return true;

        return false;
    }

    // The form with "=" counts as well, so "--list-presets=x" gets the message that it takes no
    // other arguments instead of being called unknown.
    bool isListPresets (const juce::String& argument)
    {
        return argument == "--list-presets" || argument.startsWith ("--list-presets=");
    }

    // A relative path starts from the working directory, while an absolute one is kept as it is,
    // because getChildFile() returns absolute paths unchanged.
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::String parseBlockSize (const juce::String& text, int& blockSize)
    {
        const auto bad = "bad value for --block: '" + printable (text) + "' (a whole number of samples from 1 to " + juce::String (maximumBlockSize) + ")";

        // Digits only, so signs, spaces and decimal points are refused. Eight digits give at most
        // 99,999,999, which fits an int, so the conversion below cannot overflow. Leading zeros
        // count towards the eight.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 8)
            return bad;

        const auto value = text.getIntValue();

        if (value < 1 || value > maximumBlockSize)
            return bad;

        // Written only once the value has passed, so a bad one leaves the caller's block size as
        // it was.
        blockSize = value;
        return {};
    }

    juce::String parseBits (const juce::String& text, SampleFormat& format)
    {
        // Lower-casing lets "32F" pass as "32f". A plain "32" is refused.
        const auto t = text.toLowerCase();

        if (t == "16")
            format = SampleFormat::int16;
        else if (t == "24")
            format = SampleFormat::int24;
        else if (t == "32f")
            format = SampleFormat::float32;
        else
            return "bad value for --bits: '" + printable (text) + "' (use 16, 24 or 32f)";

        return {};
    }

    // Stores one option's value and returns an error line, or an empty string on success.
    // Parameter texts are only collected here, not checked against their ranges.
    juce::String applyOption (RenderOptions& options, const juce::String& option, const juce::String& value)
    {
        if (auto* id = parameterIDFor (option))
        {
            // parseOptions() has already refused an empty value, so this catches one made only of
            // spaces, such as --gain " ".
            if (value.trim().isEmpty())
                return "empty value for " + option;

            // Kept in the order given on the command line, with the outer spaces removed.
            options.parameterTexts.emplace_back (id, value.trim());
            return {};
        }

        if (option == "--preset")
        {
            const auto* preset = presets::findFactoryPreset (value);

            if (preset == nullptr)
                return "unknown preset '" + printable (value) + "' (see --list-presets)";

            // Stores the preset's own name instead of the typed text, so later code sees one
            // spelling however the user wrote it.
            options.presetName = preset->name;
        }
        else if (option == "--state")
            options.stateToLoad = resolve (value);
        else if (option == "--save-state")
            options.stateToSave = resolve (value);
        else if (option == "--plot")
            options.plot = resolve (value);
        else if (option == "--block")
            return parseBlockSize (value, options.blockSize);
        else if (option == "--bits")
            return parseBits (value, options.sampleFormat);

        return {};
    }
} // namespace

// Returns at the first mistake with the error set, so the options may then be only partly filled
// and the caller must test ok() before using them. Help is the exception: it leaves the error
// empty and the files unset.
ParsedOptions parseOptions (const juce::StringArray& arguments)
{
    ParsedOptions result;
    auto& options = result.options;
    juce::StringArray positional;

    // Looked for anywhere, even where a value would stand, so help is shown whatever else is wrong
    // with the command line.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        options.showHelp = true;
        return result;
    }

    // A listing with files or options would silently ignore them, so it stands alone.
    if (std::any_of (arguments.begin(), arguments.end(), isListPresets))
    {
        // A single argument may still be the "=" form, so the text is compared as well as the
        // count.
        if (arguments.size() != 1 || arguments[0] != "--list-presets")
            result.error = "--list-presets takes no other arguments (see --help)";
        else
            options.listPresets = true;

        return result;
    }

    // A second value for an option would silently win over the first.
    juce::StringArray given;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" is one character long and so counts as a file name, not an option.
        if (argument.startsWith ("-") && argument.length() > 1)
        {
            // Both "--gain +6" and "--gain=+6"; a value may itself begin with a minus sign.
            const auto hasInlineValue = argument.startsWith ("--") && argument.containsChar ('=');
            // Cuts at the first "=", so "--plot=a=b.png" gives the option "--plot" and the value
            // "a=b.png".
            const auto option = hasInlineValue ? argument.upToFirstOccurrenceOf ("=", false, false) : argument;

            if (! takesValue (option))
            {
                result.error = "unknown option " + printable (option) + " (see --help)";
                return result;
            }

            // The name is compared without its value, so "--gain 3 --gain=6" is caught as a
            // repeat.
            if (given.contains (option))
            {
                result.error = "option " + option + " is given more than once";
                return result;
            }

            given.add (option);

            juce::String value;

            // The separate form takes the next argument unseen and steps over it: in
            // "--peak-reduction -30" the "-30" never reaches the option test above. It also means
            // that "--plot --gain" takes "--gain" as the file name.
            if (hasInlineValue)
                value = argument.fromFirstOccurrenceOf ("=", false, false);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
            {
                result.error = "option " + option + " needs a value";
                return result;
            }

            // Catches "--gain=" and an empty quoted argument, which the branches above let
            // through.
            if (value.isEmpty())
            {
                result.error = "option " + option + " needs a value";
                return result;
            }

            result.error = applyOption (options, option, value);

            if (! result.ok())
                return result;

            continue;
        }

        positional.add (argument);
    }

    // Tested only after the loop, so a mistake in an option is reported before a wrong number of
    // files. The message names the third file, the first one too many.
    if (positional.size() > 2)
    {
        result.error = "unexpected argument '" + printable (positional[2]) + "' (give one input and one output file)";
        return result;
    }

    if (positional.size() < 2)
    {
        result.error = "needs an input and an output file (see --help)";
        return result;
    }

    // The order decides the roles: the first file is read and the second is written. Options may
    // stand before, between or after them.
    options.input = resolve (positional[0]);
    options.output = resolve (positional[1]);
    return result;
}

// Makes text from the user fit for a one-line message: a line break or an escape sequence in a
// file name can neither split the line nor steer the terminal.
juce::String printable (const juce::String& text)
{
    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
    {
        // Covers the codes below 0x20, DEL at 0x7f and the range 0x80 to 0x9f. All of them fit in
        // two hex digits, so a line feed is shown as \x0a.
        const auto isControl = c < 0x20 || (c >= 0x7f && c < 0xa0);

        // The backslash is escaped too, as \x5c, so a name that really contains the characters
        // "\x0a" cannot be mistaken for one with a line feed.
        if (isControl || c == '\\')
            shown << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            shown << juce::String::charToString (c);
    }

    return shown;
}

juce::String usage()
{
    // A raw string, printed exactly as laid out here. The ranges, defaults and option names are
    // plain text, not taken from the tables above or from Parameters, so a change there must be
    // repeated here by hand.
    return R"(usage: ambrel-render IN OUT [options]

Renders an audio file through Marrow Ambrel, the same processor as the plug-in,
block by block as a host would.

IN   WAV, AIFF or FLAC, mono or stereo, any sample rate.
OUT  .wav, .aif, .aiff or .flac, at the input's rate and channel count.

Parameters, in the plug-in's own text forms (as typed into a host):
  --peak-reduction DB   threshold, -50 to -10          (default -30.0)
  --gain DB             output gain, -12 to +36        (default +10.0)
  --mode Comp|Limit                                    (default Comp)
  --hf-emphasis PCT     detector tilt, 0 to 100        (default 0)
  --stereo-link On|Off                                 (default On)
  --bypass On|Off                                      (default Off)
Values outside a range are clamped, as in a host, with a note on stderr.
Each option may be given once.

Presets and state:
  --preset NAME         start from a factory preset (case and '-' for ' ' do
                        not matter: "Gentle Vocal" or gentle-vocal)
  --list-presets        list the factory presets with their settings; it
                        stands alone (with any other argument it is a mistake)
  --state FILE          load a saved state block first; a preset and the
                        parameter options above then change it (a regular
                        file of at most 1 MiB)
  --save-state FILE     write the state block after the options are applied

Rendering and output:
  --block N             block size in samples, at least 1   (default 512);
                        the last block is shorter if the file ends inside it
  --bits 16|24|32f      sample format; default 32f for WAV, 24 for AIFF and
                        FLAC (which cannot hold 32-bit float)
  --plot FILE.png       draw input and output level and the gain reduction
                        over time
  --help, -h            show this text

The summary on stdout gives peak and RMS of input and output in dBFS over the
whole file and all channels, and the gain reduction: per 10 ms window, output
level minus input level minus the Gain setting (0 while bypassed), the largest
and the average over all windows that are not digital silence. A progress bar
is shown on stderr when it is a terminal.

OUT is written to a hidden temporary file beside it and renamed when complete;
on any error nothing is left behind and the exit status is 2 for a mistake on
the command line and 1 for any other failure.
)";
}
} // namespace ambrel::render
