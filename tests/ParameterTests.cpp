// Tests of the parameter set: the layout hosts see, the value-to-unit mappings, the text forms both ways and the words that turn a switch on.
#include "Parameters.h"
#include "TestHelpers.h"

using namespace ambrel;

namespace
{
// One row for each parameter. The default is given as stored (0 to 1) and as the text a host
// shows, so a change to a mapping breaks the pair even when the stored default stays.
struct ParameterCase
{
    const char* id;
    const char* name;
    float defaultStored;
    const char* defaultText;
    const char* label;
};

// The rows stand in host order, since the first test matches them to the processor's parameters by
// index. The gain default is +10 dB on a scale from -12 to 36: (10 + 12) / 48 = 0.45833334.
const ParameterCase parameterTable[] = {
    { "peakReduction", "Peak Reduction", 0.5f, "-30.0", "dB" },
    { "gain", "Gain", 0.45833334f, "+10.0", "dB" },
    { "mode", "Mode", 0.0f, "Comp", "" },
    { "hfEmphasis", "HF Emphasis", 0.0f, "0", "%" },
    { "stereoLink", "Stereo Link", 1.0f, "On", "" },
    { "bypass", "Bypass", 0.0f, "Off", "" },
};

// Tells the two-state parameters, which snap to 0 or 1, from the continuous ones, which keep the
// value they are given.
bool isSwitch (const juce::String& id)
{
    return id == Parameters::IDs::mode || id == Parameters::IDs::stereoLink || id == Parameters::IDs::bypass;
}

/** The unit's own conversions, chosen by ID as a host chooses a parameter. */
float storedFromText (const juce::String& id, const juce::String& text)
{
    if (id == Parameters::IDs::peakReduction)
        return Parameters::peakReductionFromText (text);

    if (id == Parameters::IDs::gain)
        return Parameters::gainFromText (text);

    if (id == Parameters::IDs::hfEmphasis)
        return Parameters::hfEmphasisFromText (text);

    // An ID that is none of the three above is taken for a switch. Text that is not one of its on
    // words gives 0, so "yes" stores the same as "off".
    return Parameters::meansOn (id, text) ? 1.0f : 0.0f;
}

// The way back from storedFromText(). Together they check the conversions without a processor, and
// the tests then expect the same answers from the parameter itself.
juce::String textFromStored (const juce::String& id, float stored)
{
    if (id == Parameters::IDs::peakReduction)
        return Parameters::peakReductionToText (stored);

    if (id == Parameters::IDs::gain)
        return Parameters::gainToText (stored);

    if (id == Parameters::IDs::hfEmphasis)
        return Parameters::hfEmphasisToText (stored);

    return Parameters::switchToText (id, Parameters::isOn (stored));
}
} // namespace

TEST (Parameters, SixInHostOrderWithNamesDefaultsAndLabels)
{
    TallowAudioProcessor p;
    const auto& params = p.getParameters();
    // An assertion rather than an expectation, because the loop below indexes six parameters and
    // would run past the end of a shorter list.
    ASSERT_EQ (params.size(), 6);

    for (int index = 0; index < 6; ++index)
    {
        const auto& expected = parameterTable[index];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (juce::String (Parameters::IDs::inHostOrder[index]), expected.id);
        EXPECT_EQ (param->getName (100), expected.name);
        EXPECT_EQ (param->getLabel(), expected.label);
        EXPECT_EQ (param->getCurrentValueAsText(), expected.defaultText);
        // getDefaultValue() is normalised, so it is converted to the stored scale before the
        // comparison. The next line checks the separate raw value that the value tree keeps.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), expected.defaultStored);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (expected.id)->load(), expected.defaultStored);
        EXPECT_TRUE (param->isAutomatable());
        EXPECT_FALSE (param->isMetaParameter());
        EXPECT_EQ (param->getVersionHint(), 1);

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);

        // An interval of 0 means no snapping and a skew of 1 a linear range. With ends at 0 and 1,
        // the normalised and the stored value are then the same number, which the later tests rely
        // on when they compare getValue() with stored values.
        if (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr)
        {
            EXPECT_FALSE (isSwitch (expected.id));
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_EQ (range.skew, 1.0f);
        }
        else
        {
            // Whatever is not a float parameter must be a bool one and be listed as a switch, so a
            // new parameter of another type fails here.
            EXPECT_TRUE (isSwitch (expected.id));
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (param), nullptr);
        }
    }

    EXPECT_EQ (p.getBypassParameter(), nullptr) << "bypass is an ordinary parameter, not the host's";
}

