// The LV2 adapter driven directly: port values against the renderer's options, bad port values, the real-time run, state and its precedence over ports.
#include "AllocationCounter.h"
#include "Lv2AdapterHost.h"
#include "TestHelpers.h"
#include "lv2/Lv2RunPieces.h"

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace ambrel;

namespace
{
struct PortCase
{
    const char* symbol;
    float portValue;
    const char* optionText; // what the renderer's option (the parameter's text entry) is given
};

const PortCase portCases[] {
    { "peakReduction", -35.0f, "-35" },
    { "peakReduction", -10.0f, "-10" },
    { "peakReduction", -50.0f, "-50" },
    { "peakReduction", -30.7f, "-30.7" },
    { "peakReduction", -80.0f, "-80" },
    { "peakReduction", 3.0f, "3" },
    { "gain", 4.0f, "+4" },
    { "gain", -12.0f, "-12" },
    { "gain", 36.0f, "36" },
    { "gain", 10.0f, "+10" },
    { "gain", 0.1f, "0.1" },
    { "gain", 99.0f, "99" },
    { "hfEmphasis", 40.0f, "40" },
    { "hfEmphasis", 12.5f, "12.5" },
    { "hfEmphasis", 100.0f, "100" },
    { "hfEmphasis", -5.0f, "-5" },
    { "mode", 1.0f, "Limit" },
    { "mode", 0.0f, "Comp" },
    { "stereoLink", 0.0f, "Off" },
    { "stereoLink", 1.0f, "On" },
    { "bypass", 1.0f, "On" },
};

class PortValue : public ::testing::TestWithParam<PortCase>
{
};

TEST_P (PortValue, StoresWhatTheSameNumberGivesTheRenderersOption)
{
    const auto& c = GetParam();
    test::Lv2AdapterHost host;
    host.control (c.symbol) = c.portValue;
    host.run (64);

    auto& parameter = test::parameter (host.processor(), c.symbol);
    EXPECT_EQ (parameter.getValue(), parameter.convertTo0to1 (parameter.getValueForText (c.optionText))) << c.symbol << " = " << c.portValue;
}

INSTANTIATE_TEST_SUITE_P (Lv2Ports, PortValue, ::testing::ValuesIn (portCases));

//==============================================================================
struct PortIndexCase
{
    uint32_t portIndex;
    std::optional<int> parameterPort;
};

// Every parameter port, the ports on either side of them, and indices that no signed
// arithmetic may touch: a host's port_event may carry any uint32_t.
const PortIndexCase portIndexCases[] {
    { lv2::PortIndex::firstParameter, 0 },
    { lv2::PortIndex::firstParameter + 5, 5 },
    { lv2::PortIndex::audioOut + 1, std::nullopt },
    { lv2::PortIndex::eventsIn, std::nullopt },
    { lv2::PortIndex::audioIn, std::nullopt },
    { lv2::PortIndex::count, std::nullopt },
    { 0x7FFFFFFFu, std::nullopt },
    { 0x80000000u, std::nullopt },
    { 0x80000004u, std::nullopt },
    { 0xFFFFFFFCu, std::nullopt },
    { 0xFFFFFFFFu, std::nullopt },
};

// The compiler evaluates these, and a signed overflow is an error there in any build.
static_assert (! lv2::parameterPortNumber (0x80000000u).has_value());
static_assert (! lv2::parameterPortNumber (0xFFFFFFFFu).has_value());

TEST (Lv2Ports, OnlyParameterPortIndicesNameAParameter)
{
    for (const auto& c : portIndexCases)
        EXPECT_EQ (lv2::parameterPortNumber (c.portIndex), c.parameterPort) << "port index " << c.portIndex;

    for (uint32_t i = 0; i < (uint32_t) lv2::numParameterPorts; ++i)
        EXPECT_EQ (lv2::parameterPortNumber (lv2::PortIndex::firstParameter + i), (int) i);
}

TEST (Lv2Ports, AValueThatIsNotANumberLeavesTheParameterAsItWas)
{
    test::Lv2AdapterHost host;
    host.control ("gain") = 4.0f;
    host.control ("mode") = 1.0f;
    host.run (64);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        host.control ("gain") = bad;
        host.control ("mode") = bad;
        host.run (64);

        EXPECT_EQ (test::text (host.processor(), "gain"), "+4.0") << bad;
        EXPECT_EQ (test::text (host.processor(), "mode"), "Limit") << bad;

        for (const auto sample : host.output (0))
            ASSERT_TRUE (std::isfinite (sample));
    }

