// The state block's own XML reader against JUCE's parser, on good, damaged and hostile text.
#include "state/StateBlockReader.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

using namespace ambrel;

namespace
{
// A null result means the text was refused. The length is passed along with the pointer, so the
// reader does not depend on a terminating zero.
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return state::StateBlockReader::parseText (text.data(), text.size());
}

/** The tree JUCE's own parser makes of the same text. */
juce::ValueTree juceTree (const std::string& text)
{
    // Text that JUCE refuses becomes an invalid tree, which is not equivalent to a tree built from
    // a real element, so such a text fails the comparison.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

std::string repeated (const std::string& piece, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += piece;

    return result;
}
} // namespace

// The cases sit on both sides of the limits. F4 8F BF BF is U+10FFFF and passes, while F4 90 80 80
// would be U+110000 and fails. C0 AF and E0 80 AF both spell the slash, 2F, in more bytes than it
// needs, and ED A0 80 is the surrogate U+D800.
TEST (StateBlockReader, Utf8Validation)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };

    const Case cases[] = {
        { "ASCII", "plain", true },
        { "two bytes", "\xc3\xa9", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes", "\xf0\x9f\x98\x80", true },
        { "last code point", "\xf4\x8f\xbf\xbf", true },
        { "lone continuation", "\x80", false },
        { "lead byte at the end", "ab\xc3", false },
        { "four-byte lead cut short", "\xf0\x9f\x98", false },
        { "lead byte 0xF9", "\xf9", false },
        { "overlong slash", "\xc0\xaf", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead without continuation", "\xc3\x28", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (state::StateBlockReader::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

// The texts vary what may differ without changing the tree: either kind of quote, white space
// around names and equals signs, an empty element or a start and end tag, and decimal or
// hexadecimal character references.
TEST (StateBlockReader, ReadsWhatTheFrameworkWritesAsJuceWould)
{
    // Every text here is in the plug-in's shape, and the reader must build the very tree
    // that JUCE's parser builds from it.
    const char* const texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS uiW=\"706\" uiH=\"711\"><PARAM id=\"gain\" value=\"0.4583333432674408\"/></PARAMS>",
        "<PARAMS/>",
        "<params uiW='640'><PARAM id='mode' value='1'></PARAM></params>",
        "  <PARAMS\n\tuiW = \"1\" >\r\n <PARAM id=\"x\"/>\n</PARAMS >\n",
        "<PARAMS theme=\"&amp;&lt;&gt;&quot;&apos; &#233;&#xE9;&#x1F600;&#9;&#10;\"/>",
        "<PARAMS name=\"caf\xc3\xa9\"/>",
        "<PARAMS><PARAM id=\"ratio\" value=\"4\"/><OTHER a:b=\"1\" c-d=\"2\" _e=\"3\"/></PARAMS>",
    };

    for (auto* text : texts)
    {
        const auto mine = parse (text);
        // Stops the test here, because the next line dereferences the element.
        ASSERT_NE (mine, nullptr) << text;
        // Comparing trees and not text leaves quoting, spacing and escapes out of it. Type,
        // properties and children have to agree.
        EXPECT_TRUE (juce::ValueTree::fromXml (*mine).isEquivalentTo (juceTree (text))) << text;
    }
}

TEST (StateBlockReader, EscapesWrittenByTheFrameworkReadBack)
{
    // Foreign attributes that a loaded tree brought along are written again with JUCE's
    // escapes, so every one of those must read back to the same text.
    juce::ValueTree tree ("PARAMS");
    // Holds the markup characters, both quotes, tab, line feed, carriage return, and characters of
    // two, three and four UTF-8 bytes. A hex escape swallows any hex digits that follow it, so a
    // space comes after the last byte of each character.
    const juce::String awkward = juce::String::fromUTF8 ("a&b<c>d\"e'f\tg\nh\ri caf\xc3\xa9 \xf0\x9f\x98\x80 \xe2\x82\xac");
    tree.setProperty ("note", awkward, nullptr);
    // The value is a number in this tree but text in the one read back. 0.25 is exact in binary,
    // so its written form names the same number and the two compare equal.
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "gain" }, { "value", 0.25f } }), nullptr);

    const auto text = tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto read = parse (text);

    ASSERT_NE (read, nullptr) << text;
    EXPECT_EQ (read->getStringAttribute ("note"), awkward);
    EXPECT_TRUE (juce::ValueTree::fromXml (*read).isEquivalentTo (tree));
}