TEST (Parameters, StoredValuesStandForDecibelsAndPercent)
{
    struct Case
    {
        float stored, thresholdDb, gainDb, percent;
    };

    // The threshold is -10 - 40 * stored, the gain -12 + 48 * stored and the emphasis 100 *
    // stored. For 11/24 that gives -28.333334 dB, 10 dB and 45.833334 %. The rows include both
    // ends, so a wrong slope or offset shows.
    const Case cases[] = {
        { 0.0f, -10.0f, -12.0f, 0.0f },
        { 0.25f, -20.0f, 0.0f, 25.0f },
        { 0.5f, -30.0f, 12.0f, 50.0f },
        { 11.0f / 24.0f, -28.333334f, 10.0f, 45.833334f },
        { 1.0f, -50.0f, 36.0f, 100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EXPECT_FLOAT_EQ (Parameters::thresholdDb (c.stored), c.thresholdDb);
        EXPECT_FLOAT_EQ (Parameters::gainDb (c.stored), c.gainDb);
        EXPECT_FLOAT_EQ (Parameters::emphasisPercent (c.stored), c.percent);

        // Each inverse has to lead back to the stored value it came from; otherwise a typed number
        // would land on a different setting from the one displayed.
        EXPECT_FLOAT_EQ (Parameters::storedForThresholdDb (c.thresholdDb), c.stored);
        EXPECT_FLOAT_EQ (Parameters::storedForGainDb (c.gainDb), c.stored);
        EXPECT_FLOAT_EQ (Parameters::storedForEmphasisPercent (c.percent), c.stored);
    }

    // Beyond the scale, the stored value stops at its ends.
    EXPECT_EQ (Parameters::storedForThresholdDb (-70.0f), 1.0f);
    // The threshold falls as the stored value rises, so 0 dB, above the -10 dB top, stops at 0,
    // while -70 dB stops at 1.
    EXPECT_EQ (Parameters::storedForThresholdDb (0.0f), 0.0f);
    EXPECT_EQ (Parameters::storedForGainDb (50.0f), 1.0f);
    EXPECT_EQ (Parameters::storedForGainDb (-20.0f), 0.0f);
    EXPECT_EQ (Parameters::storedForEmphasisPercent (-1.0f), 0.0f);

    // A juce::Range runs from low to high, so the threshold's starts at -50 although stored 0
    // stands for -10.
    EXPECT_EQ (Parameters::displayedRange (Parameters::IDs::peakReduction), juce::Range<float> (-50.0f, -10.0f));
    EXPECT_EQ (Parameters::displayedRange (Parameters::IDs::gain), juce::Range<float> (-12.0f, 36.0f));
    EXPECT_EQ (Parameters::displayedRange (Parameters::IDs::hfEmphasis), juce::Range<float> (0.0f, 100.0f));
    // A switch has no numeric scale, and an empty range says so.
    EXPECT_TRUE (Parameters::displayedRange (Parameters::IDs::bypass).isEmpty());
}

TEST (Parameters, TextsShowTheMappedValues)
{
    // One source of truth: what the text says is what the mapping gives, to one decimal.
    for (int step = 0; step <= 1000; ++step)
    {
        const auto stored = (float) step / 1000.0f;
        ASSERT_EQ (Parameters::peakReductionToText (stored), juce::String ((double) Parameters::thresholdDb (stored), 1)) << stored;
        // The gain text puts a plus before values that are not negative, which juce::String does
        // not write, so it is trimmed first. A minus sign stays and is compared.
        ASSERT_EQ (Parameters::gainToText (stored).trimCharactersAtStart ("+"), juce::String ((double) Parameters::gainDb (stored), 1)) << stored;
    }
}

TEST (Parameters, TextToStoredValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float stored;
        // The text shown after the entry. It differs from what was typed where the value was
        // clamped or reformatted: "-60" stores 1 and reads back "-50.0".
        const char* readsBack;
    };

    // Threshold entries are mapped by (-10 - dB) / 40, so "-42.5dB" gives 32.5 / 40 = 0.8125. Text
    // without a number counts as 0 in the parameter's unit and is then clamped: for the gain 0 dB
    // is 0.25, but for the threshold it lies above the top and ends at 0.
    const Case cases[] = {
        { "peakReduction", "-30 dB", 0.5f, "-30.0" },
        { "peakReduction", "-60", 1.0f, "-50.0" },
        { "peakReduction", "5", 0.0f, "-10.0" },
        { "peakReduction", "abc", 0.0f, "-10.0" },
        { "peakReduction", "  -42.5dB", 0.8125f, "-42.5" },
        { "gain", "+10", 0.45833334f, "+10.0" },
        { "gain", "40", 1.0f, "+36.0" },
        { "gain", "-20", 0.0f, "-12.0" },
        { "gain", "0", 0.25f, "+0.0" },
        { "gain", "no number", 0.25f, "+0.0" },
        { "hfEmphasis", "50%", 0.5f, "50" },
        { "hfEmphasis", "150", 1.0f, "100" },
        { "hfEmphasis", "-3", 0.0f, "0" },
        { "mode", " LIMIT ", 1.0f, "Limit" },
        { "mode", "true", 1.0f, "Limit" },
        { "mode", "on", 1.0f, "Limit" },
        { "mode", "1", 1.0f, "Limit" },
        { "mode", "Comp", 0.0f, "Comp" },
        { "mode", "0", 0.0f, "Comp" },
        { "mode", "off", 0.0f, "Comp" },
        { "mode", "", 0.0f, "Comp" },
        { "stereoLink", "ON", 1.0f, "On" },
        { "stereoLink", "yes", 0.0f, "Off" },
        { "stereoLink", "limit", 0.0f, "Off" },
        { "bypass", "ON", 1.0f, "On" },
        { "bypass", " true", 1.0f, "On" },
        { "bypass", "yes", 0.0f, "Off" },
        // Words that read as non-finite numbers: "nan" is no number, infinities lie past the ends.
        { "gain", "nan", 0.25f, "+0.0" },
        { "gain", "-nan", 0.25f, "+0.0" },
        { "gain", "inf", 1.0f, "+36.0" },
        { "gain", "-inf dB", 0.0f, "-12.0" },
        { "gain", "1e300", 1.0f, "+36.0" },
        { "peakReduction", "NaN", 0.0f, "-10.0" },
        { "peakReduction", "-Infinity", 1.0f, "-50.0" },
        { "hfEmphasis", "nan %", 0.0f, "0" },
        { "hfEmphasis", "1e39", 1.0f, "100" },
        { "gain", "1e2222222222", 0.25f, "+0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- \"" + c.text + "\"");
        EXPECT_FLOAT_EQ (storedFromText (c.id, c.text), c.stored);
        EXPECT_EQ (textFromStored (c.id, storedFromText (c.id, c.text)), c.readsBack);

        // The same through the parameter a host sees.
        TallowAudioProcessor p;
        // A new processor for each row keeps an earlier entry from making a later one pass.
        auto& param = test::parameter (p, c.id);

        // Start away from the expected value so that the conversion has to move it.
        test::setRaw (p, c.id, c.stored > 0.5f ? 0.0f : 1.0f);

        // getValueForText() only converts and leaves the parameter alone. The entry that follows
        // must then arrive both in the raw value and in the text.
        EXPECT_FLOAT_EQ (param.getValueForText (c.text), c.stored);
        test::setText (p, c.id, c.text);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (c.id)->load(), c.stored);
        EXPECT_EQ (param.getCurrentValueAsText(), c.readsBack);
    }
}

