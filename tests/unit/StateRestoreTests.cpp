/*
 * Tests how the processor restores saved blocks and what its save writes. A fixture processor
 * holds heldValues before each test and counts notifications from its size step. Damaged blocks
 * must leave every value and the restore count untouched, while well-formed blocks from other
 * writers must apply exactly as an oracle built on JUCE's getXmlFromBinary applies them. Sound
 * forms must apply with the values listed beside them, and cuts of a document or saved block at
 * every length must apply only when the element is whole. StateTextGuard::readNumber is held to
 * JUCE's number reading except where that reading overflows, and the save tests check that toggles
 * are stored by what they mean and that a host's NaN never reaches the saved text.
 */
#include "engine/ParameterMeaning.h"
#include "engine/PluginProcessor.h"
#include "engine/StateTextGuard.h"
#include "support/StateBlocks.h"
#include "support/StateFuzz.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using echovane::testing::binaryXmlBlock;
using echovane::testing::defaultStateText;
using echovane::testing::rawBlock;
using echovane::testing::stateBlockWithElement;
using echovane::testing::Watchdog;
using echovane::testing::statefuzz::elementFor;
using echovane::testing::statefuzz::heldValues;
using echovane::testing::statefuzz::savedNames;
using echovane::testing::statefuzz::savedValues;
using echovane::testing::statefuzz::Values;
using echovane::testing::statefuzz::valuesOf;
using echovane::testing::statefuzz::with;
using echovane::testing::statefuzz::withAttributeText;
namespace statefuzz = echovane::testing::statefuzz;

// Compares every name in savedNames, the size step included, to within 1e-6, so the rounding
// between a float parameter and an expected double does not fail a case.
void expectValues (const Values& actual, const Values& expected)
{
    for (const auto* name : savedNames)
        EXPECT_NEAR (actual.at (name), expected.at (name), 1.0e-6) << name;
}

