// Tests of rendering in process: bit-exact agreement with the processor called directly, formats, state files, the summary and the level history.
#include "RenderTestUtils.h"

using namespace ambrel;

using namespace ambrel::test::rendertest;

namespace
{
using ParameterTexts = std::vector<std::pair<juce::String, juce::String>>;

void setText (TallowAudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (param->getValueForText (text)));
}

/** What a host would get from the processor for the same blocks: the reference the
    renderer must match bit for bit. With the leveling pass's reference form, the sound
    the fast form must stay close to. */
juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input,
                                          double rate,
                                          int blockSize,
                                          const ParameterTexts& texts,
                                          dsp::Leveler::Form form = dsp::Leveler::Form::fast)
{
    // A new processor for each call, so no state of the leveler carries over from an earlier run.
    TallowAudioProcessor processor;
    processor.setLevelingForm (form);
    // Any count other than one is treated as stereo, so the input must have one or two channels.
    const auto set = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // The bus layout has to be settled before prepareToPlay, and setBusesLayout returns false if
    // the processor refuses it.
    EXPECT_TRUE (processor.setBusesLayout (layout));

    for (auto& [id, text] : texts)
        setText (processor, id, text);

    // Calling prepareToPlay directly does not store the rate and block size in the JUCE base
    // class; this call does, so getSampleRate() and getBlockSize() give the right answers from
    // then on.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // Copied from the input to get its shape. The loop overwrites every sample, and an empty input
    // skips the loop and comes back empty.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block is cut to what is left: 2500 samples in blocks of 1000 give 1000, 1000
        // and 500. The block is not padded, because the renderer is compared on the same division
        // into blocks.
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (input.getNumChannels(), n);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, n);

        // Works in place, so the block holds the input before this call and the output after it.
        processor.processBlock (block, midi);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, n);
    }

    return output;
}

// Turns the texts given to processDirectly into command-line arguments, an option followed by its
// value for each pair, so both sides of a comparison start from one list. An ID missing from the
// map makes at() throw.
juce::StringArray optionsFor (const ParameterTexts& texts)
{
    const std::map<juce::String, juce::String> optionOf { { "peakReduction", "--peak-reduction" }, { "gain", "--gain" }, { "mode", "--mode" }, { "hfEmphasis", "--hf-emphasis" }, { "stereoLink", "--stereo-link" }, { "bypass", "--bypass" } };
    juce::StringArray arguments;

    for (auto& [id, text] : texts)
        arguments.addArray ({ optionOf.at (id), text });

    return arguments;
}

// Goes through parse, which marks the test as failed if the command line is refused. A test that
// expects an error can therefore use this only for errors that renderFile itself reports.
render::RenderResult renderWith (const juce::File& in, const juce::File& out, juce::StringArray extra = {})
{
    extra.insert (0, in.getFullPathName());
    extra.insert (1, out.getFullPathName());
    return render::renderFile (parse (extra));
}

//==============================================================================
struct MatchCase
{
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits and underscores.
    const char* name;
    int channels;
    double rate;
    int numSamples;
    // Used for the renderer's --block and for the direct calls alike; the bit-exact comparison
    // relies on both getting the same blocks.
    int blockSize;
    // Parameter IDs with their values as text; an empty list leaves the parameters at their
    // defaults.
    ParameterTexts texts;
};

class RenderMatchesProcessor : public ::testing::TestWithParam<MatchCase>
{
protected:
    /** Writes the case's input, renders it with the case's settings and block size, and
        gives back the input as read; the rendered file is out. */
    AudioFile renderTheCase()
    {
        const auto& c = GetParam();
        // Written as 32-bit float, so no rounding to integers takes place on the way to the file.
        writeAudio (in, makeBuffer (c.channels, c.numSamples, steppedNoise (c.rate)), c.rate, 32);

        auto arguments = optionsFor (c.texts);
        arguments.addArray ({ "--block", juce::String (c.blockSize) });
        const auto result = renderWith (in, out, arguments);
        // Only EXPECT is possible in a function that returns a value, so the tests look at
        // HasFailure() before they go on.
        EXPECT_TRUE (result.ok()) << result.error;
        // Both paths must start from the same samples, so the direct run uses the input as read
        // from the file and not the buffer it was made from.
        return readAudio (in);
    }

