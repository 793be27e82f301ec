// Tests of the saved state: the block's layout, the blocks of earlier builds byte for byte, the round trip, damaged and foreign blocks, the loading rules and concurrent saves.
#include "TestHelpers.h"
#include "state/PluginState.h"
#include "state/StateBlockReader.h"

using namespace ambrel;

namespace
{
// The tests compare whole blocks with EXPECT_EQ, so every call returns a fresh, independent copy
// of what the host would store. Two calls with no change in between must give equal bytes, and the
// before-and-after checks below rely on that.
juce::MemoryBlock save (TallowAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Cuts the text out of a block: 8 bytes of header (magic and length) come before it and one zero
// byte follows it, hence the minus 9. The block must hold at least 9 bytes. The length field is
// not consulted, so this suits blocks the processor has just saved, not damaged ones.
juce::String xmlText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** A well-formed state block around any text, as the framework's wrapper writes it. */
juce::MemoryBlock wrap (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The stream writes integers in little-endian order, so this value comes out as the bytes 56
    // 43 32 21, which read as "VC2!".
    out.writeInt (0x21324356);
    // The length counts the UTF-8 bytes of the text only, neither the 8 header bytes nor the
    // closing zero, which the stream operator does not write and which is added by hand below.
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out << xml;
    out.writeByte (0);
    // The stream grows the block in larger steps than it needs. Flushing trims it to the bytes
    // written, and that has to happen before the return, because the stream's destructor runs only
    // after the return value has been formed.
    out.flush();
    return block;
}

// The declaration, the single space after it and the missing line breaks follow the form that
// FreshBlockLayout expects of a real save. The attributes and children go in unescaped, so callers
// pass finished XML.
juce::String paramsXml (const juce::String& rootName, const juce::String& rootAttributes, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootName + " " + rootAttributes + ">" + children + "</" + rootName + ">";
}

// The values are on the 0 to 1 scale, not in display units. Gain and bypass are both 1, which the
// tables below expect back as 1.0f when nothing else interferes.
const juce::String allSix = "<PARAM id=\"peakReduction\" value=\"0.25\"/><PARAM id=\"gain\" value=\"1\"/>"
                            "<PARAM id=\"mode\" value=\"1\"/><PARAM id=\"hfEmphasis\" value=\"0.75\"/>"
                            "<PARAM id=\"stereoLink\" value=\"0\"/><PARAM id=\"bypass\" value=\"1\"/>";

void load (TallowAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Reads the atomic value behind the parameter, which gives an exact number to compare where the
// display text would round it.
float raw (TallowAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

/** The settings the saved "changed" project was made with. */
void changeSettings (TallowAudioProcessor& p)
{
    // These values produced changed.state, and the byte-for-byte tests replay them, so altering
    // any of them breaks the match with that file. Each differs from what a fresh processor shows,
    // for instance gain +3.5 against +10.0 and 800 by 805 against 706 by 711.
    test::setText (p, "peakReduction", "-42");
    test::setText (p, "gain", "+3.5");
    test::setText (p, "mode", "Limit");
    test::setText (p, "hfEmphasis", "65");
    test::setText (p, "stereoLink", "Off");
    test::setText (p, "bypass", "On");
    p.setEditorSize (800, 805);
}
} // namespace

TEST (State, FreshBlockLayout)
{
    TallowAudioProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Stops the test here if the block is too short, since the checks below index the header and
    // the last byte directly.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlText (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS uiW=\"706\" uiH=\"711\">")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    // The length in characters stops at the first zero and counts a multi-byte character once, so
    // it equals the byte count only when the text is plain ASCII with no zero inside.
    EXPECT_EQ (text.length(), (int) block.getSize() - 9) << "no zero byte inside the text";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    // Sorted so that the test fixes which parameters are saved but not the order of the children.
    // The byte-for-byte tests against the saved files do hold the order.
    ids.sort (false);
    EXPECT_EQ (ids.joinIntoString (","), "bypass,gain,hfEmphasis,mode,peakReduction,stereoLink");

    // Saving runs on the host's thread and leaves the live tree alone: the size is in the
    // block only.
    EXPECT_FALSE (p.parameters.state.hasProperty ("uiW"));
}

TEST (State, RoundTripCarriesParametersAndEditorSize)
{
    TallowAudioProcessor source;
    test::setText (source, "peakReduction", "-42");
    test::setText (source, "gain", "+3.5");
    test::setText (source, "mode", "Limit");
    test::setText (source, "hfEmphasis", "65");
    test::setText (source, "stereoLink", "Off");
    test::setText (source, "bypass", "On");
    source.setEditorSize (800, 805);
    const auto block = save (source);
    // Checked in the text as well as after loading, so that a size which is saved wrongly and read
    // back with the same mistake would still show.
    EXPECT_TRUE (xmlText (block).contains ("uiW=\"800\" uiH=\"805\""));

    TallowAudioProcessor restored;
    load (restored, block);

    for (auto* id : { "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" })
    {
        EXPECT_EQ (raw (restored, id), raw (source, id)) << id;
        EXPECT_EQ (test::text (restored, id), test::text (source, id)) << id;
    }

    EXPECT_EQ (restored.editorWidth, 800);
    EXPECT_EQ (restored.editorHeight, 805);
    // Stronger than the value checks above: attribute order, child order and the spelling of each
    // number must survive the trip too.
    EXPECT_EQ (save (restored), block) << "a loaded state saves back byte for byte";
}

TEST (State, DamagedOrForeignBlocksChangeNothing)
{
    // Builds a block from literal byte values. One byte is copied from each int, which is its low
    // byte on a little-endian machine.
    auto blockOf = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock b;
        for (auto x : bytes)
            b.append (&x, 1);
        return b;
    };

    // Takes the block by value, so the shared good block stays intact while bytes 4 to 7, the
    // length field, are overwritten in the copy.
    auto withLength = [] (juce::MemoryBlock b, juce::uint32 length)
    {
        b.copyFrom (&length, 4, 4);
        return b;
    };

    // Its 900 by 906 and its gain of 1 both differ from the 700 by 705 and +20 set on the
    // processor in the loop, so a block that was wrongly accepted would be noticed.
    const auto good = wrap (paramsXml ("PARAMS", "uiW=\"900\" uiH=\"906\"", allSix));

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // Most cases spoil one thing in the good block. The length of 60 cuts its text inside the root
    // tag: 38 bytes of declaration, a space, then <PARAMS uiW="900" uiH, ending just before the
    // equals sign. 0x80000010 is negative when read as a signed 32-bit int, and the eight-byte
    // block announces one byte of text that is not there.
    const Case cases[] = {
        { "empty", {} },
        { "four bytes", blockOf ({ 0x56, 0x43, 0x32, 0x21 }) },
        { "eight bytes", blockOf ({ 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 }) },
        { "other magic", [&]
          { auto b = good; static_cast<char*> (b.getData())[0] = 'X'; return b; }() },
        { "length zero", withLength (good, 0) },
        { "negative length", withLength (good, 0x80000010u) },
        { "broken xml", wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS uiW=\"900\"><PARAM id=") },
        { "not xml", wrap ("hello, host") },
        { "other root", wrap (paramsXml ("SETTINGS", "uiW=\"900\" uiH=\"906\"", allSix)) },
        { "zero byte at the start of the text", [&]
          { auto b = good; static_cast<char*> (b.getData())[8] = 0; return b; }() },
        { "random bytes", []
          { juce::MemoryBlock b (300); juce::Random r (5); r.fillBitsRandomly (b.getData(), b.getSize()); return b; }() },
        { "text cut short by its length", withLength (good, 60) },
    };

    // The control for the table: if the unspoiled block were refused as well, the refusals below
    // would prove nothing about the damage.
    ASSERT_NE (state::StateBlockReader::read (good.getData(), (int) good.getSize()), nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the foreign root is a readable block; it is refused for what it holds.
        const auto wellFormed = juce::String (c.what) == "other root";
        // The expectation hangs on the label of the case, so renaming "other root" in the table
        // would turn it around.
        EXPECT_EQ (state::StateBlockReader::read (c.block.getData(), (int) c.block.getSize()) != nullptr, wellFormed);

        TallowAudioProcessor p;
        test::setText (p, "gain", "+20");
        p.setEditorSize (700, 705);
        const auto before = save (p);

        load (p, c.block);

        // Comparing whole saves covers all parameters and the size at once. The checks after it
        // show which part moved if this one fails.
        EXPECT_EQ (save (p), before);
        EXPECT_EQ (p.editorWidth, 700);
        EXPECT_EQ (p.editorHeight, 705);
        EXPECT_EQ (test::text (p, "gain"), "+20.0");
    }
}

TEST (State, LoadingRules)
{
    struct Case
    {
        const char* what;
        juce::String xml;
        int width, height;
        float gain, bypass;
    };

    // A child that is present but has no value resets its parameter to the default, whereas a
    // child that is absent leaves the parameter alone. Both rules are tested in the table below.
    const auto noGainValue = juce::String ("<PARAM id=\"gain\"/><PARAM id=\"mode\" value=\"0\"/>");

    // Width and height are handled separately: with uiW="abc" and uiH="300" the width stays at the
    // 1000 set beforehand while the height becomes 300. A size of 100 by 100 is raised to 235 by
    // 237. A gain of 7 is limited to 1, and bypass, a switch, takes 0.2 to its lower step, 0.
    const Case cases[] = {
        { "all six and a size", paramsXml ("PARAMS", "uiW=\"900\" uiH=\"906\"", allSix), 900, 906, 1.0f, 1.0f },
        { "lower-case root", paramsXml ("params", "uiW=\"640\" uiH=\"650\"", allSix), 640, 650, 1.0f, 1.0f },
        { "no bypass child keeps bypass", paramsXml ("PARAMS", "uiW=\"900\" uiH=\"906\"", "<PARAM id=\"gain\" value=\"0.5\"/>"), 900, 906, 0.5f, 1.0f },
        { "gain without value takes its default", paramsXml ("PARAMS", "", noGainValue), 1000, 1001, 0.45833334f, 1.0f },
        { "uiW not a number is ignored", paramsXml ("PARAMS", "uiW=\"abc\" uiH=\"300\"", allSix), 1000, 300, 1.0f, 1.0f },
        { "small size is raised to the minimum", paramsXml ("PARAMS", "uiW=\"100\" uiH=\"100\"", allSix), 235, 237, 1.0f, 1.0f },
        { "uiH missing", paramsXml ("PARAMS", "uiW=\"555\"", allSix), 555, 1001, 1.0f, 1.0f },
        { "value out of range is limited", paramsXml ("PARAMS", "", "<PARAM id=\"gain\" value=\"7\"/><PARAM id=\"bypass\" value=\"0.2\"/>"), 1000, 1001, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TallowAudioProcessor p;
        // Bypass is off by default, so starting with it on separates "kept" (1) from "reset to the
        // default" (0). The size of 1000 by 1001 does the same for the editor, whose fresh size is
        // 706 by 711.
        test::setText (p, "bypass", "On");
        p.setEditorSize (1000, 1001);

        load (p, wrap (c.xml));

        EXPECT_EQ (p.editorWidth, c.width);
        EXPECT_EQ (p.editorHeight, c.height);
        EXPECT_FLOAT_EQ (raw (p, "gain"), c.gain);
        EXPECT_FLOAT_EQ (raw (p, "bypass"), c.bypass);
    }
}

TEST (State, ForeignContentInALoadedTreeIsKeptAndSavedAgain)
{
    TallowAudioProcessor p;
    // Three things here are not the processor's own: the lower-case root name, the theme attribute
    // and the ratio parameter. Each must come back out of the next save, so a project from another
    // program loses nothing by passing through.
    load (p, wrap (paramsXml ("params", "uiW=\"700\" uiH=\"705\" theme=\"dark\"", allSix + "<PARAM id=\"ratio\" value=\"4\"/>")));
    const auto text = xmlText (save (p));

    EXPECT_TRUE (text.contains ("<params uiW=\"700\" uiH=\"705\" theme=\"dark\">")) << text;
    EXPECT_TRUE (text.contains ("<PARAM id=\"ratio\" value=\"4\"/>")) << text;
}

TEST (State, ConcurrentSavesAndResizesStayConsistent)
{
    // The host may save on its own thread while the editor reports sizes on the message thread.
    TallowAudioProcessor p;
    // Set before the thread starts, because the fresh size of 706 by 711 differs by 5 and a save
    // made before the first resize would fail the check for 3.
    p.setEditorSize (400, 403);
    std::atomic<bool> stop { false };

    std::thread resizer ([&]
                         {
                             // Every pair written here differs by exactly 3, so a save that mixed
                             // two calls shows itself: width 400 from one step with height 404
                             // from the next gives 4.
                             for (int i = 0; ! stop; ++i)
                                 p.setEditorSize (400 + i % 500, 403 + i % 500); });

    for (int i = 0; i < 2000; ++i)
    {
        const auto block = save (p);
        const auto xml = juce::parseXML (xmlText (block));
        ASSERT_NE (xml, nullptr);
        const auto w = xml->getIntAttribute ("uiW"), h = xml->getIntAttribute ("uiH");
        EXPECT_EQ (h - w, 3) << "width and height saved from the same call: " << w << " x " << h;

        // One mixed pair is enough to fail the test. Leaving the loop, not the function, lets the
        // code below stop and join the thread.
        if (h - w != 3)
            break;
    }

    // The flag has to be raised before the join, as the resizer loops until it sees it. The join
    // in turn comes before the processor and the flag go out of scope, since the thread uses both
    // by reference.
    stop = true;
    resizer.join();
}

//==============================================================================
namespace
{
/** The framework's wrapper around any bytes, which need not be UTF-8. */
juce::MemoryBlock wrapBytes (const std::string& text)
{
    // Takes a std::string so that invalid UTF-8 reaches the block unchanged; going through
    // juce::String, as wrap does, would not guarantee that. The layout is the same, with the magic
    // written as characters.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);

    out.flush();
    return block;
}

std::string repeated (const std::string& piece, int times)
{
    std::string result;
    result.reserve (piece.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += piece;

    return result;
}

// Each attribute gets its own name, as XML forbids repeats: a count of 2 gives <PARAMS a0="1"
// a1="1"/>. The text is therefore well formed, and only the number of attributes is unusual.
std::string manyAttributes (int count)
{
    std::string text = "<PARAMS";

    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"1\"";

    return text + "/>";
}

// The levels are counted below the root, and each opened element is closed again: 2 gives
// <PARAMS><a><a></a></a></PARAMS>.
std::string nested (int levels)
{
    return "<PARAMS>" + repeated ("<a>", levels) + repeated ("</a>", levels) + "</PARAMS>";
}

// The value is inserted as it stands, without escaping, so a case can place raw invalid bytes in
// it. With no root attributes given, the block carries no editor size and the size set beforehand
// must survive the load.
std::string withParam (const char* id, const char* value, const char* rootAttributes = "")
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS ") + rootAttributes + "><PARAM id=\"" + id + "\" value=\"" + value + "\"/></PARAMS>";
}

std::string withSize (const char* width, const char* height)
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS uiW=\"") + width + "\" uiH=\"" + height + "\"/>";
}

/** What a processor holds before each case: nothing at its default, so that "left as
    it was" and "set to the default" differ. */
struct Before
{
    static constexpr int width = 700, height = 705;