void restore (OvelanAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Reduces the block to its text by dropping the 8 header bytes in front and the closing zero byte
// at the end. The result can then be searched or passed straight to parseXML.
std::string savedText (OvelanAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// Overwrites the four bytes at offset 4, the length field, with the bytes of length as they lie in
// memory. The block is taken by value, so the caller's block is left as it was.
juce::MemoryBlock withLengthField (juce::MemoryBlock block, int length)
{
    block.copyFrom (&length, 4, 4);
    return block;
}

/** A processor holding `heldValues`, watched for any notification of its size step. */
class StateRestore : public ::testing::Test
    , private juce::AudioProcessorParameter::Listener
{
protected:
    // The listener is attached only after the held state is in place, so the restore in SetUp is
    // not counted in sizeNotifications.
    void SetUp() override
    {
        restore (processor, stateBlockWithElement (elementFor (heldValues)));
        expectValues (valuesOf (processor), heldValues);
        processor.sizeChanger->addListener (this);
    }

    void TearDown() override { processor.sizeChanger->removeListener (this); }

    // Only the size step carries this listener, so the count covers size-step notifications alone.
    void parameterValueChanged (int, float) override { ++sizeNotifications; }
    void parameterGestureChanged (int, bool) override {}

    OvelanAudioProcessor processor;
    int sizeNotifications = 0;
};

struct BlockCase
{
    const char* what;
    juce::MemoryBlock block;
};

// Builds depth copies of opening followed by depth copies of closing. With an empty closing the
// elements stay open, as in the 200,000-element case.
std::string nested (const std::string& opening, const std::string& closing, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += opening;
    for (int i = 0; i < depth; ++i)
        text += closing;
    return text;
}

constexpr const char* declarationText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// This is the reader's nesting limit, taken from StateTextGuard so that the cases at the limit and
// one beyond it follow any change to it.
constexpr auto deepestNesting = static_cast<int> (StateTextGuard::deepestNesting);

/** The element of `savedValues` holding `content` between its start and end tags. */
std::string holding (const std::string& content)
{
    auto element = elementFor (savedValues);
    // Turns the self-closing end of the element into an explicit end tag around content. It relies
    // on elementFor ending in "/>", because rfind's result is passed straight to replace.
    return element.replace (element.rfind ("/>"), 2, ">" + content + "</Delay>");
}

// Which blocks count as damaged: each changes nothing at all, not even the size step, and is not
// counted as a restore (an open editor has nothing to catch up with).
TEST_F (StateRestore, DamagedBlocksChangeNothing)
{
    const auto sound = stateBlockWithElement (elementFor (savedValues));
    // This is the sound block's text without its 8 header bytes or closing zero byte, used doubled
    // in the last case.
    const auto soundText = std::string (static_cast<const char*> (sound.getData()) + 8, sound.getSize() - 9);
    auto cutInsideItsText = sound;
    // Dropping 4 bytes removes the closing zero and the last three characters of the text, so the
    // element is cut before its end.
    cutInsideItsText.setSize (sound.getSize() - 4);

    const auto declaration = std::string (declarationText);
    const auto element = elementFor (savedValues);

    // Each case adds one kind of damage to text that would otherwise apply, often the savedValues
    // element or an element setting Mix to 0.9, so any value that moves away from heldValues
    // exposes a block that was wrongly applied. In the length-field cases, sound.getSize() - 7 is
    // one more than the getSize() - 8 bytes that follow the header, and 1 << 30 claims far more.
    const BlockCase cases[] = {
        { "30,000 nested elements, which overflowed JUCE's recursive reader", stateBlockWithElement ("<Delay Mix=\"0.9\">" + nested ("<a>", "</a>", 30000) + "</Delay>") },
        { "nesting one deeper than the reader goes", binaryXmlBlock (holding (nested ("<a>", "</a>", deepestNesting))) },
        { "200,000 elements opened and never closed", binaryXmlBlock (nested ("<Delay>", "", 200000)) },
        { "the default block cut to 54 bytes", rawBlock (std::string (static_cast<const char*> (binaryXmlBlock (defaultStateText).getData()), 54)) },
        { "a block cut inside its text", cutInsideItsText },
        { "a length field one beyond the data", withLengthField (sound, static_cast<int> (sound.getSize()) - 7) },
        { "a length field far beyond the data", withLengthField (sound, 1 << 30) },
        { "a comment inside the tag", stateBlockWithElement ("<Delay <!-- x --> Mix=\"0.9\"/>") },
        { "a comment never closed", binaryXmlBlock (declaration + "<!-- x" + element) },
        { "a comment holding \"--\"", binaryXmlBlock (declaration + "<!-- a -- b -->" + element) },
        { "a comment ending in \"--->\"", binaryXmlBlock (declaration + element + "<!-- a --->") },
        { "a comment never closed in the element", binaryXmlBlock (holding ("<!-- x")) },
        { "a processing instruction never closed", binaryXmlBlock (declaration + element + "<?pi x") },
        { "a processing instruction never closed in the element", binaryXmlBlock (holding ("<?pi x")) },
        { "a processing instruction without a target", binaryXmlBlock (declaration + "<?\?>" + element) },
        { "a processing instruction whose target runs into its data", binaryXmlBlock (declaration + "<?pi\"x\"?>" + element) },
        { "a second declaration", binaryXmlBlock (declaration + declaration + element) },
        { "a declaration after a comment", binaryXmlBlock ("<!-- x -->" + declaration + element) },
        { "a declaration in capitals after the first", binaryXmlBlock (declaration + "<?XML version=\"1.0\"?>" + element) },
        { "a comment inside the declaration", binaryXmlBlock ("<?xml version=\"1.0\" <!-- x -->?><Delay Mix=\"0.9\"/>") },
        { "a declaration never closed", binaryXmlBlock ("<?xml version=\"1.0\" <Delay Mix=\"0.9\"/>") },
        { "a reference to an entity a DOCTYPE declares", binaryXmlBlock ("<!DOCTYPE Delay [<!ENTITY e \"0.9\">]><Delay Mix=\"&e;\"/>") },
        { "a DOCTYPE never closed", binaryXmlBlock (declaration + "<!DOCTYPE Delay" + element) },
        { "a DOCTYPE's subset never closed", binaryXmlBlock (declaration + "<!DOCTYPE Delay [<!ELEMENT Delay ANY>" + element) },
        { "a DOCTYPE's declaration never closed", binaryXmlBlock (declaration + "<!DOCTYPE Delay [<!ENTITY e \"x\"]>" + element) },
        { "a DOCTYPE's literal never closed", binaryXmlBlock (declaration + "<!DOCTYPE Delay SYSTEM \"delay.dtd>" + element) },
        { "a DOCTYPE in lower case", binaryXmlBlock (declaration + "<!doctype Delay>" + element) },
        { "a DOCTYPE without a name", binaryXmlBlock (declaration + "<!DOCTYPE>" + element) },
        { "two DOCTYPEs", binaryXmlBlock (declaration + "<!DOCTYPE Delay><!DOCTYPE Delay>" + element) },
        { "a DOCTYPE after the element", binaryXmlBlock (declaration + element + "<!DOCTYPE Delay>") },
        { "something else in a DOCTYPE's subset", binaryXmlBlock (declaration + "<!DOCTYPE Delay [<Delay/>]>" + element) },
        // JUCE's reader ends a DOCTYPE by counting "<" and ">", wherever they stand.
        { "a lone \">\" in a DOCTYPE's literal", binaryXmlBlock (declaration + "<!DOCTYPE Delay [<!ENTITY e \"a>b\">]>" + element) },
        { "a lone \"<\" in a DOCTYPE's comment", binaryXmlBlock (declaration + "<!DOCTYPE Delay [<!-- < -->]>" + element) },
        { "CDATA outside the element", binaryXmlBlock (declaration + element + "<![CDATA[x]]>") },
        { "CDATA never closed", binaryXmlBlock (holding ("<![CDATA[ x")) },
        { "\"]]>\" in the text", binaryXmlBlock (holding ("a ]]> b")) },
        { "\"<\" alone in the text", binaryXmlBlock (holding ("a < b")) },
        { "a bare \"&\" in the text", binaryXmlBlock (holding ("a & b")) },
        { "an unknown reference in the text", binaryXmlBlock (holding ("&nbsp;")) },
        { "a child never closed", binaryXmlBlock (holding ("<a>")) },
        { "a child closed by another name", binaryXmlBlock (holding ("<a></b>")) },
        { "an end tag without its element", binaryXmlBlock (holding ("</a>")) },
        { "a child's damaged attribute", binaryXmlBlock (holding ("<a x=\"1<2\"/>")) },
        { "a DOCTYPE in the element", binaryXmlBlock (holding ("<!DOCTYPE a>")) },
        { "a second element", stateBlockWithElement ("<Delay Mix=\"0.9\"/><Delay Mix=\"0.1\"/>") },
        { "text after the element", stateBlockWithElement ("<Delay Mix=\"0.9\"/> x") },
        { "an end tag of another name", stateBlockWithElement ("<Delay Mix=\"0.9\"></Other>") },
        { "an element never closed", stateBlockWithElement ("<Delay Mix=\"0.9\"") },
        { "an element cut after an attribute", stateBlockWithElement ("<Delay Mix=\"0.9\" ") },
        { "an element cut in its content", stateBlockWithElement ("<Delay Mix=\"0.9\"> text") },
        { "an attribute without a value", stateBlockWithElement ("<Delay Mix/>") },
        { "a value without quotes", stateBlockWithElement ("<Delay Mix=0.9/>") },
        { "a value never closed", stateBlockWithElement ("<Delay Mix=\"0.9/>") },
        { "\"<\" in a value", stateBlockWithElement ("<Delay Mix=\"0.9<\"/>") },
        { "an unknown reference", stateBlockWithElement ("<Delay Mix=\"&nine;\"/>") },
        { "a bare \"&\"", stateBlockWithElement ("<Delay Mix=\"0.9 & more\"/>") },
        { "a reference to character zero", stateBlockWithElement ("<Delay Mix=\"&#0;0.9\"/>") },
        { "a reference beyond Unicode", stateBlockWithElement ("<Delay Mix=\"&#x110000;0.9\"/>") },
        { "a reference to a surrogate", stateBlockWithElement ("<Delay Mix=\"&#xD800;0.9\"/>") },
        // JUCE reads no more digits than that and the rest as text.
        { "a reference of nine hexadecimal digits", stateBlockWithElement ("<Delay Mix=\"&#x000000030;.9\"/>") },
        { "a reference of thirteen decimal digits", stateBlockWithElement ("<Delay Mix=\"&#0000000000048;.9\"/>") },
        { "a lone continuation byte", stateBlockWithElement ("<Delay Mix=\"0.9\" Other=\"\x80\"/>") },
        { "an overlong form", stateBlockWithElement ("<Delay Mix=\"0.9\" Other=\"\xc0\xaf\"/>") },
        { "an encoded surrogate", stateBlockWithElement ("<Delay Mix=\"0.9\" Other=\"\xed\xa0\x80\"/>") },
        { "invalid UTF-8 in the text", binaryXmlBlock (holding ("a \xff b")) },
        { "a sequence cut at the end", binaryXmlBlock ("<Delay Mix=\"0.9\"/>\xe2\x82") },
        { "a zero byte inside the element", binaryXmlBlock (std::string ("<Delay Mix=\"0.9\"\0/>", 19)) },
        { "a byte-order mark", binaryXmlBlock ("\xef\xbb\xbf<Delay Mix=\"0.9\"/>") },
        { "no element", binaryXmlBlock ("   ") },
        { "a declaration alone", binaryXmlBlock ("<?xml version=\"1.0\"?>") },
        { "comments and a DOCTYPE alone", binaryXmlBlock (declaration + "<!-- x --><!DOCTYPE Delay><?pi x?>") },
        { "only the header", rawBlock (std::string ("VC2!\x10\0\0\0\0", 9)) },
        { "a text that is the seed's twice", binaryXmlBlock (soundText + soundText) },
    };

    // held carries the same size step every time, so restoring it between cases causes no size
    // notification, and the final count of zero reflects the damaged blocks alone.
    const auto held = stateBlockWithElement (elementFor (heldValues));
    Watchdog watchdog (std::chrono::seconds (30));

    for (const auto& damaged : cases)
    {
        SCOPED_TRACE (damaged.what);
        watchdog.step (damaged.what);
        restore (processor, held);
        // The count is read after the held restore, so only the damaged block is measured, and a
        // damaged block must not count as a restore.
        const auto restoresBefore = processor.getRestoreCount();
        restore (processor, damaged.block);
        // Every value, the size step included, must still be the held one.
        expectValues (valuesOf (processor), heldValues);
        EXPECT_EQ (processor.getRestoreCount(), restoresBefore);
    }

    EXPECT_EQ (sizeNotifications, 0);
}

/** What JUCE's own reading followed by the restore steps makes of a block, written straight into
    the processor's parameters: the oracle the reader is held to. JUCE's parser spins for ever on a
    processing instruction followed by text inside an element and recurses once per level of
    nesting, so it is handed only blocks free of the one and shallow in the other. */
void restoreAsJuceReadsIt (OvelanAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // getXmlFromBinary returns null for a block JUCE cannot read, and the oracle then applies
    // nothing.
    const auto element = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));

    if (element == nullptr)
        return;

    // hasTagName's comparison, without the assertion it makes in a Debug build when the case
    // differs.
    if (element->getTagName().equalsIgnoreCase ("Delay"))
    {
        // Each float takes the attribute's number, or 0 when the attribute is missing. Each bool
        // takes getBoolAttribute's answer, or off when missing. Calling setValue through the base
        // class sets the value without the host-notifying path.
        for (auto* parameter : *processor.floatParameters)
            static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (static_cast<float> (element->getDoubleAttribute (parameter->getParameterID(), 0.0)));

        for (auto* parameter : *processor.boolParameters)
            static_cast<juce::AudioProcessorParameter&> (*parameter).setValue (element->getBoolAttribute (parameter->getParameterID(), false) ? 1.0f : 0.0f);
    }

    auto& sizeChanger = *processor.sizeChanger;
    // The size step is read whatever the tag, with 0 when the attribute is missing. element is
    // known to be non-null here because of the early return above.
    const auto step = static_cast<float> (element->getDoubleAttribute ("sizechanger", 0.0));

    // The step is set only when it differs, as the processor's restore announces the step only on
    // a change. The plain step is converted back to normalised first; for example, a step of 1
    // becomes 0.5.
    if (step != sizeChanger.get())
        static_cast<juce::AudioProcessorParameter&> (sizeChanger).setValue (sizeChanger.convertTo0to1 (step));
}