    // The state saved afterwards holds the last good values.
    auto fresh = test::Lv2AdapterHost();
    ASSERT_EQ (fresh.restoreState (host.saveState()), LV2_STATE_SUCCESS);
    EXPECT_EQ (test::text (fresh.processor(), "gain"), "+4.0");
}

TEST (Lv2Ports, OnlyAPortThatChangedSetsItsParameter)
{
    // The editor (or a restored state) changed the gain; the host's port still holds the
    // value it had, and must not undo the change at the next run.
    test::Lv2AdapterHost host;
    host.run (64);
    test::setText (host.processor(), "gain", "+20");
    host.run (64);
    EXPECT_EQ (test::text (host.processor(), "gain"), "+20.0");

    host.control ("gain") = -3.0f;
    host.run (64);
    EXPECT_EQ (test::text (host.processor(), "gain"), "-3.0");
}

//==============================================================================
TEST (Lv2Run, NeverAllocatesWhateverThePortsAndBlocksDo)
{
    test::Lv2AdapterHost host (256);
    host.run (4096); // sizes the test's own buffers, outside the count
    auto &threshold = host.control ("peakReduction"), &gain = host.control ("gain"), &mode = host.control ("mode"),
         &emphasis = host.control ("hfEmphasis"), &link = host.control ("stereoLink"), &bypass = host.control ("bypass");

    test::ScopedAllocationCounter counter;

    for (int block = 0; block < 40; ++block)
    {
        threshold = -20.0f - (float) (block % 7);
        gain = (float) (block % 5);
        mode = (float) (block % 2);
        emphasis = (float) (block * 3 % 100);
        link = (float) (block / 3 % 2);
        bypass = (float) (block / 5 % 2);
        host.enabled = block % 11 == 10 ? 0.0f : 1.0f;

        if (block % 13 == 12)
            host.plugin->activate(); // the reset comes with the next run

        // Longer than the host announced (processed in pieces), shorter, and empty.
        host.plugin->run ((uint32_t) (block % 4 == 0 ? 4096 : block % 4 == 1 ? 17
                                                          : block % 4 == 2   ? 256
                                                                             : 0));
    }

    EXPECT_EQ (counter.count(), 0u);
}

//==============================================================================
struct RunPiecesCase
{
    uint32_t numSamples, maximumLength;
};

// Runs near 2^32 frames, where a sum of offset and piece length no longer fits in 32 bits,
// and ordinary ones. A host may pass any uint32_t.
const RunPiecesCase runPiecesCases[] {
    { 0xFFFFFFFFu, 65536 },
    { 0xFFFF0000u, 65536 },
    { 0xFFFF0001u, 65536 },
    { 0xFFFFFFFFu, 4096 },
    { 0xFFFFFFFFu, 0x80000000u },
    { 0xFFFFFFFFu, 0xFFFFFFFFu },
    { 0xFFFFFFFEu, 0xFFFFFFFFu },
    { 4096, 512 },
    { 17, 512 },
    { 0, 512 },
    { 5, 0 }, // no maximum at all is taken as pieces of one frame
};

void PrintTo (const RunPiecesCase& c, std::ostream* os) { *os << c.numSamples << " frames in pieces of " << c.maximumLength; }

class RunPiecesWalk : public ::testing::TestWithParam<RunPiecesCase>
{
};

