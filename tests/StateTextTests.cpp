// A saved state read from text (a session, a preset, the Standalone's settings file): the declared length checked before anything is decoded.
#include "TestHelpers.h"
#include "standalone/StandaloneSettings.h"
#include "state/StateText.h"

using namespace ambrel;

namespace
{
juce::MemoryBlock savedState()
{
    auto p = test::makeProcessor (2, 48000.0, 512, false);
    test::setText (*p, "gain", "+3.5");
    juce::MemoryBlock block;
    p->getStateInformation (block);
    return block;
}

juce::String goodStateText()
{
    return savedState().toBase64Encoding();
}

struct TextCase
{
    const char* what;
    juce::String text;
};

// Each of the first three aborted the host (std::bad_alloc) or took 2 GB in JUCE's decoder.
std::vector<TextCase> damagedTexts()
{
    const auto goodText = goodStateText();
    const auto digits = goodText.fromFirstOccurrenceOf (".", false, false);
    const auto size = savedState().getSize();

    return {
        { "length -1", "-1.VMjLgHQ" },
        { "length 4000000000", "4000000000.VMjLgHQ" },
        { "length 2000000000", "2000000000." + digits },
        { "length 18446744073709551615", "18446744073709551615.VMjLgHQ" },
        { "length a byte too long", juce::String (size + 1) + "." + digits },
        { "length a byte too short", juce::String (size - 1) + "." + digits },
        { "length +5", "+5.VMjLgHQ" },
        { "length in hex", "0x5.VMjLgHQ" },
        { "length with spaces", " 5.VMjLgHQ" },
        { "no length", ".VMjLgHQ" },
        { "no dot", "VMjLgHQ" },
        { "empty", "" },
        { "digits past the alphabet", "5.VMjL*HQ" },
        { "RFC 4648 padding", "5.VMjLgH=" },
        { "a character past ASCII", juce::String::fromUTF8 ("5.VMjLg\xc3\xa9") },
        { "digits cut short", goodText.dropLastCharacters (1) },
        { "a digit added", goodText + "A" },
    };
}
} // namespace

TEST (StateText, DecodesWhatJuceEncodes)
{
    for (const auto size : { 0, 1, 2, 3, 4, 5, 6, 7, 100, 65536 })
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock block ((size_t) size);
        juce::Random random (size);

        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);

        const auto decoded = state::StateText::decodeStateText (block.toBase64Encoding());
        ASSERT_TRUE (decoded.has_value());
        ASSERT_EQ (decoded->getSize(), block.getSize());

        // JUCE's MemoryBlock comparison hands memcmp the null data of an empty block.
        if (size > 0)
        {
            EXPECT_EQ (*decoded, block);
        }
    }

    EXPECT_EQ (state::StateText::decodeStateText (goodStateText()), savedState());
}

TEST (StateText, RefusesALengthTheDigitsDoNotHold)
{
    for (const auto& c : damagedTexts())
        EXPECT_FALSE (state::StateText::decodeStateText (c.text).has_value()) << c.what << ": " << c.text;
}

// The Standalone hands its settings file's state to JUCE's decoder when its window opens;
// a damaged one is dropped first, so that it starts with its defaults.
TEST (StateText, TheStandaloneDropsADamagedSavedStateAndKeepsAGoodOne)
{
    for (const auto& c : damagedTexts())
    {
        SCOPED_TRACE (c.what);
        // JUCE reads the same file into the user settings and into their fallback.
        juce::PropertySet fallback;
        fallback.setValue (standalone::StandaloneSettings::stateKey, c.text);
        juce::PropertySet settings;
        settings.setFallbackPropertySet (&fallback);
        settings.setValue ("audioSetup", "kept");

        EXPECT_EQ (standalone::StandaloneSettings::dropUnreadableState (settings), c.text.isNotEmpty());
        EXPECT_EQ (settings.getValue (standalone::StandaloneSettings::stateKey, "no state"), juce::String()) << "the text JUCE's window reads as none";
        EXPECT_EQ (settings.getValue ("audioSetup"), "kept");
    }

    const auto goodText = goodStateText();
    juce::PropertySet settings;
    settings.setValue (standalone::StandaloneSettings::stateKey, goodText);
    EXPECT_FALSE (standalone::StandaloneSettings::dropUnreadableState (settings));
    EXPECT_EQ (settings.getValue (standalone::StandaloneSettings::stateKey), goodText);

    juce::PropertySet none;
    EXPECT_FALSE (standalone::StandaloneSettings::dropUnreadableState (none));
}

// The VST3 state arrives as bytes, never as text, and is read by StateBlockReader: the same
// texts given as a state block are refused and change nothing.
TEST (StateText, AsAStateBlockTheTextsChangeNothing)
{
    for (const auto& c : damagedTexts())
    {
        SCOPED_TRACE (c.what);
        auto p = test::makeProcessor (2, 48000.0, 512, false);
        test::setText (*p, "gain", "+3.5");
        juce::MemoryBlock before;
        p->getStateInformation (before);

        const auto bytes = c.text.toStdString();
        p->setStateInformation (bytes.data(), (int) bytes.size());

        juce::MemoryBlock after;
        p->getStateInformation (after);
        EXPECT_EQ (after, before);
    }
}