// Holds one well-formed document under test; when textForJuce is left empty, the oracle reads the
// same text as the processor.
struct WellFormedCase
{
    const char* what;
    std::string text;
    /** The same document as JUCE's parser survives it, where `text` would hang it: the
        processing instructions inside the element taken out, which mean nothing either way. */
    std::string textForJuce = {};
};

// Well-formed blocks that other tools write, or a hand edits, apply as JUCE's reader and the
// restore steps apply them: comments, processing instructions and a DOCTYPE around the element,
// and text, CDATA, comments, instructions and children inside it, alone and together.
TEST_F (StateRestore, WellFormedBlocksApplyAsJuceReadsThem)
{
    const auto declaration = std::string (declarationText);
    const auto element = elementFor (savedValues);
    auto withoutFeedback = element;
    // Erases everything from " Feedback=" up to " Balance=", which relies on elementFor writing
    // Balance directly after Feedback. The ATTLIST case then checks that a default the DOCTYPE
    // declares is not filled in.
    withoutFeedback.erase (withoutFeedback.find (" Feedback="), withoutFeedback.find (" Balance=") - withoutFeedback.find (" Feedback="));

    // In the capitals case, "<Delay" is 6 characters and "/>" is 2, so substr(6, size - 8) keeps
    // just the attributes and leading blank, which are then wrapped in DELAY tags with text
    // between them.
    const WellFormedCase cases[] = {
        { "a comment before the element", declaration + " <!-- tidied by hand -->\n" + element },
        { "a comment after the element", declaration + " " + element + "\n<!-- end of preset -->\n" },
        { "comments without blanks around them", declaration + "<!---->" + element + "<!--x-->" },
        { "no declaration and a comment first", "<!-- preset -->" + element },
        { "a processing instruction before the element", declaration + "\n<?xml-stylesheet href=\"delay.css\" type=\"text/css\"?>\n" + element },
        { "a processing instruction after the element", declaration + element + "<?pi some <data>?>" },
        { "a DOCTYPE", declaration + "<!DOCTYPE Delay>" + element },
        { "a DOCTYPE with a system identifier", declaration + "\n<!DOCTYPE Delay SYSTEM \"delay.dtd\">\n" + element },
        { "a DOCTYPE with a public identifier", declaration + "<!DOCTYPE Delay PUBLIC '-//Kestrin//Delay//EN' 'delay.dtd'>" + element },
        { "a DOCTYPE with an internal subset",
          declaration + "<!DOCTYPE Delay SYSTEM \"delay.dtd\" [\n  <!ELEMENT Delay ANY>\n  <!ENTITY % none \"\">\n  %none;\n  <!ENTITY tag \"<a>\">\n"
                        "  <!NOTATION n SYSTEM 'n'>\n  <!-- <declarations> -->\n  <?pi x?>\n]>\n"
              + element },
        // JUCE applies no default a DOCTYPE declares, and neither does the reader.
        { "a DOCTYPE declaring a default for a missing attribute", declaration + "<!DOCTYPE Delay [<!ATTLIST Delay Feedback CDATA \"0.9\">]>" + withoutFeedback },
        { "comments around a DOCTYPE", declaration + "<!--a--><!DOCTYPE Delay><!--b-->" + element },
        { "text in the element", holding ("some text") },
        { "references and \">\" in the text", holding (" 1 &lt; 2 &amp;&amp; 3 &gt; 2 &#x263A; &#9835; > ") },
        { "CDATA in the element", holding ("<![CDATA[<Delay Mix=\"0.1\"/> & ]]>") },
        { "comments and a processing instruction in the element", holding ("<!-- c --><?pi x?>\n") },
        { "a child element", holding ("<Preset name=\"Slap\" Mix=\"0.1\"/>") },
        { "a child of the same name", holding ("<Delay Mix=\"0.1\" sizechanger=\"1\"/>") },
        { "children nested, with text", holding ("\n  <a x='1'>text<b>more<c/></b></a>\n  <d></d >\n") },
        { "nesting as deep as the reader goes", holding (nested ("<a>", "</a>", deepestNesting - 1)) },
        { "a processing instruction before text in the element", holding ("<?pi x?>text"), holding ("text") },
        { "processing instructions between comments and text", holding ("<?pi x?> <!-- c --> text &amp; <?q?>more"), holding (" <!-- c --> text &amp; more") },
        { "references of as many digits as JUCE reads", withAttributeText (savedValues, "Mix", "&#x00000030;.25") },
        { "the tag in capitals, with content", "<DELAY" + element.substr (6, element.size() - 8) + ">text</DELAY>" },
        { "another tag holding the element", "<Other sizechanger=\"1\">" + element + "</Other>" },
        { "everything at once",
          declaration + "\n<!-- preset -->\n<?tool v=2?>\n<!DOCTYPE Delay [<!ELEMENT Delay ANY>]>\n<!-- values -->\n"
              + holding ("\n  <!-- c -->\n  <Preset name=\"Dub &amp; space\"><Note>Slap <![CDATA[<back>]]></Note></Preset>\n  text\n")
              + "\n<?done?>\n<!-- end -->\n" },
    };

    Watchdog watchdog (std::chrono::seconds (30));
    const auto held = stateBlockWithElement (elementFor (heldValues));

    for (const auto& wellFormed : cases)
    {
        SCOPED_TRACE (wellFormed.what);
        watchdog.step (wellFormed.what);

        restore (processor, held);
        const auto restoresBefore = processor.getRestoreCount();
        restore (processor, binaryXmlBlock (wellFormed.text));

        // The oracle starts from the same held state as the processor, so anything the JUCE
        // reading leaves untouched matches on both sides, such as every value but the size step
        // under another tag.
        OvelanAudioProcessor oracle;
        restore (oracle, held);
        restoreAsJuceReadsIt (oracle, binaryXmlBlock (wellFormed.textForJuce.empty() ? wellFormed.text : wellFormed.textForJuce));

        const auto expected = valuesOf (oracle);
        // This guards the case itself: if JUCE's reading changed nothing, agreeing with the oracle
        // would prove nothing.
        ASSERT_NE (statefuzz::firstDifference (expected, heldValues), "") << "JUCE's reader applies nothing of this block";
        EXPECT_EQ (statefuzz::firstDifference (valuesOf (processor), expected), "");
        // A well-formed block counts as exactly one restore.
        EXPECT_EQ (processor.getRestoreCount(), restoresBefore + 1);
    }
}

