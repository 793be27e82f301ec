// Tests of the renderer's command-line parsing.
#include "RenderTestUtils.h"

using namespace ambrel;

using render::parseOptions;
using render::SampleFormat;

namespace
{
// Checks how the renderer's arguments become either a set of options or one error text, without
// starting the binary. Most cases are written as one command line and cut into words by a small
// helper; a case that needs a word holding a space passes a list instead. The files named need not
// exist, since the tests create none and look only at the parsed result.
juce::StringArray split (const juce::String& commandLine)
{
    // An empty line gives an empty list, which is how the first mistake in the table below stands
    // for a run without arguments.
    return juce::StringArray::fromTokens (commandLine, " ", "\"");
}
} // namespace

TEST (RenderOptions, TakesInputAndOutputAndDefaults)
{
    const auto parsed = parseOptions (split ("in.wav out.flac"));

    ASSERT_TRUE (parsed.ok()) << parsed.error;
    // Relative names are resolved against the working directory, so the expected path is built the
    // same way.
    EXPECT_EQ (parsed.options.input, juce::File::getCurrentWorkingDirectory().getChildFile ("in.wav"));
    EXPECT_EQ (parsed.options.output, juce::File::getCurrentWorkingDirectory().getChildFile ("out.flac"));
    EXPECT_EQ (parsed.options.blockSize, 512);
    EXPECT_EQ (parsed.options.sampleFormat, SampleFormat::automatic);
    EXPECT_TRUE (parsed.options.parameterTexts.empty());
    // An empty juce::File stands for an output that was not asked for.
    EXPECT_EQ (parsed.options.plot, juce::File());
    EXPECT_FALSE (parsed.options.showHelp);
}

TEST (RenderOptions, KeepsParameterTextsInOrderWithTheirIDs)
{
    // Values may begin with a minus sign and come either after a space or after "=".
    const auto parsed = parseOptions (split ("--peak-reduction -35 in.wav --gain=+6 --mode Limit --hf-emphasis 40 --stereo-link Off --bypass On out.wav"));

    ASSERT_TRUE (parsed.ok()) << parsed.error;
    // The option names turn into parameter IDs (--peak-reduction into peakReduction), while the
    // values stay text: "+6" keeps its sign. The order is that of the command line, with the file
    // names between the options left out.
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "peakReduction", "-35" },
        { "gain", "+6" },
        { "mode", "Limit" },
        { "hfEmphasis", "40" },
        { "stereoLink", "Off" },
        { "bypass", "On" }
    };
    EXPECT_EQ (parsed.options.parameterTexts, expected);
    EXPECT_EQ (parsed.options.output.getFileName(), "out.wav");
}

TEST (RenderOptions, ReadsFilesBlockAndBits)
{
    // The absolute path is compared whole; for relative names the file name is enough. Block size
    // 1 is the smallest accepted, as 0 is rejected below.
    const auto parsed = parseOptions (split ("a.aif b.wav --state s.bin --save-state /tmp/t.bin --plot p.png --block 1 --bits 16"));

    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.options.stateToLoad.getFileName(), "s.bin");
    EXPECT_EQ (parsed.options.stateToSave, juce::File ("/tmp/t.bin"));
    EXPECT_EQ (parsed.options.plot.getFileName(), "p.png");
    EXPECT_EQ (parsed.options.blockSize, 1);
    EXPECT_EQ (parsed.options.sampleFormat, SampleFormat::int16);
}

TEST (RenderOptions, BitsNameEachSampleFormat)
{
    // Upper or lower case F means the same, but "32" without it is rejected below.
    const std::pair<const char*, SampleFormat> cases[] = { { "16", SampleFormat::int16 }, { "24", SampleFormat::int24 }, { "32f", SampleFormat::float32 }, { "32F", SampleFormat::float32 } };

    for (auto& [text, format] : cases)
    {
        const auto parsed = parseOptions ({ "a.wav", "b.wav", "--bits", text });
        ASSERT_TRUE (parsed.ok()) << text << ": " << parsed.error;
        EXPECT_EQ (parsed.options.sampleFormat, format) << text;
    }
}

TEST (RenderOptions, HelpWinsOverEverythingElse)
{
    // "--block 0" is an error by itself, yet help is still shown. Only the flag is checked, not
    // whether parsing succeeded.
    for (auto* line : { "--help", "-h", "in.wav --help", "--block 0 --help" })
        EXPECT_TRUE (parseOptions (split (line)).options.showHelp) << line;

    EXPECT_TRUE (render::usage().contains ("--peak-reduction"));
}

TEST (RenderOptions, RejectsMistakesWithAReason)
{
    // "--gain=" counts as a missing value. The word after --block is taken as its value even when
    // it starts with a minus, so -4 is reported as a bad value and not as an unknown option, and
    // 1.5 is refused rather than cut to 1.
    const std::pair<const char*, const char*> cases[] = {
        { "", "needs an input and an output" },
        { "in.wav", "needs an input and an output" },
        { "in.wav out.wav extra.wav", "unexpected argument 'extra.wav'" },
        { "in.wav out.wav --loud", "unknown option --loud" },
        { "in.wav out.wav -x", "unknown option -x" },
        { "in.wav out.wav --gain", "--gain needs a value" },
        { "in.wav out.wav --gain=", "--gain needs a value" },
        { "in.wav out.wav --block", "--block needs a value" },
        { "in.wav out.wav --block 0", "bad value for --block" },
        { "in.wav out.wav --block -4", "bad value for --block" },
        { "in.wav out.wav --block 1.5", "bad value for --block" },
        { "in.wav out.wav --block 99999999", "bad value for --block" },
        { "in.wav out.wav --block many", "bad value for --block" },
        { "in.wav out.wav --bits 12", "bad value for --bits" },
        { "in.wav out.wav --bits 32", "bad value for --bits" },
    };

    for (auto& [line, message] : cases)
    {
        const auto parsed = parseOptions (split (line));
        EXPECT_FALSE (parsed.ok()) << line;
        EXPECT_TRUE (parsed.error.contains (message)) << line << " gave: " << parsed.error;
        // Keeps the reason to one line, which the binary's own tests also demand.
        EXPECT_FALSE (parsed.error.containsChar ('\n')) << line;
    }

    // Passed as a list because split would cut at the space. A blank value is present but empty,
    // so it has a message of its own.
    const auto blank = parseOptions ({ "in.wav", "out.wav", "--mode", " " });
    EXPECT_TRUE (blank.error.contains ("empty value for --mode")) << blank.error;
}