    static void apply (TallowAudioProcessor& p)
    {
        // Mode and bypass are not set here, and no case in the table lists a value for them. A
        // case that did would need them moved off their defaults first.
        test::setRaw (p, "peakReduction", 0.3f);
        test::setRaw (p, "gain", 0.625f);
        test::setRaw (p, "hfEmphasis", 0.6f);
        test::setRaw (p, "stereoLink", 0.0f);
        p.setEditorSize (width, height);
    }
};

// For a damaged block the whole save is compared before and after. Otherwise only the parameters
// listed in rawValues are compared with a number, though all six must still be finite.
struct HostileBlock
{
    const char* what;
    juce::MemoryBlock block;
    bool damaged;                                            // then nothing at all may change
    std::vector<std::pair<const char*, float>> rawValues {}; // after loading
    // An entry that gives no size thus expects the 700 by 705 from Before to be left as it was.
    int width = Before::width, height = Before::height;
};

std::vector<HostileBlock> hostileBlocks()
{
    // "VC2!", the length, "<PARAMS>" and one stray lead byte, with no zero after it.
    juce::MemoryBlock strayLeadByte;
    // 17 bytes: 4 of magic, 4 of length, 8 for the root tag and the stray byte. The length field
    // says 9, so it is truthful and only the text is bad. The count must be given because the
    // literal contains zeros, and it leaves out the literal's own terminator.
    strayLeadByte.append ("VC2!\x09\0\0\0<PARAMS>\xf9", 17);

    // Three outcomes are kept apart. Damaged blocks are refused whole; an unreadable or non-finite
    // number leaves its parameter alone; a finite one is limited, so 1e300 gives a gain of 1. The
    // exponent cases show the edge: 0.5e-0001 is read as 0.05, while the ten-digit exponent counts
    // as unreadable. A width of 99999999999 ends at the maximum of 1884 instead of wrapping round,
    // and width and height are limited independently, as 3 by 5000 becoming 235 by 1896 shows.
    return {
        // Text that is not UTF-8 sent JUCE's decoder past the end of the block.
        { "stray lead byte after the root tag", strayLeadByte, true },
        { "invalid UTF-8 in a value", wrapBytes (withParam ("gain", "0.5\xc3\x28")), true },
        { "overlong UTF-8", wrapBytes (withParam ("gain", "\xc0\xaf")), true },
        // Recursion in JUCE's parser overflowed the stack.
        { "recursive entity", wrapBytes ("<!DOCTYPE PARAMS [<!ENTITY a \"x&a;\">]><PARAMS uiW=\"&a;\"/>"), true },
        { "40,000 nested elements", wrapBytes (nested (40000)), true },
        // A processing instruction inside the root made JUCE's parser loop for ever.
        { "processing instruction in the root", wrapBytes ("<PARAMS><?x?>a</PARAMS>"), true },
        // These took seconds of the host's thread.
        { "40,000 attributes on the root", wrapBytes (manyAttributes (40000)), true },
        { "20,000 nesting levels", wrapBytes (nested (20000)), true },
        { "three levels", wrapBytes ("<PARAMS><PARAM id=\"gain\" value=\"1\"><x/></PARAM></PARAMS>"), true },
        // Values that are not finite numbers leave the parameter as it was.
        { "gain nan", wrapBytes (withParam ("gain", "nan")), false, { { "gain", 0.625f } } },
        { "peakReduction nan", wrapBytes (withParam ("peakReduction", "nan")), false, { { "peakReduction", 0.3f } } },
        { "hfEmphasis nan", wrapBytes (withParam ("hfEmphasis", "nan")), false, { { "hfEmphasis", 0.6f } } },
        { "stereoLink nan", wrapBytes (withParam ("stereoLink", "nan")), false, { { "stereoLink", 0.0f } } },
        { "gain inf", wrapBytes (withParam ("gain", "inf")), false, { { "gain", 0.625f } } },
        { "gain -inf", wrapBytes (withParam ("gain", "-inf")), false, { { "gain", 0.625f } } },
        { "gain not a number", wrapBytes (withParam ("gain", "loud")), false, { { "gain", 0.625f } } },
        // Finite values outside the range are limited to it.
        { "gain 1e300", wrapBytes (withParam ("gain", "1e300")), false, { { "gain", 1.0f } } },
        { "hfEmphasis -5", wrapBytes (withParam ("hfEmphasis", "-5")), false, { { "hfEmphasis", 0.0f } } },
        // Found by fuzzing: an exponent of ten digits overflowed an int inside JUCE's number reader.
        { "gain with a ten-digit exponent", wrapBytes (withParam ("gain", "0.5e2222222222")), false, { { "gain", 0.625f } } },
        { "gain with a four-digit exponent", wrapBytes (withParam ("gain", "0.5e-0001")), false, { { "gain", 0.05f } } },
        // The editor size is limited on loading, and ignored when it is not a number.
        { "width of the lowest int", wrapBytes (withSize ("-2147483648", "705")), false, {}, 235, 705 },
        { "width past any int", wrapBytes (withSize ("99999999999", "705")), false, {}, 1884, 705 },
        { "width 1e300", wrapBytes (withSize ("1e300", "705")), false, {}, 1884, 705 },
        { "height nan", wrapBytes (withSize ("800", "nan")), false, {}, 800, 705 },
        { "height huge, width tiny", wrapBytes (withSize ("3", "5000")), false, {}, 235, 1896 },
    };
}
} // namespace