// A well-formed document cut anywhere, and announced as long as what is left, changes nothing
// unless the cut leaves the element whole and ends between the constructs after it.
TEST_F (StateRestore, AWellFormedDocumentCutAnywhereChangesNothing)
{
    const std::string before = std::string (declarationText) + "<!-- preset --><?tool v=2?><!DOCTYPE Delay [<!ELEMENT Delay ANY><!-- x -->]>";
    const auto document = before + holding ("<!-- c --><?pi x?><a b='1'>text &amp; <![CDATA[x]]></a>");
    // These pieces are appended after the element. The text is whole after the document and after
    // each piece, so only cuts at those lengths may apply.
    const std::string after[] = { "\n", "<?done?>", "<!-- end -->", " " };

    // Holds the lengths at which the text is whole: the document's own size and then the running
    // size after each piece. With N as the document's size, "\n" gives N + 1 and "<?done?>" then
    // gives N + 9.
    std::vector<size_t> wholeAt{ document.size() };
    auto text = document;

    for (const auto& piece : after)
    {
        text += piece;
        wholeAt.push_back (text.size());
    }

    Watchdog watchdog (std::chrono::seconds (30));
    const auto held = stateBlockWithElement (elementFor (heldValues));

    for (size_t length = 1; length <= text.size(); ++length)
    {
        SCOPED_TRACE (text.substr (0, length));
        watchdog.step ("a cut after " + std::to_string (length) + " bytes");
        restore (processor, held);
        // binaryXmlBlock wraps the prefix as a complete block whose header announces just the
        // bytes left, so the cut lies only in the text.
        restore (processor, binaryXmlBlock (text.substr (0, length)));

        // Only a cut at one of the whole lengths applies savedValues. Every other cut, inside the
        // element or inside a trailing construct, leaves heldValues.
        const auto whole = std::find (wholeAt.begin(), wholeAt.end(), length) != wholeAt.end();
        expectValues (valuesOf (processor), whole ? savedValues : heldValues);
    }
}