// Several of these texts are well-formed XML, such as the comment, the CDATA section and the three
// nested levels. They are refused because the reader accepts only one root with a single level of
// children and no text between the tags.
TEST (StateBlockReader, RefusesWhatIsNotThePluginsShape)
{
    struct Case
    {
        const char* what;
        std::string text;
    };

    // The counts 65 and 257 are literals, so raising maximumAttributes or maximumChildren that far
    // makes these cases fail. The generated attributes are named a0 to a64, all different, so the
    // duplicate rule is not what refuses them. The last text exceeds the byte limit by its 14
    // bytes of markup.
    const Case cases[] = {
        { "empty", "" },
        { "only white space", "  \n" },
        { "only a declaration", "<?xml version=\"1.0\"?>" },
        { "doctype", "<!DOCTYPE PARAMS><PARAMS/>" },
        { "entity declaration", "<!DOCTYPE PARAMS [<!ENTITY a \"x\">]><PARAMS uiW=\"&a;\"/>" },
        { "undeclared entity", "<PARAMS uiW=\"&a;\"/>" },
        { "comment", "<PARAMS><!-- hi --></PARAMS>" },
        { "CDATA", "<PARAMS><![CDATA[x]]></PARAMS>" },
        { "processing instruction", "<PARAMS><?x?></PARAMS>" },
        { "byte-order mark", "\xef\xbb\xbf<PARAMS/>" },
        { "stylesheet instruction", "<?xml-stylesheet href=\"a\"?><PARAMS/>" },
        { "declaration not at the start", "<PARAMS/><?xml version=\"1.0\"?>" },
        { "text in the root", "<PARAMS>a</PARAMS>" },
        { "text in a child", "<PARAMS><PARAM>a</PARAM></PARAMS>" },
        { "three levels", "<PARAMS><PARAM><x/></PARAM></PARAMS>" },
        { "two roots", "<PARAMS/><PARAMS/>" },
        { "trailing text", "<PARAMS/>x" },
        { "unclosed root", "<PARAMS>" },
        { "mismatched end tag", "<PARAMS></PARAM>" },
        { "attribute twice", "<PARAMS a=\"1\" a=\"2\"/>" },
        { "attribute without quotes", "<PARAMS a=1/>" },
        { "attributes run together", "<PARAMS a=\"1\"b=\"2\"/>" },
        { "unterminated value", "<PARAMS a=\"1/>" },
        { "raw < in a value", "<PARAMS a=\"<\"/>" },
        { "character reference to zero", "<PARAMS a=\"&#0;\"/>" },
        { "character reference past Unicode", "<PARAMS a=\"&#x110000;\"/>" },
        { "character reference to a surrogate", "<PARAMS a=\"&#xD800;\"/>" },
        { "character reference without digits", "<PARAMS a=\"&#;\"/>" },
        { "ampersand alone", "<PARAMS a=\"&\"/>" },
        { "control character", "<PARAMS a=\"\x01\"/>" },
        { "name with a dot", "<PARAMS a.b=\"1\"/>" },
        { "name starting with a digit", "<1PARAMS/>" },
        { "very long name", "<PARAMS " + std::string (200, 'a') + "=\"1\"/>" },
        { "65 attributes", "<PARAMS" + []
                               { std::string s; for (int i = 0; i < 65; ++i) s += " a" + std::to_string (i) + "=\"1\""; return s; }()
                               + "/>" },
        { "257 children", "<PARAMS>" + repeated ("<PARAM/>", 257) + "</PARAMS>" },
        { "text longer than the limit", "<PARAMS a=\"" + std::string (state::StateBlockReader::maximumTextBytes, 'x') + "\"/>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parse (c.text), nullptr) << c.what;
}

TEST (StateBlockReader, LimitsAreInclusive)
{
    std::string attributes;

    // The names must differ, since a repeated attribute is refused whatever the count.
    for (int i = 0; i < state::StateBlockReader::maximumAttributes; ++i)
        attributes += " a" + std::to_string (i) + "=\"1\"";

    EXPECT_NE (parse ("<PARAMS" + attributes + "/>"), nullptr);
    EXPECT_NE (parse ("<PARAMS>" + repeated ("<PARAM/>", state::StateBlockReader::maximumChildren) + "</PARAMS>"), nullptr);

    // Measures the 14 bytes of markup around an empty value. Filling the value with the limit
    // minus 14 bytes makes the whole text exactly maximumTextBytes long, the longest that is still
    // read.
    const std::string frame = "<PARAMS a=\"\"/>";
    EXPECT_NE (parse ("<PARAMS a=\"" + std::string (state::StateBlockReader::maximumTextBytes - frame.size(), 'x') + "\"/>"), nullptr);
}

TEST (StateBlockReader, Wrapper)
{
    const std::string text = "<PARAMS uiW=\"1\"/>";

    // Lays out a block as four magic bytes, a 32-bit length and the text. The length is given
    // apart from the body so that a case can state a wrong one.
    const auto block = [&] (const char* magic, juce::int32 length, const std::string& body)
    {
        juce::MemoryBlock b;
        b.append (magic, 4);
        // The length is stored little-endian, so it is swapped on a big-endian machine before its
        // bytes are copied.
        juce::uint32 le = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        b.append (&le, 4);
        b.append (body.data(), body.size());
        return b;
    };

    const auto read = [] (const juce::MemoryBlock& b)
    { return state::StateBlockReader::read (b.getData(), (int) b.getSize()); };

    // Adding '\0' to a std::string appends a real zero byte. The length counts the 17 bytes of
    // text and leaves that zero out.
    EXPECT_NE (read (block ("VC2!", (int) text.size(), text + '\0')), nullptr);
    EXPECT_NE (read (block ("VC2!", 100000, text)), nullptr) << "a length past the end is cut to the bytes present";
    // Five bytes leave only "<PARA", which is no complete element. Zero and negative lengths are
    // refused as well.
    EXPECT_EQ (read (block ("VC2!", 5, text + '\0')), nullptr) << "the length field cuts the text";
    EXPECT_EQ (read (block ("VC2?", (int) text.size(), text + '\0')), nullptr);
    EXPECT_EQ (read (block ("VC2!", 0, text + '\0')), nullptr);
    EXPECT_EQ (read (block ("VC2!", -4, text + '\0')), nullptr);
    // The size claims 100 bytes, so the null pointer itself has to be caught before the header is
    // read.
    EXPECT_EQ (state::StateBlockReader::read (nullptr, 100), nullptr);
    // Exactly the 8 bytes of the header: its length field says 1, but no text byte follows.
    EXPECT_EQ (state::StateBlockReader::read ("VC2!\x01\0\0\0", 8), nullptr);
}