TEST (State, HostileBlocksAreReadSafely)
{
    for (const auto& c : hostileBlocks())
    {
        SCOPED_TRACE (c.what);
        TallowAudioProcessor p;
        Before::apply (p);
        const auto before = save (p);

        load (p, c.block);

        if (c.damaged)
        {
            EXPECT_EQ (save (p), before) << "a damaged block changes nothing";
        }

        for (const auto& [id, value] : c.rawValues)
            EXPECT_FLOAT_EQ (raw (p, id), value) << id;

        // Covers the parameters a case does not list, so a bad number that landed in the wrong one
        // would be found too.
        for (auto* id : { "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" })
            EXPECT_TRUE (std::isfinite (raw (p, id))) << id;

        EXPECT_EQ (p.editorWidth, c.width);
        EXPECT_EQ (p.editorHeight, c.height);

        // What is saved next is plain numbers again.
        const auto text = xmlText (save (p));
        // A search of the whole text works because no tag, attribute or parameter name in these
        // blocks contains either sequence of letters. A new parameter whose name did would fail
        // here for no other reason.
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
        EXPECT_TRUE (text.contains ("uiW=\"" + juce::String (c.width) + "\" uiH=\"" + juce::String (c.height) + "\"")) << text;
    }
}

//==============================================================================
namespace
{
/** A state block saved by an earlier build, kept in tests/data/state. */
juce::MemoryBlock savedBlock (const char* name)
{
    juce::MemoryBlock block;
    // A file that cannot be read is recorded as a failure with its name, but the block is still
    // returned and the calling test carries on.
    EXPECT_TRUE (juce::File (AMBREL_TEST_DATA_DIR).getChildFile ("state").getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

// Does nothing, but gives fresh.state a function to point to. A nullptr there would mark it as
// another program's file and drop it from the byte-for-byte save test.
void leaveDefaults (TallowAudioProcessor&) {}

struct SavedProject
{
    const char* file;
    void (*savedWith) (TallowAudioProcessor&); // nullptr: written by another program
    // Display texts, compared only for the parameters listed. The foreign project lists two.
    std::vector<std::pair<const char*, const char*>> texts;
    int width, height;
};

const SavedProject savedProjects[] = {
    { "fresh.state", leaveDefaults, { { "peakReduction", "-30.0" }, { "gain", "+10.0" }, { "mode", "Comp" }, { "hfEmphasis", "0" }, { "stereoLink", "On" }, { "bypass", "Off" } }, 706, 711 },
    { "changed.state", changeSettings, { { "peakReduction", "-42.0" }, { "gain", "+3.5" }, { "mode", "Limit" }, { "hfEmphasis", "65" }, { "stereoLink", "Off" }, { "bypass", "On" } }, 800, 805 },
    { "foreign.state", nullptr, { { "gain", "+36.0" }, { "mode", "Limit" } }, 1200, 1208 },
};

/** What a processor holds before a saved project is loaded into it: a fresh one with one
    setting changed, and one with every setting changed. */
const std::pair<const char*, void (*) (TallowAudioProcessor&)> startingPoints[] = {
    { "fresh but for the gain", [] (TallowAudioProcessor& p)
      { test::setText (p, "gain", "-5"); } },
    { "every setting changed", changeSettings },
};
} // namespace

TEST (State, SavedBlocksMatchTheProjectsOfEarlierBuildsByteForByte)
{
    // Projects saved by earlier builds hold these bytes; a new build must write the same.
    for (const auto& project : savedProjects)
    {
        // Only the projects this processor can recreate from settings are compared here; the
        // foreign one is covered by the load test below.
        if (project.savedWith == nullptr)
            continue;

        SCOPED_TRACE (project.file);
        TallowAudioProcessor p;
        project.savedWith (p);
        EXPECT_EQ (save (p), savedBlock (project.file));
    }
}

// Including blocks saved before the state reader was made strict: projects of that time must
// load as they did, whatever the processor held before, and save back byte for byte.
TEST (State, ProjectsSavedEarlierLoadTheirSettingsAndSaveBackByteForByte)
{
    for (const auto& project : savedProjects)
    {
        for (const auto& [startName, start] : startingPoints)
        {
            SCOPED_TRACE (juce::String (project.file) + ", loaded into a processor " + startName);
            const auto block = savedBlock (project.file);

            TallowAudioProcessor p;
            start (p);
            load (p, block);

            for (const auto& [id, text] : project.texts)
                EXPECT_EQ (test::text (p, id), text) << id;

            // The raw values are compared as well, because the texts are rounded: two slightly
            // different settings can both show as -42.0.
            if (project.savedWith != nullptr)
            {
                TallowAudioProcessor expected;
                project.savedWith (expected);

                for (auto* id : { "peakReduction", "gain", "mode", "hfEmphasis", "stereoLink", "bypass" })
                {
                    EXPECT_EQ (raw (p, id), raw (expected, id)) << id;
                    EXPECT_EQ (test::text (p, id), test::text (expected, id)) << id;
                }
            }

            EXPECT_EQ (p.editorWidth, project.width);
            EXPECT_EQ (p.editorHeight, project.height);
            // Holds from both starting points, so nothing of the processor's earlier state may
            // leak into the save.
            EXPECT_EQ (save (p), block) << xmlText (save (p)) << "\n"
                                        << xmlText (block);
        }
    }
}

//==============================================================================
namespace
{
/** Where a processor may stand when a format adapter saves it with values still to arrive:
    fresh, or holding a project of an earlier build (whose text the tree keeps). */
const std::pair<const char*, const char*> pendingStartingPoints[] = {
    { "a fresh processor", nullptr },
    { "changed.state loaded", "changed.state" },
    { "foreign.state loaded", "foreign.state" },
};

void startFrom (TallowAudioProcessor& p, const char* savedProject)
{
    if (savedProject != nullptr)
        load (p, savedBlock (savedProject));
}

std::vector<float> rawValues (TallowAudioProcessor& p)
{
    std::vector<float> values;

    // Walks the same list that the pending values are indexed by, so position n here and entry n
    // there mean the same parameter.
    for (auto* id : Parameters::IDs::inHostOrder)
        values.push_back (raw (p, id));

    return values;
}
} // namespace

TEST (State, ASaveWithValuesStillToArriveIsTheSaveOnceTheyHave)
{
    // Switches included at values between their steps, as a host may write them.
    for (const auto& [startName, project] : pendingStartingPoints)
    {
        for (size_t index = 0; index < std::size (Parameters::IDs::inHostOrder); ++index)
        {
            for (const auto value : { 0.0f, 0.001f, 0.3185f, 0.5f, 0.75f, 1.0f })
            {
                SCOPED_TRACE (juce::String (startName) + ", " + Parameters::IDs::inHostOrder[index] + " at " + juce::String (value));

                TallowAudioProcessor withPending;
                startFrom (withPending, project);
                const auto before = rawValues (withPending);

                state::PendingValues pending;
                // Only one entry is filled. As the result must equal a save in which only that
                // parameter has moved, the entries left alone have to count as nothing pending.
                pending[index] = value;
                juce::MemoryBlock savedWithPending;
                withPending.saveStateWith (savedWithPending, pending);
                // The pending value belongs in the block only. The live parameters are left for
                // the value itself to change when it arrives.
                EXPECT_EQ (rawValues (withPending), before) << "the save changed a parameter";

                TallowAudioProcessor arrived;
                startFrom (arrived, project);
                // The reference: the same value delivered the ordinary way. This relies on the
                // processor's parameter order matching inHostOrder. A switch given 0.3185 settles
                // on a step here, and the save with the pending value must show that same step.
                arrived.getParameters()[(int) index]->setValueNotifyingHost (value);

                EXPECT_EQ (savedWithPending, save (arrived)) << xmlText (savedWithPending) << "\n"
                                                             << xmlText (save (arrived));
            }
        }
    }
}

TEST (State, PendingValuesThatAreTheCurrentOnesLeaveAProjectByteForByte)
{
    for (const auto& project : savedProjects)
    {
        SCOPED_TRACE (project.file);
        const auto block = savedBlock (project.file);
        TallowAudioProcessor p;
        load (p, block);

        state::PendingValues pending;

        // Fills every entry, unlike the test above, with the value the parameter already has.
        // Rewriting a number that has not changed could alter its spelling in the file, which the
        // comparison of bytes below would catch.
        for (size_t index = 0; index < pending.size(); ++index)
            pending[index] = p.getParameters()[(int) index]->getValue();

        juce::MemoryBlock saved;
        p.saveStateWith (saved, pending);
        EXPECT_EQ (saved, block) << xmlText (saved);
    }
}