struct SoundCase
{
    const char* what;
    juce::MemoryBlock block;
    Values expected;
};

// Every form our writer has made, or that a block of our one element can take, keeps restoring.
TEST_F (StateRestore, SoundFormsRestoreAsTheyAlwaysDid)
{
    OvelanAudioProcessor fresh;
    juce::MemoryBlock defaultBlock;
    // A fresh processor's own save, together with its values, gives the expected outcome for the
    // default-block cases.
    fresh.getStateInformation (defaultBlock);
    const auto defaults = valuesOf (fresh);

    // Sets every name to 0, since a sound element restores 0 for each attribute it lacks. Each
    // case therefore lists only the names it sets.
    const Values zeros = { { "Mix", 0 }, { "Sync", 0 }, { "Feedback", 0 }, { "Balance", 0 }, { "Width", 0 }, { "Drive", 0 }, { "Dark", 0 }, { "Bright", 0 }, { "MS", 0 }, { "Bypass", 0 }, { "Triplet", 0 }, { "TempoChanger", 0 }, { "Dotted", 0 }, { "sizechanger", 0 } };
    // Here the zero byte is part of the text and counted in its length, and the block still
    // restores as the default.
    auto withZeroAfterText = binaryXmlBlock (defaultStateText + std::string (1, '\0'));
    auto trailing = binaryXmlBlock (defaultStateText);
    // The appended text is 23 characters long, so the block carries bytes beyond the text its
    // header announces.
    trailing.append ("anything a host appends", 23);
    auto withoutClosingZero = binaryXmlBlock (defaultStateText);
    // Dropping the last byte removes only the closing zero, and the default still restores.
    withoutClosingZero.setSize (withoutClosingZero.getSize() - 1);

    // Some expectations need a word. Bools are read as text, so "1.0" and "&#116;rue" restore on,
    // while "0.699999988079071" and "0.5" restore off. Of two attributes with one name, the first
    // wins. Under another tag only the size step applies, and heldValues stay otherwise.
    const SoundCase cases[] = {
        { "the default block", defaultBlock, defaults },
        { "the default block without its closing zero byte", withoutClosingZero, defaults },
        { "a zero byte counted into the text", withZeroAfterText, defaults },
        { "bytes appended after the block", trailing, defaults },
        { "no declaration", binaryXmlBlock (elementFor (savedValues)), savedValues },
        { "blanks everywhere", binaryXmlBlock ("\n <?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\t<Delay  Mix = '0.71'\tsizechanger\n=\"0\"  />  \n"), with (with (zeros, "Mix", 0.71), "sizechanger", 0) },
        { "an end tag", stateBlockWithElement ("<Delay Mix=\"0.71\" sizechanger=\"1\"> \n </Delay >"), with (with (zeros, "Mix", 0.71), "sizechanger", 1) },
        { "attributes without blanks between them", stateBlockWithElement ("<Delay Mix=\"0.71\"sizechanger=\"1\"/>"), with (with (zeros, "Mix", 0.71), "sizechanger", 1) },
        { "the tag in capitals", stateBlockWithElement ("<DELAY Mix=\"0.71\" sizechanger=\"1\"/>"), with (with (zeros, "Mix", 0.71), "sizechanger", 1) },
        { "attributes in reverse", stateBlockWithElement ("<Delay sizechanger=\"1\" Dotted=\"1.0\" MS=\"0.25\" Mix=\"0.71\"/>"), with (with (with (with (zeros, "Mix", 0.71), "MS", 0.25), "Dotted", 1), "sizechanger", 1) },
        { "bools an older build saved as the value it held", stateBlockWithElement ("<Delay Bypass=\"0.699999988079071\" Triplet=\"1.0\" TempoChanger=\"0.5\" Dotted=\"0.0\" sizechanger=\"1\"/>"), with (with (zeros, "Triplet", 1), "sizechanger", 1) },
        { "references in values", stateBlockWithElement ("<Delay Mix=\"&#48;.7&#x31;\" Bypass=\"&#116;rue\" Other=\"&lt;&amp;&gt;&quot;&apos;\" sizechanger=\"1\"/>"), with (with (with (zeros, "Mix", 0.71), "Bypass", 1), "sizechanger", 1) },
        { "the first of two attributes of one name", stateBlockWithElement ("<Delay Mix=\"0.71\" Mix=\"0.2\" sizechanger=\"1\"/>"), with (with (zeros, "Mix", 0.71), "sizechanger", 1) },
        { "names JUCE never writes", stateBlockWithElement ("<Delay 1x=\"2\" -y=\"3\" a:b.c=\"4\" sizechanger=\"1\"/>"), with (zeros, "sizechanger", 1) },
        { "non-ASCII text", stateBlockWithElement ("<Delay Mix=\"0.71\" Name=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\" sizechanger=\"1\"/>"), with (with (zeros, "Mix", 0.71), "sizechanger", 1) },
        { "another tag", stateBlockWithElement ("<Other Mix=\"0.71\" sizechanger=\"1\"/>"), with (heldValues, "sizechanger", 1) },
    };

    for (const auto& sound : cases)
    {
        SCOPED_TRACE (sound.what);
        restore (processor, stateBlockWithElement (elementFor (heldValues)));
        // Each case starts from heldValues and must count as exactly one restore.
        const auto restoresBefore = processor.getRestoreCount();
        restore (processor, sound.block);
        expectValues (valuesOf (processor), sound.expected);
        EXPECT_EQ (processor.getRestoreCount(), restoresBefore + 1);
    }
}