TEST (Parameters, StoredValueToText)
{
    struct Case
    {
        const char* id;
        float stored;
        const char* text;
    };

    // The threshold at 0.123 is -14.92 dB, shown as -14.9. Gain 0.2497 is about -0.014 dB, which
    // rounds to zero but keeps its sign. Emphasis rounds halves up to whole percent: 12.5 shows 13
    // and 99.5 shows 100, while 99.4 shows 99.
    const Case cases[] = {
        { "peakReduction", 0.0f, "-10.0" },
        { "peakReduction", 0.5f, "-30.0" },
        { "peakReduction", 1.0f, "-50.0" },
        { "peakReduction", 0.123f, "-14.9" },
        { "gain", 0.0f, "-12.0" },
        { "gain", 0.25f, "+0.0" },
        { "gain", 1.0f, "+36.0" },
        { "gain", 0.2497f, "-0.0" }, // between -0.05 and 0: the minus sign stays, no plus is added
        { "hfEmphasis", 0.0f, "0" },
        { "hfEmphasis", 0.125f, "13" },
        { "hfEmphasis", 0.994f, "99" },
        { "hfEmphasis", 0.995f, "100" },
        { "hfEmphasis", 1.0f, "100" },
        { "mode", 1.0f, "Limit" },
        { "mode", 0.0f, "Comp" },
        { "stereoLink", 0.0f, "Off" },
        { "bypass", 1.0f, "On" },
    };

    // One processor serves all rows, because getText() converts the value it is given and sets
    // nothing.
    TallowAudioProcessor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.stored));
        EXPECT_EQ (textFromStored (c.id, c.stored), c.text);

        auto& param = test::parameter (p, c.id);
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.stored), 0), c.text);
        // The second argument is the longest text the host asks for. Even with a limit of 2 the
        // full text must come back, since a cut "-30.0" would read as another value.
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.stored), 2), c.text) << "texts are never shortened";
    }
}