TEST_P (RunPiecesWalk, CoversTheRunInOrderAndEnds)
{
    const auto& c = GetParam();
    const auto maximumLength = std::max<uint64_t> (c.maximumLength, 1);
    const auto expectedPieces = (c.numSamples + maximumLength - 1) / maximumLength;

    lv2::RunPieces pieces (c.numSamples, c.maximumLength);
    uint64_t covered = 0, count = 0;

    // A walk that started over would never end: it is stopped one piece past the last.
    while (const auto piece = pieces.next())
    {
        if (++count > expectedPieces)
        {
            ADD_FAILURE() << "piece " << count << " of " << expectedPieces << " at offset " << piece->offset;
            break;
        }

        if (piece->offset != covered || piece->length == 0 || piece->length > maximumLength)
        {
            ADD_FAILURE() << "piece " << count << " is " << piece->length << " frames at " << piece->offset << ", after " << covered << " frames";
            break;
        }

        covered += piece->length;
    }

    EXPECT_EQ (count, expectedPieces);
    EXPECT_EQ (covered, c.numSamples);
}

INSTANTIATE_TEST_SUITE_P (Lv2Run, RunPiecesWalk, ::testing::ValuesIn (runPiecesCases), [] (const auto& caseInfo)
                          { return "Run" + std::to_string (caseInfo.param.numSamples) + "InPiecesOf" + std::to_string (caseInfo.param.maximumLength); });

TEST (Lv2Run, ARunLongerThanAnnouncedSoundsAsOneOfTheAnnouncedLength)
{
    // A host without options, or one that breaks its word, gets its run processed in pieces.
    test::Lv2AdapterHost announced (4096), overrun (64);
    announced.run (4096, 0.9f);
    overrun.run (4096, 0.9f);

    EXPECT_EQ (overrun.output (0), announced.output (0));
    EXPECT_EQ (overrun.output (1), announced.output (1));
}

TEST (Lv2Run, SoundsTheSameWhereverTheHostPutsTheAudio)
{
    // The adapter levels in the host's outputs where it can. A host may give each output
    // its own input's memory (in place); one that gives an output another channel's input
    // must still have that input read before it is overwritten.
    enum class Layout
    {
        separate,
        inPlace,
        crossed
    };

    constexpr int block = 512, blocks = 12;

    const auto render = [] (Layout layout)
    {
        test::Lv2AdapterHost host (block);
        host.run (block); // takes the ports' defaults
        std::array<std::vector<float>, 4> memory;
        memory.fill (std::vector<float> ((size_t) block));
        std::array<std::vector<float>, 2> result;

        for (int b = 0; b < blocks; ++b)
        {
            // Inputs in memory[0] and [1]; outputs in [2] and [3], or where the layout puts them.
            std::array<float*, 2> in { memory[0].data(), memory[1].data() }, out { memory[2].data(), memory[3].data() };

            if (layout == Layout::inPlace)
                out = in;
            else if (layout == Layout::crossed)
                out = { in[1], in[0] };

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    in[(size_t) ch][i] = 0.9f * std::sin ((float) (b * block + i) * (ch == 0 ? 0.031f : 0.047f));

            for (uint32_t ch = 0; ch < 2; ++ch)
            {
                host.plugin->connect (ch, in[ch]);
                host.plugin->connect (ch + 2, out[ch]);
            }

            host.plugin->run (block);

            for (size_t ch = 0; ch < 2; ++ch)
                result[ch].insert (result[ch].end(), out[ch], out[ch] + block);
        }

        return result;
    };

    const auto expected = render (Layout::separate);
    EXPECT_LT (*std::min_element (expected[0].begin(), expected[0].end()), -0.01f); // it made sound

    for (auto layout : { Layout::inPlace, Layout::crossed })
    {
        SCOPED_TRACE (layout == Layout::inPlace ? "in place" : "crossed");
        EXPECT_EQ (render (layout), expected);
    }
}

TEST (Lv2Run, APluginBypassedBeforeItFirstRunsStartsBypassedWithoutAFade)
{
    test::Lv2AdapterHost host;
    host.control ("bypass") = 1.0f;
    host.control ("gain") = 20.0f;
    host.run (2048, 0.5f);

    EXPECT_EQ (host.output (0), host.input (0));
    EXPECT_EQ (host.output (1), host.input (1));
}