    // Must stay declared before the two files, since members are initialised in order of
    // declaration and both paths are built from the folder.
    TempFolder folder;
    const juce::File in = folder["in.wav"], out = folder["out.wav"];
};

// The processor called directly in this process is the standard, and the rendered file must hold
// the same bits. That is possible only because the output is float, which is checked first.
TEST_P (RenderMatchesProcessor, BitForBitOnTheSameBlocks)
{
    const auto& c = GetParam();
    const auto input = renderTheCase();
    // Failures inside renderTheCase do not end the test by themselves; without this line it would
    // go on to read an output that may not exist.
    ASSERT_FALSE (HasFailure());

    const auto output = readAudio (out);
    EXPECT_EQ (output.rate, c.rate);
    EXPECT_TRUE (output.isFloat);
    EXPECT_TRUE (identical (output.samples, processDirectly (input.samples, c.rate, c.blockSize, c.texts)));
}

// Compares the rendered file, made with the leveler's normal form, with a direct run of its
// reference form. The two may differ by rounding, so the limit is 1.0e-5 per sample, which is 100
// dB below full scale.
TEST_P (RenderMatchesProcessor, WithinTenMillionthsOfTheReferencePass)
{
    const auto& c = GetParam();
    const auto input = renderTheCase();
    ASSERT_FALSE (HasFailure());

    const auto output = readAudio (out).samples;
    const auto reference = processDirectly (input.samples, c.rate, c.blockSize, c.texts, dsp::Leveler::Form::reference);
    // The loop below indexes both buffers with one range, so unequal lengths have to end the test
    // here.
    ASSERT_EQ (output.getNumSamples(), reference.getNumSamples());

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (channel, i), reference.getSample (channel, i), 1.0e-5f) << "channel " << channel << " sample " << i;
}

// Shared by several cases, so that they differ in rate, channels and block division but not in
// settings.
const ParameterTexts working { { "peakReduction", "-35" }, { "gain", "+4" } };

