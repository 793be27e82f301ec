// Tests of the processor itself: its answers to the host, the bus layouts, the editor size, and the parameters reaching the signal path.
#include "Parameters.h"
#include "TestHelpers.h"
#include "dsp/Leveler.h"

using namespace ambrel;

// The processor is built directly and never prepared, so these answers must hold from construction
// on, before any sample rate or block size is given.
TEST (Processor, FixedAnswersToTheHost)
{
    TallowAudioProcessor p;
    EXPECT_EQ (p.getName(), "Marrow Ambrel");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    // There is a single program, so selecting index 3 leaves 0 current and the rename is dropped.
    // Index 7 is out of range and still gets the name "Default".
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (7), "Default");

    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

// Matching input and output is not enough to be accepted: 5.1 and LCR match on both sides and are
// still refused.
TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        juce::Array<Set> inputs, outputs;
        bool accepted;
    };

    const Case cases[] = {
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "disabled input, stereo output", { Set::disabled() }, { Set::stereo() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "5.1 to 5.1", { Set::create5point1() }, { Set::create5point1() }, false },
        { "LCR to LCR", { Set::createLCR() }, { Set::createLCR() }, false },
    };

    TallowAudioProcessor p;

    for (const auto& c : cases)
    {
        // The layout is filled by hand and only asked about. The query leaves the processor's own
        // buses as they are, so one instance serves the whole table.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

// The floor is 235 wide and 237 high, and it also catches zero and negative sizes. A size one
// pixel above it, 236 by 238, is stored unchanged.
TEST (Processor, SetEditorSizeAppliesTheFloorAndMirrorsIntoTheState)
{
    struct Case
    {
        int width, height, storedWidth, storedHeight;
    };

    const Case cases[] = {
        { 100, 100, 235, 237 },
        { 236, 238, 236, 238 },
        { 0, -5, 235, 237 },
        { 1884, 1896, 1884, 1896 },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps a size stored by the case before from satisfying the
        // checks.
        TallowAudioProcessor p;
        p.setEditorSize (c.width, c.height);
        EXPECT_EQ (p.editorWidth, c.storedWidth);
        EXPECT_EQ (p.editorHeight, c.storedHeight);
        // A missing property reads as 0 after the cast, so these two lines also fail when the size
        // reaches the members but not the tree.
        EXPECT_EQ ((int) p.parameters.state.getProperty ("uiW"), c.storedWidth);
        EXPECT_EQ ((int) p.parameters.state.getProperty ("uiH"), c.storedHeight);
    }
}

TEST (Processor, SetEditorSizeWithTheSameSizeIsSilentToTreeListeners)
{
    struct Counter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    };

    TallowAudioProcessor p;
    p.setEditorSize (800, 805);

    // The listener is attached after the first 800 by 805 call, so the property writes of that
    // call are not counted.
    Counter counter;
    p.parameters.state.addListener (&counter);
    p.setEditorSize (800, 805);
    EXPECT_EQ (counter.changes, 0);
    // Only the width differs, 801 against 800. The unchanged height must not notify, hence 1
    // change and not 2.
    p.setEditorSize (801, 805);
    EXPECT_EQ (counter.changes, 1);
    // The tree keeps a bare pointer to the listener, and counter is destroyed before the processor
    // because it is declared later, so it has to be detached first.
    p.parameters.state.removeListener (&counter);
}

TEST (Processor, FreshStateTreeHasNoEditorSizeUntilOneIsStoredOrSaved)
{
    TallowAudioProcessor p;
    EXPECT_EQ (p.editorWidth, 706);
    EXPECT_EQ (p.editorHeight, 711);
    EXPECT_FALSE (p.parameters.state.hasProperty ("uiW"));
    EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMS");
}