TEST (Lv2Run, WithoutAnyHostFeatureItRunsAndRefusesOnlyState)
{
    test::Lv2AdapterHost host (0, 44100.0, false);
    host.control ("gain") = 6.0f;
    host.run (10000, 0.9f);
    EXPECT_EQ (test::text (host.processor(), "gain"), "+6.0");
    EXPECT_EQ (host.latency, 0.0f);

    for (const auto sample : host.output (1))
        ASSERT_TRUE (std::isfinite (sample));

    EXPECT_TRUE (host.saveState().empty());
}

//==============================================================================
TEST (Lv2State, SavesAndRestoresTheSettingsAndTheEditorSize)
{
    test::Lv2AdapterHost original;
    original.control ("peakReduction") = -41.0f;
    original.control ("mode") = 1.0f;
    original.run (64);
    original.processor().setEditorSize (800, 805);

    test::Lv2AdapterHost reopened;
    ASSERT_EQ (reopened.restoreState (original.saveState()), LV2_STATE_SUCCESS);
    EXPECT_EQ (test::text (reopened.processor(), "peakReduction"), "-41.0");
    EXPECT_EQ (test::text (reopened.processor(), "mode"), "Limit");
    EXPECT_EQ (reopened.processor().editorWidth, 800);
    EXPECT_EQ (reopened.processor().editorHeight, 805);
}

TEST (Lv2State, TheStateWinsOverPortsTheHostDidNotChangeSince)
{
    // A session saved before the parameters were ports: the host restores the state and
    // leaves every port at its default.
    test::Lv2AdapterHost original;
    test::setText (original.processor(), "gain", "+22");
    const auto saved = original.saveState();

    test::Lv2AdapterHost reopened;
    ASSERT_EQ (reopened.restoreState (saved), LV2_STATE_SUCCESS);
    reopened.run (64);
    EXPECT_EQ (test::text (reopened.processor(), "gain"), "+22.0");

    // A port the host sets afterwards (a port-value preset, automation) wins.
    reopened.control ("gain") = 1.0f;
    reopened.run (64);
    EXPECT_EQ (test::text (reopened.processor(), "gain"), "+1.0");
}

TEST (Lv2State, ASessionComesBackTheSameWhicheverTheHostRestoresFirst)
{
    test::Lv2AdapterHost original;
    original.control ("peakReduction") = -44.0f;
    original.control ("gain") = 2.5f;
    original.control ("hfEmphasis") = 70.0f;
    original.control ("stereoLink") = 0.0f;
    original.run (64);
    original.processor().setEditorSize (900, 906);
    const auto saved = original.saveState();
    const std::map<const char*, float> ports { { "peakReduction", -44.0f }, { "gain", 2.5f }, { "hfEmphasis", 70.0f }, { "stereoLink", 0.0f } };

    for (const auto portsFirst : { true, false })
    {
        test::Lv2AdapterHost reopened;

        if (portsFirst)
            for (const auto& [symbol, value] : ports)
                reopened.control (symbol) = value;

        ASSERT_EQ (reopened.restoreState (saved), LV2_STATE_SUCCESS);

        if (! portsFirst)
            for (const auto& [symbol, value] : ports)
                reopened.control (symbol) = value;

        reopened.run (64);

        for (const auto id : { "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" })
            EXPECT_EQ (test::text (reopened.processor(), id), test::text (original.processor(), id)) << id << (portsFirst ? ", ports first" : ", state first");

        EXPECT_EQ (reopened.processor().editorWidth, 900);
        EXPECT_EQ (reopened.processor().editorHeight, 906);
    }
}

