#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/** Reads a saved project's state block without trusting it. JUCE's XML parser spins for ever on
    some texts (a processing instruction followed by text inside an element), recurses once per
    level of nesting and keeps what it read of an element cut short, so a block never reaches it:
    this reader works in one pass over the text with nothing recursive, keeps only the outermost
    element's tag and attributes, and refuses a block that is not a well-formed document.

    A block is sound, and applied, only when all of these hold; anything else is damaged and
    changes nothing:
    - it is longer than 8 bytes, starts with "VC2!" and announces a text length above 0;
    - the announced text lies wholly inside the block (a cut block is damaged). Bytes after the
      text are not read: the writer's closing zero byte, or whatever a host appended;
    - the text, up to its first zero byte (where JUCE's reading has always ended it), is valid
      UTF-8;
    - the text is one document: at its start blanks and an optional XML declaration
      ("<?xml ...?>", holding no "<" or ">"); then blanks, comments, processing instructions and
      at most one DOCTYPE; the element; then blanks, comments and processing instructions, and
      nothing else;
    - a comment is "<!--", text without "--", then "-->". A processing instruction is "<?", a
      target name other than "xml" in any case, then "?>", or a blank and anything up to the
      first "?>";
    - a DOCTYPE is "<!DOCTYPE", a name, an optional SYSTEM or PUBLIC identifier in quotes, an
      optional internal subset in "[...]" of declarations ("<!ELEMENT", "<!ATTLIST", "<!ENTITY"
      or "<!NOTATION", then anything up to ">" with quoted literals read whole), comments,
      processing instructions, parameter-entity references and blanks, then ">". Its "<" and ">"
      pair up as JUCE's reader counts them, which ends the DOCTYPE at the ">" closing as many
      "<" as were opened wherever they stand, so a lone one in a literal or a comment is damaged.
      Nothing it declares counts: JUCE applies none of its defaults, and a reference to one of
      its entities is damaged (see references below);
    - the element is "<" name, attributes, then "/>", or ">", its content and the end tag of the
      same name. Content is text, references, CDATA sections, comments, processing
      instructions and child elements of the same form, each closed by its own end tag, nested
      no deeper than deepestNesting elements with the outermost one counted; text holds no
      "]]>". Nothing of the content is kept: the attributes of children are not the state's;
    - each attribute is a name, "=" and a value in double or single quotes, blanks allowed
      around "=" and between attributes; a value holds no "<";
    - "&", in a value or in text, only starts "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a
      character reference to a character other than zero ("&#65;", "&#x41;") of no more digits
      than JUCE reads (12 decimal, 8 hexadecimal): JUCE reads the rest of a longer one as text.
    Any tag name and any attributes pass this reader; which ones count is the processor's rule.
    Every block JUCE's writer makes of our element passes, whatever the order of its attributes,
    the case of its tag or the text of its values. */
namespace StateTextGuard
{
/** How deep elements may nest in a sound block, the outermost one counted: far beyond anything a
    tool writes into a preset, and few enough that the names kept to match their end tags stay
    small. */
inline constexpr size_t deepestNesting = 256;

/** A sound block's element. It refers to the block's bytes, so it lives no longer than they. */
class StoredElement
{
public:
    explicit StoredElement (std::string_view tagName);

    /** Compares the tag as JUCE's String::equalsIgnoreCase does. */
    bool hasTagIgnoringCase (const char* tag) const;

    /** The text of the first attribute of this name (case counts), references expanded; nothing
        when there is none. */
    std::optional<std::string> attribute (std::string_view name) const;

    void addAttribute (std::string_view name, std::string_view rawValue);

private:
    struct Attribute
    {
        std::string_view name;
        std::string_view rawValue;
    };

    std::string_view tag;
    std::vector<Attribute> attributes;
};

/** The element of a sound block, or nothing when the block is damaged (see above). */
std::optional<StoredElement> readBlock (const void* data, int sizeInBytes);

/** The number at the start of the text, as JUCE's String::getDoubleValue reads it (NaN and
    infinities included), in time bounded by the text's length: JUCE's own reading keeps its
    exponent in an int, which a text of many digits overflows. */
double readNumber (const std::string& text);

/** JUCE's rule for a stored bool: on when the first character after leading blanks is "1",
    "t", "T", "y" or "Y". */
bool readsAsOn (const std::string& text);

/** The attribute as a number (0 when it is missing), or nothing when it is not a number: a
    damaged project cannot put NaN into the engine. Anything else is narrowed to a float range
    wide enough that setValue's own clamping gives the same result as the unbounded value would. */
std::optional<float> readStoredNumber (const StoredElement& element, std::string_view name);
} // namespace StateTextGuard