TEST (Processor, OutputGainFollowsItsText)
{
    // The loop needs one element type for the whole list. std::pair deduces const char* from each
    // literal, so texts of different lengths still fit together.
    for (auto [text, db] : { std::pair { "-12", -12.0f }, { "0", 0.0f }, { "+10", 10.0f }, { "+36", 36.0f } })
    {
        auto p = test::makeProcessor (2, 48000.0);
        test::setText (*p, "gain", text);
        // At -60 dBFS the leveling adds no reduction, which leaves the output gain as the only
        // change. Even +36 dB, a factor of about 63, brings the sample only to 0.063. The right
        // channel is divided by its negative input, so the ratio is positive as long as polarity
        // is kept.
        const auto out = test::run (*p, test::constant (0.001f, -0.001f), 4096, 512);
        EXPECT_NEAR (test::toDb (out.getSample (0, 4095) / 0.001f), db, 1.0e-3f) << text;
        EXPECT_NEAR (test::toDb (out.getSample (1, 4095) / -0.001f), db, 1.0e-3f) << text;
    }
}

TEST (Processor, ParameterChangesActAtTheNextBlockAsSteps)
{
    auto p = test::makeProcessor (2, 48000.0);
    test::setText (*p, "gain", "0");
    test::setText (*p, "peakReduction", "-50");
    const auto x = 0.001f; // -60 dBFS, below every threshold
    auto out = test::run (*p, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 511), x, 1.0e-7f);

    test::setText (*p, "gain", "+6");
    // The first sample of the second run must already be 0.001 * 1.995 = 0.001995. A gain that
    // ramped from the old setting would start near 0.001.
    out = test::run (*p, test::constant (x, x), 512, 512);
    EXPECT_NEAR (out.getSample (0, 0), x * std::pow (10.0f, 6.0f / 20.0f), 1.0e-7f) << "no ramp";
}

TEST (Processor, LevelsWithTheSettingsTheParametersShow)
{
    // The processor hands the leveling pass the mapped values of its parameters, bit for bit.
    struct Case
    {
        const char *peakReduction, *gain, *mode, *hfEmphasis, *stereoLink;
    };

    const Case cases[] = {
        { "-30", "+10", "Comp", "0", "On" },
        { "-42.5", "+3.7", "Limit", "65", "Off" },
        { "-17", "-4", "Limit", "100", "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.peakReduction) + " " + c.gain + " " + c.mode + " " + c.hfEmphasis + " " + c.stereoLink);
        auto p = test::makeProcessor (2, 44100.0, 256);
        test::setText (*p, "peakReduction", c.peakReduction);
        test::setText (*p, "gain", c.gain);
        test::setText (*p, "mode", c.mode);
        test::setText (*p, "hfEmphasis", c.hfEmphasis);
        test::setText (*p, "stereoLink", c.stereoLink);

        // The expected settings are rebuilt from the raw parameter values through the Parameters
        // mappings. Emphasis and link are handed over as loaded, without a mapping. A change to
        // how the processor maps a parameter must be repeated here.
        dsp::Leveler::Settings settings;
        settings.thresholdDb = Parameters::thresholdDb (p->peakReductionParam->load());
        settings.outputGainDb = Parameters::gainDb (p->gainParam->load());
        settings.limit = Parameters::isOn (p->modeParam->load());
        settings.emphasis = p->hfEmphasisParam->load();
        settings.link = p->stereoLinkParam->load();

        dsp::Leveler leveler;
        leveler.prepare (44100.0f);
        leveler.setSettings (settings);

        const auto signal = test::noise (0.9f, 5);
        const juce::ScopedNoDenormals noDenormals; // as the processor runs it
        const auto out = test::run (*p, signal, 8192, 256);
        // The reference run uses the same signal, length and block size as the processor, so block
        // boundaries fall on the same samples in both and exact equality can be asked for.
        const auto expected = test::run (
            2,
            [&leveler] (juce::AudioBuffer<float>& b)
            { leveler.process (b); },
            signal,
            8192,
            256);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 8192; ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}