TEST (Parameters, WordsThatTurnASwitchOnOrClearlyOff)
{
    struct Case
    {
        const char* id;
        const char* text;
        // Both are false for a word that means neither, such as "yes". It does not turn the switch
        // on, yet a caller can tell it from a real "off".
        bool on, clearlyOff;
    };

    // The words depend on the switch: "limit" and "comp" belong to the mode alone and mean nothing
    // to the stereo link, while on, off, true, false, 1 and 0 are general.
    const Case cases[] = {
        { "mode", "Limit", true, false },
        { "mode", " LIMIT ", true, false },
        { "mode", "on", true, false },
        { "mode", "TRUE", true, false },
        { "mode", "1", true, false },
        { "mode", "Comp", false, true },
        { "mode", "off", false, true },
        { "mode", "false", false, true },
        { "mode", "0", false, true },
        { "mode", "yes", false, false },
        { "stereoLink", "On", true, false },
        { "stereoLink", "limit", false, false },
        { "stereoLink", "Off", false, true },
        { "stereoLink", "comp", false, false },
        { "bypass", " 1 ", true, false },
        { "bypass", "FALSE", false, true },
        { "bypass", "", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        // The word lists hold trimmed lower-case words, so the lookup needs the same form.
        // meansOn() is given the raw text and has to do this itself, as the " LIMIT " row checks.
        const auto word = juce::String (c.text).trim().toLowerCase();
        EXPECT_EQ (Parameters::meansOn (c.id, c.text), c.on);
        EXPECT_EQ (Parameters::onWords (c.id).contains (word), c.on);
        EXPECT_EQ (Parameters::offWords (c.id).contains (word), c.clearlyOff);
    }

    // Each switch's own texts are among its words.
    for (auto* id : { Parameters::IDs::mode, Parameters::IDs::stereoLink, Parameters::IDs::bypass })
    {
        EXPECT_TRUE (Parameters::meansOn (id, Parameters::switchToText (id, true))) << id;
        EXPECT_TRUE (Parameters::offWords (id).contains (Parameters::switchToText (id, false).toLowerCase())) << id;
    }
}

//==============================================================================
// A value that is not a finite number, from any path that sets a parameter, leaves the
// parameter as it was; a NaN from a host silenced the output and reached the saved state.
namespace
{
struct EntryPoint
{
    const char* what;
    // Takes the normalised value as a host would send it, with no check or clamp of its own, so
    // what is tested is the parameter's own handling.
    std::function<void (juce::RangedAudioParameter&, float normalised)> set;
};

const EntryPoint entryPoints[] = {
    // Hosts' raw paths: the VST3 wrapper's setNormalized and process() and the LV2
    // wrapper's port and patch values call setValueNotifyingHost with the host's number
    // as it came (their jlimit lets a NaN through).
    { "setValueNotifyingHost (VST3, LV2)", [] (auto& param, float v)
      { param.setValueNotifyingHost (v); } },
    { "setValue, then the listeners told", [] (auto& param, float v)
      {
          // setValue() by itself informs no listener, so the second call does. It passes v as
          // given, even when the parameter has kept something else, and listeners must not take
          // over a bad number from it.
          param.setValue (v);
          param.sendValueChangedMessageToListeners (v); } },
    { "gesture from the editor", [] (auto& param, float v)
      {
          param.beginChangeGesture();
          param.setValueNotifyingHost (v);
          param.endChangeGesture(); } },
};

// Comparisons with a NaN are false, so a clamp built from them can let it through; the NaNs here
// vary in sign and in being quiet or signaling. Infinities do compare and would clamp to an end,
// but here they too must be ignored.
const float nonFinite[] = { std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::signaling_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };

/** A stored value other than the parameter's default, as the last finite value it was given. */
float otherThanDefault (const ParameterCase& row)
{
    // A switch takes its opposite, so the stereo link goes from 1 to 0. For the continuous
    // parameters 0.3 differs from all three defaults: 0.5, 0.45833334 and 0.
    return isSwitch (row.id) ? 1.0f - row.defaultStored : 0.3f;
}
} // namespace

TEST (Parameters, ANonFiniteValueFromAnyPathKeepsThePreviousValue)
{
    for (const auto& entry : entryPoints)
    {
        for (const auto& row : parameterTable)
        {
            for (const auto bad : nonFinite)
            {
                SCOPED_TRACE (juce::String (entry.what) + ", " + row.id + " = " + juce::String (bad));

                TallowAudioProcessor p;
                auto& param = test::parameter (p, row.id);

                entry.set (param, bad);
                EXPECT_EQ (param.getValue(), row.defaultStored) << "a fresh parameter keeps its default";

                // With a value other than the default, a parameter that fell back to its default
                // on a bad number would fail, not only one that stored it.
                const auto previous = otherThanDefault (row);
                entry.set (param, previous);
                // If the finite value did not arrive, the checks after the next bad one would say
                // nothing, so the test stops here.
                ASSERT_EQ (param.getValue(), previous);

                entry.set (param, bad);
                EXPECT_EQ (param.getValue(), previous);
                // The raw value is updated separately from the parameter, so it is checked on its
                // own: a NaN could be refused by one and still reach the other.
                EXPECT_EQ (p.parameters.getRawParameterValue (row.id)->load(), param.convertFrom0to1 (previous)) << "the signal path's copy too";
                EXPECT_EQ (param.getCurrentValueAsText(), textFromStored (row.id, param.convertFrom0to1 (previous)));
            }
        }
    }
}

TEST (Parameters, FiniteValuesPastTheEndsAreClamped)
{
    for (const auto& entry : entryPoints)
    {
        for (const auto& row : parameterTable)
        {
            SCOPED_TRACE (juce::String (entry.what) + ", " + row.id);
            TallowAudioProcessor p;
            auto& param = test::parameter (p, row.id);

            // The expected values alternate between 1 and 0 on the same parameter, so after the
            // first step a write that was ignored shows as a failure. Even 1.0e30 is finite and is
            // clamped, where an infinity would be refused. The last two pairs are the ends
            // themselves.
            for (const auto& [given, kept] : { std::pair { 2.0f, 1.0f }, { -1.0f, 0.0f }, { 1.0e30f, 1.0f }, { -1.0e30f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } })
            {
                entry.set (param, given);
                EXPECT_EQ (param.getValue(), kept) << given;
            }
        }
    }
}

// A host that sets a switch to 0.3185 must read back the 0 that acts, as it would after
// loading a state; before, it read back its own fraction.
TEST (Parameters, SwitchesSnapToTheValueThatActs)
{
    for (const auto& entry : entryPoints)
    {
        for (const auto* id : { Parameters::IDs::mode, Parameters::IDs::stereoLink, Parameters::IDs::bypass })
        {
            // The boundary belongs to the upper half: 0.5 becomes 1 and 0.4999 becomes 0. The
            // values next to 0 and 1 must snap as well, so that what is read back is exactly 0 or
            // 1.
            for (const auto& [given, snapped] : { std::pair { 0.3185f, 0.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f }, { 0.75f, 1.0f }, { 1.0e-7f, 0.0f }, { 0.9999999f, 1.0f } })
            {
                SCOPED_TRACE (juce::String (entry.what) + ", " + id + " = " + juce::String (given));
                TallowAudioProcessor p;
                auto& param = test::parameter (p, id);

                entry.set (param, given);
                EXPECT_EQ (param.getValue(), snapped);
                // Both copies must hold the snapped value; otherwise the host could read one
                // setting while the raw value stands for another.
                EXPECT_EQ (p.parameters.getRawParameterValue (id)->load(), snapped);
            }
        }
    }
}

TEST (Parameters, ContinuousValuesAreKeptAsGiven)
{
    for (const auto& entry : entryPoints)
    {
        for (const auto* id : { Parameters::IDs::peakReduction, Parameters::IDs::gain, Parameters::IDs::hfEmphasis })
        {
            SCOPED_TRACE (juce::String (entry.what) + ", " + id);
            TallowAudioProcessor p;
            auto& param = test::parameter (p, id);

            // Compared exactly, because the rounding in the texts must not reach the value: an
            // emphasis of 0.3185 shows as 32 but stays 0.3185. The values close to 0 and 1 must
            // not be pulled to the ends.
            for (const auto given : { 0.3185f, 1.0e-7f, 0.9999999f, 0.5f })
            {
                entry.set (param, given);
                EXPECT_EQ (param.getValue(), given);
            }
        }
    }
}

// What a NaN did downstream: a -6 dBFS sine came out as exactly 0, and the next saved state
// converted a NaN to an integer.
TEST (Parameters, ANaNFromTheHostChangesNeitherTheSoundNorTheSavedState)
{
    constexpr int numSamples = 48000;
    const auto input = test::sine (0.5f, 441.0f, 48000.0);

    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        // Two processors get the same input, and only the second is sent the NaN, so a difference
        // between them can come from nothing else.
        auto reference = test::makeProcessor();
        auto probed = test::makeProcessor();
        test::parameter (*probed, row.id).setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

        const auto expected = test::run (*reference, input, numSamples, 512);
        const auto output = test::run (*probed, input, numSamples, 512);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Two silent outputs would be equal too, so the level is checked first. A NaN level
            // also fails here, as it is not greater than anything.
            EXPECT_GT (output.getRMSLevel (ch, 0, numSamples), 0.01f);
            // The levels are compared exactly: a refused value leaves both processors with the
            // same settings, and the same calculation gives the same result.
            EXPECT_EQ (output.getRMSLevel (ch, 0, numSamples), expected.getRMSLevel (ch, 0, numSamples));
        }

        juce::MemoryBlock saved, savedReference;
        probed->getStateInformation (saved);
        reference->getStateInformation (savedReference);
        // The whole saved block must match, which also catches a change to a setting that this
        // signal does not make audible.
        EXPECT_EQ (saved, savedReference);
    }
}