// Cut at every length, a saved block changes nothing, unless the cut takes only its closing
// zero byte.
TEST_F (StateRestore, ASavedBlockCutAtAnyLengthChangesNothing)
{
    OvelanAudioProcessor source;
    restore (source, stateBlockWithElement (elementFor (savedValues)));
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    // Every length from 0 up to two short of the full size cuts into the text as well as the
    // closing zero, and must leave heldValues.
    for (size_t length = 0; length + 1 < saved.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        // The MemoryBlock copies only the first length bytes, while a header that survives the cut
        // still announces the full text.
        restore (processor, juce::MemoryBlock (saved.getData(), length));
        expectValues (valuesOf (processor), heldValues);
    }

    // With only the closing zero gone, the saved values apply. The single size-step notification
    // shows that savedValues carry a different step from heldValues.
    restore (processor, juce::MemoryBlock (saved.getData(), saved.getSize() - 1));
    expectValues (valuesOf (processor), savedValues);
    EXPECT_EQ (sizeNotifications, 1);
}

// A value of megabytes restores, and promptly: the watchdog is a bound against a hang only.
TEST_F (StateRestore, GiantAttributesRestore)
{
    Watchdog watchdog (std::chrono::seconds (30));
    watchdog.step ("three attributes of 3 MB");
    // 3 << 20 is 3,145,728 characters of '7'.
    const auto megabytes = std::string (3 << 20, '7');

    restore (processor, stateBlockWithElement ("<Delay Mix=\"" + megabytes + "\" Sync=\"0." + megabytes + "\" Other=\"" + megabytes + "\" sizechanger=\"1\"/>"));

    // Mix's enormous number clamps to 1, Sync's 0.777… snaps to 0.78 on its 0.01 grid, and Other
    // is ignored. Every other parameter is missing from the element and becomes 0.
    auto expected = with (with (with (heldValues, "sizechanger", 1), "Mix", 1.0), "Sync", 0.78);
    for (const auto* name : { "Feedback", "Balance", "Width", "Drive", "Dark", "Bright", "MS", "Bypass", "Triplet", "TempoChanger", "Dotted" })
        expected[name] = 0.0;

    expectValues (valuesOf (processor), expected);
}

