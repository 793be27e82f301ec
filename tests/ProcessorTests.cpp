#include "TestHelpers.h"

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
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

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
        TallowAudioProcessor p;
        p.setEditorSize (c.width, c.height);
        EXPECT_EQ (p.editorWidth, c.storedWidth);
        EXPECT_EQ (p.editorHeight, c.storedHeight);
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

    Counter counter;
    p.parameters.state.addListener (&counter);
    p.setEditorSize (800, 805);
    EXPECT_EQ (counter.changes, 0);
    p.setEditorSize (801, 805);
    EXPECT_EQ (counter.changes, 1);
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