//==============================================================================
/** Counts what the processor's parameters tell their listeners: every value a port gives. */
struct ParameterChanges : juce::AudioProcessorParameter::Listener
{
    explicit ParameterChanges (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ParameterChanges() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    int count = 0;
};

std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** What the host does between the last run and a save, which comes before the next run. */
struct SaveBeforeRunCase
{
    const char* name;
    std::function<void (test::Lv2AdapterHost&)> hostDoes;
    const char* savedGain;
    int changesAtTheNextRun; // parameter values the next run sets, each once
};

std::map<std::string, std::string> stateWithGain (const char* gain)
{
    test::Lv2AdapterHost other;
    test::setText (other.processor(), "gain", gain);
    return other.saveState();
}

const SaveBeforeRunCase saveBeforeRunCases[] {
    { "APortWritten", [] (auto& host)
      { host.control ("gain") = 5.0f; },
      "+5.0",
      1 },
    { "PortsWrittenOverAndOver", [] (auto& host)
      {
          for (const auto value : { 5.0f, -7.0f, 30.0f, 2.5f })
          {
              host.control ("gain") = value;
              host.control ("peakReduction") = value - 40.0f;
              host.control ("mode") = value > 0.0f ? 1.0f : 0.0f;
          }
      },
      "+2.5",
      3 },
    { "APortWrittenWithNoNumber", [] (auto& host)
      { host.control ("gain") = std::numeric_limits<float>::quiet_NaN(); },
      "+10.0",
      0 },
    // The editor's change stays, as the next run keeps it: the port holds the value seen last.
    { "TheEditorsChangeWithAPortWrittenBackToItsValue", [] (auto& host)
      {
          test::setText (host.processor(), "gain", "+22");
          host.control ("gain") = 6.0f;
          host.control ("gain") = 10.0f;
      },
      "+22.0",
      0 },
    // The editor's change coming back from the host as a port value is not rounded through
    // the port's unit: 0.001 is -11.952 dB, which reads back as 0.00100000703 (the state is
    // compared byte for byte with the one saved after the run).
    { "APortStandingForTheEditorsChange", [] (auto& host)
      {
          test::parameter (host.processor(), "gain").setValueNotifyingHost (0.001f);
          host.control ("gain") = lv2::parameterPorts()[1].portValueFor (0.001f);
      },
      "-12.0",
      0 },
    // A restore takes the ports as they are then: only a port written after it is a change.
    { "AStateRestoredWithThePortsLeftAsTheyWere", [] (auto& host)
      {
          host.control ("gain") = 5.0f;
          host.run (64);
          host.control ("peakReduction") = -45.0f;
          host.restoreState (stateWithGain ("+3"));
      },
      "+3.0",
      0 },
    { "AStateRestoredThenAPortWritten", [] (auto& host)
      {
          host.restoreState (stateWithGain ("+3"));
          host.control ("gain") = 6.0f;
      },
      "+6.0",
      1 },
};

void PrintTo (const SaveBeforeRunCase& c, std::ostream* os) { *os << c.name; }

class Lv2SaveBeforeTheNextRun : public ::testing::TestWithParam<SaveBeforeRunCase>
{
};

TEST_P (Lv2SaveBeforeTheNextRun, HoldsWhatThatRunWillApplyAndLeavesItToTheRun)
{
    const auto& c = GetParam();
    test::Lv2AdapterHost host;
    host.run (64);
    c.hostDoes (host);

    const auto before = parameterValues (host.processor());
    ParameterChanges changes (host.processor());
    const auto saved = host.saveState();

    EXPECT_EQ (changes.count, 0) << "the save changed a parameter";
    EXPECT_EQ (parameterValues (host.processor()), before);

    test::Lv2AdapterHost reopened;
    ASSERT_EQ (reopened.restoreState (saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (test::text (reopened.processor(), "gain"), c.savedGain);

    host.run (64);
    EXPECT_EQ (changes.count, c.changesAtTheNextRun);
    EXPECT_EQ (host.saveState(), saved) << "the state saved after the run differs";

    host.run (64);
    EXPECT_EQ (changes.count, c.changesAtTheNextRun) << "a port applied again";
}

INSTANTIATE_TEST_SUITE_P (Lv2State, Lv2SaveBeforeTheNextRun, ::testing::ValuesIn (saveBeforeRunCases), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

//==============================================================================
/** A state text as the host hands it back, made from the plug-in's own block or from bytes. */
using StateTextMaker = std::function<std::string()>;

struct RestoreCase
{
    const char* name;
    StateTextMaker text;
    LV2_State_Status status;
    const char* gainAfter; // the gain is "+7.0" before the restore
};

std::string base64Of (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding().toStdString();
}

std::string savedStateWithGain (const char* gain)
{
    test::Lv2AdapterHost other;
    test::setText (other.processor(), "gain", gain);
    return other.saveState()[lv2::Plugin::stateKey().toStdString()];
}

/** A block in the state block's wrapper ("VC2!" and a 32-bit length) that declares and holds
    far more than any state: zeros after the header. */
juce::MemoryBlock wrapperDeclaring (juce::uint32 bytes)
{
    juce::MemoryBlock block (bytes + 8, true);
    const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356), juce::ByteOrder::swapIfBigEndian (bytes) };
    block.copyFrom (header, 0, sizeof (header));
    return block;
}

std::vector<RestoreCase> restoreCases()
{
    return {
        { "AStateThePluginSaved", []
          { return savedStateWithGain ("+3"); },
          LV2_STATE_SUCCESS,
          "+3.0" },
        // Base-64 that decodes, to bytes that are no state block: the processor refuses them.
        { "Base64OfBytesThatAreNoStateBlock", []
          { return base64Of (juce::MemoryBlock ("not a state block, only text", 28)); },
          LV2_STATE_ERR_UNKNOWN,
          "+7.0" },
        { "Base64OfABlockDeclaring48MB", []
          { return base64Of (wrapperDeclaring (48 * 1000 * 1000)); },
          LV2_STATE_ERR_UNKNOWN,
          "+7.0" },
        { "Base64OfNoBytesAtAll", []
          { return std::string ("0."); },
          LV2_STATE_ERR_UNKNOWN,
          "+7.0" },
        // Refused before it is decoded.
        { "BadBase64", []
          { return std::string ("5.VMjL!!"); },
          LV2_STATE_ERR_UNKNOWN,
          "+7.0" },
    };
}

void PrintTo (const RestoreCase& c, std::ostream* os) { *os << c.name; }

class Lv2Restore : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (Lv2Restore, SaysWhetherItRestoredAndChangesNothingWhenItRefuses)
{
    const auto& c = GetParam();
    const auto text = c.text();

    test::Lv2AdapterHost host;
    test::setText (host.processor(), "gain", "+7");
    test::setText (host.processor(), "mode", "Limit");
    host.processor().setEditorSize (700, 705);

    EXPECT_EQ (host.restoreState ({ { lv2::Plugin::stateKey().toStdString(), text } }), c.status);
    EXPECT_EQ (test::text (host.processor(), "gain"), c.gainAfter);

    if (c.status != LV2_STATE_SUCCESS)
    {
        EXPECT_EQ (test::text (host.processor(), "mode"), "Limit");
        EXPECT_EQ (host.processor().editorWidth, 700);
    }
}

INSTANTIATE_TEST_SUITE_P (Lv2State, Lv2Restore, ::testing::ValuesIn (restoreCases()), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param.name); });

TEST (Lv2State, ADamagedStateTextIsRefusedAndChangesNothing)
{
    const auto key = ambrel::lv2::Plugin::stateKey().toStdString();

    for (const std::string text : { "-1.VMjLgHQ", "4000000000.VMjLgHQ", "2000000000.VMjLgHQ", "99.abc", "", ".", "12", "x1.VMjLgHQ", "5.VMjL\xc3\xa9", "5.VMjLgH\xf0" })
    {
        test::Lv2AdapterHost host;
        test::setText (host.processor(), "gain", "+7");

        EXPECT_NE (host.restoreState ({ { key, text } }), LV2_STATE_SUCCESS) << text;
        EXPECT_EQ (test::text (host.processor(), "gain"), "+7.0") << text;
    }
}

} // namespace