// The lengths are chosen against the block sizes. 24000 samples in blocks of 512 leave a last
// block of 448, 30001 in blocks of 333 leave 31, 1000 samples with 4096 asked for make a single
// short block, and a block size of 1 makes 700 calls.
INSTANTIATE_TEST_SUITE_P (
    Render,
    RenderMatchesProcessor,
    ::testing::Values (
        MatchCase { "StereoDefaults", 2, 48000.0, 24000, 512, {} },
        MatchCase { "MonoWorking", 1, 48000.0, 24000, 512, working },
        MatchCase { "ShorterLastBlock", 2, 44100.0, 2500, 1000, working },
        MatchCase { "OneBlockShorterThanAsked", 2, 48000.0, 1000, 4096, working },
        MatchCase { "SingleSampleBlocks", 1, 22050.0, 700, 1, working },
        MatchCase { "LimitUnlinkedWithEmphasis", 2, 96000.0, 30001, 333, { { "mode", "Limit" }, { "peakReduction", "-45" }, { "hfEmphasis", "60" }, { "stereoLink", "Off" }, { "gain", "-3" } } },
        MatchCase { "Bypassed", 2, 48000.0, 5000, 512, { { "bypass", "On" } } }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

//==============================================================================
struct FormatCase
{
    const char* name;
    const char* input;
    // Passed to the test's own file writer, where 32 means float WAV; the renderer takes its depth
    // as text in bitsOption.
    int inputBits;
    const char* output;
    const char* bitsOption; // nullptr = the default
    int expectedBits;
    bool expectedFloat;
    // The name JUCE gives the format, as read back from the finished file, so a file with the
    // right extension but the wrong contents fails.
    const char* formatName;
};

class RenderFormats : public ::testing::TestWithParam<FormatCase>
{
protected:
    TempFolder folder;
};

// Writes an input, renders it bypassed to the output's format, and checks the header data before
// the samples. The channel and length checks are ASSERTs because the loop relies on them.
TEST_P (RenderFormats, WritesTheFormatAndDepthAndKeepsTheSignal)
{
    const auto& c = GetParam();
    const auto in = folder[c.input], out = folder[c.output];
    writeAudio (in, makeBuffer (2, 9000, steppedNoise (44100.0)), 44100.0, c.inputBits);
    // The samples are compared with the input as stored, so rounding done while writing an integer
    // input file is not blamed on the renderer.
    const auto input = readAudio (in);

    // Bypassed, the output is the input, so only the file format can change the samples.
    juce::StringArray arguments { "--bypass", "On" };

    // Without a --bits option the renderer picks the depth itself, which is what the cases with a
    // null option test.
    if (c.bitsOption != nullptr)
        arguments.addArray ({ "--bits", c.bitsOption });

    const auto result = renderWith (in, out, arguments);
    ASSERT_TRUE (result.ok()) << result.error;

    const auto output = readAudio (out);
    EXPECT_EQ (output.formatName, c.formatName);
    EXPECT_EQ (output.bits, c.expectedBits);
    EXPECT_EQ (output.isFloat, c.expectedFloat);
    EXPECT_EQ (output.rate, 44100.0);
    ASSERT_EQ (output.samples.getNumChannels(), 2);
    ASSERT_EQ (output.samples.getNumSamples(), input.samples.getNumSamples());

    // One step of the integer format is the allowed error: 1/32768 at 16 bits and 1/8388608 at 24.
    // For float output the limit is zero, so the samples must be equal.
    const auto quantum = c.expectedFloat ? 0.0f : 1.0f / (float) (1 << (c.expectedBits - 1));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.samples.getNumSamples(); ++i)
            ASSERT_NEAR (output.samples.getSample (channel, i), input.samples.getSample (channel, i), quantum) << channel << ":" << i;
}

// Taken together, the cases fix the defaults: 32-bit float for WAV, 24-bit integer for AIFF and
// FLAC, whatever the depth of the input.
INSTANTIATE_TEST_SUITE_P (
    Render,
    RenderFormats,
    ::testing::Values (
        FormatCase { "WavDefaultIsFloat", "in.wav", 32, "out.wav", nullptr, 32, true, "WAV file" },
        FormatCase { "Wav16", "in.wav", 32, "out.wav", "16", 16, false, "WAV file" },
        FormatCase { "Wav24", "in.wav", 32, "out.wav", "24", 24, false, "WAV file" },
        FormatCase { "AiffDefaultIs24", "in.wav", 32, "out.aiff", nullptr, 24, false, "AIFF file" },
        FormatCase { "Aif16", "in.wav", 32, "out.aif", "16", 16, false, "AIFF file" },
        FormatCase { "FlacDefaultIs24", "in.wav", 32, "out.flac", nullptr, 24, false, "FLAC file" },
        FormatCase { "Flac16", "in.wav", 32, "out.flac", "16", 16, false, "FLAC file" },
        FormatCase { "FromAiff", "in.aiff", 24, "out.wav", "32f", 32, true, "WAV file" },
        FormatCase { "FromFlac", "in.flac", 16, "out.wav", nullptr, 32, true, "WAV file" },
        FormatCase { "FlacToFlac", "in.flac", 24, "out.flac", "24", 24, false, "FLAC file" }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

//==============================================================================
class RenderEmptyInput : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
protected:
    TempFolder folder;
};

// A file with no samples is valid input: the render must succeed and still write a file with the
// right format, rate and channel count.
TEST_P (RenderEmptyInput, WritesAnEmptyFileOfTheOutputFormat)
{
    const auto [inName, outName] = GetParam();
    const auto in = folder[inName], out = folder[outName];
    // Only the WAV input is written as 32-bit float; the AIFF and FLAC inputs get 24 bits.
    writeAudio (in, juce::AudioBuffer<float> (2, 0), 48000.0, in.hasFileExtension ("wav") ? 32 : 24);

    const auto result = renderWith (in, out);
    ASSERT_TRUE (result.ok()) << result.error;

    const auto output = readAudio (out);
    EXPECT_EQ (output.samples.getNumSamples(), 0);
    EXPECT_EQ (output.samples.getNumChannels(), 2);
    EXPECT_EQ (output.rate, 48000.0);
    EXPECT_EQ (output.formatName, formatFor (out)->getFormatName());
    EXPECT_EQ (result.summary.numSamples, 0);
    // The level of no signal is the logarithm of zero, so the peak in decibels is infinite and not
    // a very low number.
    EXPECT_TRUE (std::isinf (result.summary.outputLevel.peakDb()));
}

INSTANTIATE_TEST_SUITE_P (Render,
                          RenderEmptyInput,
                          ::testing::Values (std::make_pair ("in.wav", "out.wav"),
                                             std::make_pair ("in.aiff", "out.aiff"),
                                             std::make_pair ("in.flac", "out.flac"),
                                             std::make_pair ("in.wav", "out.flac")));

//==============================================================================
class RenderFixture : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder of
    // its own and may reuse names such as in.wav.
    TempFolder folder;
};

// Three renders in a chain: the first saves its settings, the second must sound the same from that
// file alone, and the third changes one setting on top of it and saves again.
TEST_F (RenderFixture, StateSavedAfterOptionsLoadsBackFirst)
{
    const auto in = folder["in.wav"];
    writeAudio (in, makeBuffer (2, 6000, steppedNoise (48000.0)), 48000.0, 32);

    auto first = renderWith (in, folder["a.wav"], { "--peak-reduction", "-42", "--mode", "Limit", "--hf-emphasis", "25", "--save-state", folder["s.state"].getFullPathName() });
    ASSERT_TRUE (first.ok()) << first.error;

    // The same settings from the state block alone give the same audio.
    auto second = renderWith (in, folder["b.wav"], { "--state", folder["s.state"].getFullPathName() });
    ASSERT_TRUE (second.ok()) << second.error;
    EXPECT_TRUE (identical (readAudio (folder["a.wav"]).samples, readAudio (folder["b.wav"]).samples));
    EXPECT_EQ (first.summary.settings, second.summary.settings);

    // Options apply on top of a loaded state.
    auto third = renderWith (in, folder["c.wav"], { "--gain", "-3", "--state", folder["s.state"].getFullPathName(), "--save-state", folder["t.state"].getFullPathName() });
    ASSERT_TRUE (third.ok()) << third.error;

    // Loaded into a processor that has seen none of the options, so the values below can only come
    // from the saved block or from the defaults.
    TallowAudioProcessor reloaded;
    juce::MemoryBlock block;
    ASSERT_TRUE (folder["t.state"].loadFileAsData (block));
    reloaded.setStateInformation (block.getData(), (int) block.getSize());

    // The first three values come from the first render by way of its state, the gain from the
    // third render's option, and the stereo link was not set at all.
    const std::pair<const char*, const char*> expected[] = { { "peakReduction", "-42.0" }, { "mode", "Limit" }, { "hfEmphasis", "25" }, { "gain", "-3.0" }, { "stereoLink", "On" } };

    for (auto& [id, text] : expected)
        EXPECT_EQ (reloaded.parameters.getParameter (id)->getCurrentValueAsText(), text) << id;
}

TEST_F (RenderFixture, SummaryOfAFullScaleSineBypassed)
{
    // 1 kHz at 48 kHz has a sample on every crest; one second is a whole number of cycles.
    const auto in = folder["sine.wav"];
    // A cycle is 48 samples, so on the first channel sample 12 falls on the crest and the peak
    // reads 0 dB. The second channel is shifted by 0.5 radians, which leaves its RMS over whole
    // cycles unchanged.
    writeAudio (in, makeBuffer (2, 48000, sine (1.0f, 1000.0, 48000.0)), 48000.0, 32);

    const auto result = renderWith (in, folder["out.wav"], { "--bypass", "On" });
    ASSERT_TRUE (result.ok()) << result.error;
    const auto& s = result.summary;

    // A full-scale sine has an RMS of the square root of one half, about -3.01 dB; the same figure
    // is looked for in the formatted text below.
    const auto fullScaleSineRms = 20.0f * std::log10 (std::sqrt (0.5f));
    EXPECT_NEAR (s.inputLevel.peakDb(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (s.inputLevel.rmsDb(), fullScaleSineRms, 1.0e-3f);
    EXPECT_NEAR (s.outputLevel.peakDb(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (s.outputLevel.rmsDb(), fullScaleSineRms, 1.0e-3f);
    EXPECT_NEAR (s.largestReductionDb, 0.0f, 1.0e-3f);
    EXPECT_NEAR (s.averageReductionDb, 0.0f, 1.0e-3f);
    EXPECT_NEAR (s.durationSeconds(), 1.0, 1.0e-9);
    EXPECT_EQ (s.numChannels, 2);

    const auto text = render::formatSummary (s);
    EXPECT_TRUE (text.contains ("-3.01")) << text;
    EXPECT_TRUE (text.contains ("0.00")) << text;
}

TEST_F (RenderFixture, SummaryBelowThresholdShowsOnlyTheGain)
{
    // -40 dBFS peak, far below a -10 dB threshold: the output is the input plus the gain.
    const auto in = folder["quiet.wav"];
    writeAudio (in, makeBuffer (1, 48000, sine (0.01f, 1000.0, 48000.0)), 48000.0, 32);

    const auto result = renderWith (in, folder["out.wav"], { "--peak-reduction", "-10", "--gain", "+6" });
    ASSERT_TRUE (result.ok()) << result.error;
    const auto& s = result.summary;

    EXPECT_NEAR (s.inputLevel.peakDb(), -40.0f, 1.0e-3f);
    // -40 dB plus 6 dB of gain. Gain is not counted as negative reduction, so the reduction
    // figures below stay near zero although the output is louder than the input.
    EXPECT_NEAR (s.outputLevel.peakDb(), -34.0f, 0.01f);
    EXPECT_NEAR (s.outputLevel.rmsDb() - s.inputLevel.rmsDb(), 6.0f, 0.01f);
    EXPECT_LT (s.largestReductionDb, 0.01f);
    EXPECT_NEAR (s.averageReductionDb, 0.0f, 0.01f);
}

TEST_F (RenderFixture, SummaryOfALoudSineShowsItsReduction)
{
    const auto in = folder["loud.wav"];
    // 96000 samples are two seconds, which gives the reduction time to settle and the settled part
    // time to dominate the average.
    writeAudio (in, makeBuffer (2, 96000, sine (1.0f, 1000.0, 48000.0)), 48000.0, 32);

    const auto result = renderWith (in, folder["out.wav"], { "--peak-reduction", "-40", "--gain", "0" });
    ASSERT_TRUE (result.ok()) << result.error;
    const auto& s = result.summary;

    // A steady tone settles at a steady reduction, which is what takes the output down.
    EXPECT_GT (s.largestReductionDb, 10.0f);
    // The average can only reach the largest value if all windows are equal. The 0.8 leaves room
    // for the start, where the reduction is still building up.
    EXPECT_LE (s.averageReductionDb, s.largestReductionDb);
    EXPECT_GT (s.averageReductionDb, 0.8f * s.largestReductionDb);
}

// Reduction is the input level plus the gain minus the output level, taken for each window. The
// test feeds made-up input and output directly, so the expected figures follow from arithmetic and
// not from the leveler.
TEST (RenderLevelHistory, ReductionIsOutputBelowInputPlusGainPerWindow)
{
    // 10 ms windows at 1 kHz are 10 samples: three windows of signal, then half a
    // window of digital silence that only finish() closes.
    constexpr float gainDb = 6.0f;
    const auto halfLevelDb = 20.0f * std::log10 (0.5f);
    render::LevelHistory history (1000.0, gainDb);

    const auto input = makeBuffer (2, 30, [] (int, int)
                                   { return 0.8f; });
    // The output equals the input in the first window and is half of it in the other two.
    const auto output = makeBuffer (2, 30, [] (int, int i)
                                    { return i < 10 ? 0.8f : 0.4f; });
    history.add (input, output, 30);

    juce::AudioBuffer<float> silent (2, 5);
    silent.clear();
    history.add (silent, silent, 5);
    // The five silent samples do not fill a window, so only the three full ones are there until
    // finish() is called.
    ASSERT_EQ (history.getWindows().size(), 3u);
    history.finish();

    const auto& windows = history.getWindows();
    ASSERT_EQ (windows.size(), 4u);
    EXPECT_NEAR (windows[0].inputDb, 20.0f * std::log10 (0.8f), 1.0e-4f);
    EXPECT_NEAR (windows[0].reductionDb, gainDb, 1.0e-4f);
    // Halving the level is -6.02 dB, so the reduction is 6 + 6.02 = 12.02 dB.
    EXPECT_NEAR (windows[1].reductionDb, gainDb - halfLevelDb, 1.0e-4f);
    EXPECT_NEAR (windows[2].outputDb, 20.0f * std::log10 (0.4f), 1.0e-4f);
    // Silence in and out is minus infinity less minus infinity, which has no value; NaN marks such
    // a window as having no reduction to report.
    EXPECT_TRUE (std::isnan (windows[3].reductionDb));
    EXPECT_TRUE (std::isinf (windows[3].inputDb));

    EXPECT_NEAR (history.getLargestReductionDb(), gainDb - halfLevelDb, 1.0e-4f);
    // The average is over the three windows with signal, (6 + 12.02 + 12.02) / 3 = 10.01 dB. The
    // silent window must be left out, as a single NaN would turn the whole sum into NaN.
    EXPECT_NEAR (history.getAverageReductionDb(), (3.0f * gainDb - 2.0f * halfLevelDb) / 3.0f, 1.0e-4f);
}

// Pushes the output above full scale and writes it in three formats. Integer files cannot hold
// such samples and the notes must say so, while a float file keeps them and gets no note.
TEST_F (RenderFixture, ClippingIsNotedOnlyWhereTheFileCannotHoldIt)
{
    const auto in = folder["in.wav"];
    writeAudio (in, makeBuffer (2, 4800, sine (0.5f, 1000.0, 48000.0)), 48000.0, 32);

    const std::pair<const char*, bool> cases[] = { { "out24.wav", true }, { "out16.flac", true }, { "outfloat.wav", false } };

    for (auto& [name, noted] : cases)
    {
        // The depth is read from the file name: "outfloat.wav" gives 32f, "out16.flac" gives 16,
        // and any other name gives 24.
        const auto bits = juce::String (name).contains ("float") ? "32f" : (juce::String (name).contains ("16") ? "16" : "24");
        const auto result = renderWith (in, folder[name], { "--peak-reduction", "-10", "--gain", "+20", "--bits", bits });

        ASSERT_TRUE (result.ok()) << result.error;
        // The summary shows a peak above 0 dB for the integer files too, so it measures the signal
        // before the file format limits it.
        EXPECT_GT (result.summary.outputLevel.peakDb(), 0.0f) << name;
        EXPECT_EQ (result.notes.joinIntoString (" ").contains ("clipped"), noted) << name << ": " << result.notes.joinIntoString (" ");
    }
}

TEST_F (RenderFixture, PlotIsAPictureOfTheRender)
{
    const auto in = folder["in.wav"];
    writeAudio (in, makeBuffer (2, 48000, steppedNoise (48000.0)), 48000.0, 32);

    const auto result = renderWith (in, folder["out.wav"], { "--plot", folder["plot.png"].getFullPathName() });
    ASSERT_TRUE (result.ok()) << result.error;

    const auto image = juce::ImageFileFormat::loadFrom (folder["plot.png"]);
    // Decoding the file proves that it is a real image; the sizes below are lower bounds, so the
    // layout may change without breaking the test.
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 800);
    EXPECT_GT (image.getHeight(), 500);
}

TEST_F (RenderFixture, FailureLeavesAnExistingOutputAlone)
{
    const auto in = folder["in.wav"], out = folder["out.wav"];
    writeAudio (in, makeBuffer (2, 1000, steppedNoise (48000.0)), 48000.0, 32);
    // Plain text and not audio, so any write to the file, even of an empty render, would show.
    ASSERT_TRUE (out.replaceWithText ("an earlier render"));
    const auto before = folder.listing();

    // The bad mode has to get through parse, which would otherwise fail the test, so it is
    // renderFile that reports it.
    const auto result = renderWith (in, out, { "--mode", "Maybe" });

    EXPECT_FALSE (result.ok());
    EXPECT_EQ (out.loadFileAsString(), "an earlier render");
    // Also catches temporary files left beside the output, which the check of its text would miss.
    EXPECT_EQ (folder.listing(), before);
}

// The progress callback ends the render by returning false. Afterwards the folder must look as
// before, with no output, plot or partial file.
TEST_F (RenderFixture, StoppingMidwayLeavesNothing)
{
    const auto in = folder["in.wav"];
    writeAudio (in, makeBuffer (2, 48000, steppedNoise (48000.0)), 48000.0, 32);
    const auto before = folder.listing();

    auto blocks = 0;
    // Calls renderFile directly because renderWith has no way to pass a callback.
    const auto result = render::renderFile (parse ({ in.getFullPathName(), folder["out.wav"].getFullPathName(), "--plot", folder["p.png"].getFullPathName() }),
                                            [&blocks] (double)
                                            { return ++blocks < 10; });

    EXPECT_FALSE (result.ok());
    // The tenth call is the first to return false, so a count above 10 would mean that the render
    // carried on after being told to stop.
    EXPECT_EQ (blocks, 10);
    EXPECT_EQ (folder.listing(), before);
}

//==============================================================================
struct TextCase
{
    const char* id;
    const char* text;
    const char* shownAs; // nullptr = rejected
    // True when the value was out of range and moved to the nearest limit, which must succeed but
    // leave a note.
    bool clamped;
};

// Runs each text through setParameterFromText, which returns an error or an empty string and fills
// in a note when it clamps. For example, a peak reduction of "-60" is accepted, shows as "-50.0"
// and leaves a note, while "6 dB louder" is refused although it starts with a number.
TEST (RenderParameterText, SetsThroughTheParametersOwnTextForms)
{
    const TextCase cases[] = {
        { "peakReduction", "-35", "-35.0", false },
        { "peakReduction", "-35 dB", "-35.0", false },
        { "peakReduction", "-60", "-50.0", true },
        { "peakReduction", "35", "-10.0", true },
        { "gain", "+6", "+6.0", false },
        { "gain", "-12", "-12.0", false },
        { "gain", "40", "+36.0", true },
        { "hfEmphasis", "40", "40", false },
        { "hfEmphasis", "40%", "40", false },
        { "mode", "Limit", "Limit", false },
        { "mode", "comp", "Comp", false },
        { "mode", "On", "Limit", false },
        { "stereoLink", "Off", "Off", false },
        { "bypass", "On", "On", false },
        { "bypass", "true", "On", false },
        { "gain", "loud", nullptr, false },
        { "gain", "6 dB louder", nullptr, false },
        { "gain", "1.2.3", nullptr, false },
        { "mode", "Maybe", nullptr, false },
        { "bypass", "yes", nullptr, false },
    };

    for (auto& c : cases)
    {
        // A new processor for each case, so a value set by an earlier case cannot make a later one
        // pass.
        TallowAudioProcessor processor;
        juce::String note;
        const auto error = render::setParameterFromText (processor, c.id, c.text, note);
        const auto label = juce::String (c.id) + " '" + c.text + "'";

        if (c.shownAs == nullptr)
        {
            EXPECT_TRUE (error.startsWith ("bad value for --")) << label << ": " << error;
            // A rejected text has no shown value, and shownAs is null, so the checks below must be
            // skipped.
            continue;
        }

        EXPECT_TRUE (error.isEmpty()) << label << ": " << error;
        EXPECT_EQ (processor.parameters.getParameter (c.id)->getCurrentValueAsText(), c.shownAs) << label;
        // Checks both directions: a clamped value must leave a note, and a value in range must
        // not.
        EXPECT_EQ (note.isNotEmpty(), c.clamped) << label << ": " << note;
    }
}
} // namespace