// JUCE's number reading for every ordinary text, and the right value where its own reading
// overflows.
TEST (StateNumbers, ReadAsJuceReadsThemAndRightWhereItOverflows)
{
    // These are texts JUCE reads without overflow: blanks, signs, partial exponents, hex, words,
    // and texts where only a leading number counts.
    const std::string ordinary[] = { "0.5", "0.6000000238418579", "0.2199999988079071", "0.0", "1.0", "2.0", "1e-07", "9.999999747378752e-06",
                                     " 7", "\t-0.5", "+.25", "-.0", "00012.50", "1.5e3", "1.5E+3", "2e-3", "5e", "5e+", "5e-x", "0x10", "", "abc",
                                     "nan", "-NaN", "inf", "-Inf", "+inf", "infinity", "1e308", "1e309", "1e-320", "1e-400", "123456789012345678901234",
                                     "0.123456789012345678901234", "1234567890123456789.5e-3", "-", ".", "..5", "1.2.3", "0.7 and more",
                                     "\xc2\xa0"
                                     "0.5",
                                     "1e0009", "12e-00000000000000000003" };

    for (const auto& text : ordinary)
    {
        SCOPED_TRACE (text);
        // JUCE's String::getDoubleValue on the UTF-8 text is the reference for each ordinary case.
        const auto expected = juce::String::fromUTF8 (text.c_str()).getDoubleValue();
        const auto actual = StateTextGuard::readNumber (text);

        // NaN never equals itself, so a NaN expectation is checked with isnan instead of equality.
        if (std::isnan (expected))
            EXPECT_TRUE (std::isnan (actual)) << actual;
        else
            EXPECT_EQ (actual, expected);
    }

    const auto inf = std::numeric_limits<double>::infinity();

    struct Giant
    {
        const char* what;
        std::string text;
        double expected;
    };

    // JUCE's own reading overflows on these texts, so the expected values follow from the digits
    // instead. 25 followed by 100,000 zeros is 2.5 × 10^100001, and e-100002 brings it to 0.25.
    // Likewise 100,000 ones are about 1.111 × 10^99999, and e-99950 leaves 1.111 × 10^49.
    const Giant giants[] = {
        { "a megabyte of digits", std::string (1 << 20, '1'), inf },
        // 25,417 digits: JUCE writes an exponent of 25,399 into three places and reads 1.1e-82.
        { "25,417 digits", std::string (25417, '1'), inf },
        { "a negative megabyte of digits", "-" + std::string (1 << 20, '9'), -inf },
        { "an exponent of eleven digits", "1e99999999999", inf },
        { "a negative exponent of eleven digits", "5e-99999999999", 0.0 },
        { "an exponent of a million zeros", "0.5e" + std::string (1000000, '0'), 0.5 },
        { "zeros the exponent takes back", "25" + std::string (100000, '0') + "e-100002", 0.25 },
        { "digits the exponent takes back", std::string (100000, '1') + "e-99950", 1.1111111111111111e49 },
        { "a megabyte of fraction digits", "0." + std::string (1 << 20, '3'), 0.33333333333333333 },
    };

    for (const auto& giant : giants)
    {
        SCOPED_TRACE (giant.what);
        // EXPECT_DOUBLE_EQ allows a difference of up to four units in the last place.
        EXPECT_DOUBLE_EQ (StateTextGuard::readNumber (giant.text), giant.expected);
    }
}

// What a toggle meant to the engine comes back: any value from 0.5 up is saved on, below it off,
// and 0 and 1 are saved as they always were.
TEST (ProcessorSave, TogglesAreSavedAsWhatTheyMean)
{
    struct Case
    {
        float value;
        const char* saved;
    };

    // 0.5 is the dividing line: 0.5 and above are saved as "1.0", and 0.49 and below as "0.0".
    const Case cases[] = { { 0.7f, "1.0" }, { 0.5f, "1.0" }, { 1.0f, "1.0" }, { 0.49f, "0.0" }, { 0.0f, "0.0" }, { 0.2f, "0.0" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        OvelanAudioProcessor source;

        // Every bool is set through setValueNotifyingHost, the path a host's change takes.
        for (auto* parameter : *source.boolParameters)
            parameter->setValueNotifyingHost (c.value);

        const auto text = savedText (source);

        for (auto* parameter : *source.boolParameters)
            EXPECT_NE (text.find (" " + parameter->getParameterID().toStdString() + "=\"" + c.saved + "\""), std::string::npos) << text;

        OvelanAudioProcessor restored;
        juce::MemoryBlock block;
        source.getStateInformation (block);
        restore (restored, block);

        for (auto* parameter : *restored.boolParameters)
            EXPECT_EQ (parameter->get(), ParameterMeaning::isOn (c.value)) << parameter->getParameterID();
    }
}

// A NaN a host left in a parameter is saved as the value the engine goes on using, its last
// finite one, whether that came from the host or from a restored state.
TEST (ProcessorSave, NotANumberIsSavedAsTheLastFiniteValue)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    OvelanAudioProcessor processor;
    auto& parameters = processor.getParameters();

    parameters[ParameterIndex::hostIndex (ParameterIndex::mix)]->setValueNotifyingHost (0.3f);
    parameters[ParameterIndex::hostIndex (ParameterIndex::triplet)]->setValueNotifyingHost (1.0f);
    // The saved text with finite values (Mix at 0.3, Triplet on) is the reference for what the
    // save must still write after the NaNs.
    const auto before = savedText (processor);

    parameters[ParameterIndex::hostIndex (ParameterIndex::mix)]->setValueNotifyingHost (nan);
    parameters[ParameterIndex::hostIndex (ParameterIndex::triplet)]->setValueNotifyingHost (nan);
    // The NaN does reach the parameter itself; only the saved text keeps the last finite value.
    ASSERT_TRUE (std::isnan (processor.floatParameters->at (ParameterIndex::mix)->get()));

    EXPECT_EQ (savedText (processor), before);
    EXPECT_EQ (savedText (processor).find ("nan"), std::string::npos);

    // A restore sets values without telling anyone; its values are the last finite ones then.
    restore (processor, stateBlockWithElement ("<Delay Mix=\"0.81\" Sync=\"0.42\" Triplet=\"0\" sizechanger=\"1\"/>"));
    // Just after a restore, the restored values are the last finite ones, so NaNs set afterwards
    // must leave this text unchanged.
    const auto restored = savedText (processor);
    parameters[ParameterIndex::hostIndex (ParameterIndex::sync)]->setValueNotifyingHost (nan);
    parameters[ParameterIndex::hostIndex (ParameterIndex::triplet)]->setValueNotifyingHost (nan);

    EXPECT_EQ (savedText (processor), restored);
    // savedText carries no header, so it parses directly. Sync must still read 0.42 and Triplet
    // "0.0".
    const auto element = juce::parseXML (juce::String (restored));
    ASSERT_NE (element, nullptr);
    EXPECT_NEAR (element->getDoubleAttribute ("Sync"), 0.42, 1.0e-6);
    EXPECT_EQ (element->getStringAttribute ("Triplet"), "0.0");
}
} // namespace
