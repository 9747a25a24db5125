/*
 * Turns XML bytes into a juce::XmlElement tree through expat, and checks text and numbers that
 * come from outside. parseSafeXml applies the size and UTF-8 checks, then hands the bytes to a
 * one-use TreeBuilder, whose callbacks share a stack of open elements, a text buffer and a refusal
 * message. A callback that finds a limit broken sets the refusal and stops expat; later element
 * and text callbacks see it and leave the tree alone, and parse reports it to the caller.
 */
#include "core/SafeXml.h"

#include "core/SafeText.h"

#include <expat.h>

#include <cstring>
#include <limits>

#include <vector>

namespace vant
{
namespace
{
// One parse: expat's callbacks build the tree here. Each open element keeps its children in a
// vector and attaches them when it closes, so a wide document costs linear time.
class TreeBuilder
{
public:
    TreeBuilder()
    {
        parser = XML_ParserCreate ("UTF-8"); // overrides any encoding the document declares
        if (parser == nullptr)
            return;
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::onStart, &TreeBuilder::onEnd);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::onText);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::onDoctype);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~TreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
        // After a stopped parse the stack still holds open elements. Their children sit in the
        // vectors, not yet attached, so deleting both frees each node once; a finished tree
        // belongs to root instead.
        for (auto& open : stack)
            for (auto* child : open.children)
                delete child;
        for (auto& open : stack)
            delete open.element;
    }

    std::unique_ptr<juce::XmlElement> parse (const char* bytes, std::size_t size, juce::String& reason)
    {
        if (parser == nullptr)
        {
            reason = "out of memory";
            return {};
        }
        // The cast to int holds because parseSafeXml has capped the size at 1 MiB. XML_TRUE marks
        // the bytes as the whole document, so an unclosed element is an error here.
        if (XML_Parse (parser, bytes, (int) size, XML_TRUE) != XML_STATUS_OK)
        {
            // A stop from a callback leaves expat with only a general "aborted" error, so the
            // refusal text wins when there is one.
            reason = refusal.isNotEmpty()
                         ? refusal
                         : juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + " at line "
                               + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser));
            return {};
        }
        if (root == nullptr)
        {
            reason = "no element";
            return {};
        }
        return std::move (root);
    }

private:
    struct Open
    {
        juce::XmlElement* element = nullptr;
        std::vector<juce::XmlElement*> children;
    };

    void stop (const juce::String& why)
    {
        // Must not be empty: the callbacks test refusal to know that the parse was stopped.
        // XML_FALSE makes the stop final rather than a pause to resume.
        refusal = why;
        XML_StopParser (parser, XML_FALSE);
    }

    // Expat can deliver one run of text in several calls, so onText gathers the pieces and the run
    // becomes a single text element at the next start or end tag.
    void flushText()
    {
        if (stack.empty() || text.empty())
            return;
        const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();
        if (content.containsNonWhitespaceChars())
            stack.back().children.push_back (juce::XmlElement::createTextElement (content));
    }

    static void XMLCALL onStart (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        if (self.refusal.isNotEmpty())
            return;
        self.flushText();
        // Tested before the push: with 64 elements open, the 65th is refused.
        if ((int) self.stack.size() >= SafeXmlLimits::maxDepth)
            return self.stop ("nested deeper than " + juce::String (SafeXmlLimits::maxDepth));

        // Names and values alternate up to a null pointer, hence the steps of two. Counting comes
        // before the allocation, so a refusal has nothing to free.
        int count = 0;
        for (auto** a = attributes; *a != nullptr; a += 2)
            ++count;
        if (count > SafeXmlLimits::maxAttributes)
            return self.stop ("more than " + juce::String (SafeXmlLimits::maxAttributes) + " attributes");

        auto* element = new juce::XmlElement (juce::String::fromUTF8 (name));
        // Expat has already refused duplicate names, so each one is appended.
        for (auto** a = attributes; *a != nullptr; a += 2)
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        self.stack.push_back ({ element, {} });
    }

    static void XMLCALL onEnd (void* user, const XML_Char*)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        // Expat still reports the end of an empty element whose start stopped the parse.
        if (self.refusal.isNotEmpty() || self.stack.empty())
            return;
        self.flushText();
        // Popped before attaching, so that stack.back() below is the parent, or the stack is empty
        // and this element is the root.
        auto open = std::move (self.stack.back());
        self.stack.pop_back();
        // prependChildElement is constant time; going backwards keeps the document's order.
        for (auto it = open.children.rbegin(); it != open.children.rend(); ++it)
            open.element->prependChildElement (*it);
        if (self.stack.empty())
            self.root.reset (open.element);
        else
            self.stack.back().children.push_back (open.element);
    }

    static void XMLCALL onText (void* user, const XML_Char* s, int length)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        if (self.refusal.isEmpty() && ! self.stack.empty())
            self.text.insert (self.text.end(), s, s + length);
    }

    static void XMLCALL onDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (user)->stop ("document type declarations are not accepted");
    }

    XML_Parser parser = nullptr;
    std::vector<Open> stack;
    std::vector<char> text;
    std::unique_ptr<juce::XmlElement> root;
    juce::String refusal;
};

void setReason (juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;
}
} // namespace

bool isStrictUtf8 (const char* bytes, std::size_t numBytes)
{
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);
    std::size_t i = 0;
    while (i < numBytes)
    {
        const unsigned c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra;
        unsigned lowest, code;
        if ((c & 0xe0) == 0xc0) { extra = 1; lowest = 0x80; code = c & 0x1f; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; lowest = 0x800; code = c & 0x0f; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; code = c & 0x07; }
        else return false;
        // The lead byte counts too: with extra = 2 at least 3 bytes must remain, which keeps the
        // reads below in range.
        if (numBytes - i <= (std::size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((s[i + (std::size_t) k] & 0xc0) != 0x80)
                return false;
            // Six bits per byte: e2 82 ac starts at 2, becomes 0x82, then 0x20ac. The pair c0 80
            // gives 0, below its lowest of 0x80, so it is refused as overlong.
            code = (code << 6) | (s[i + (std::size_t) k] & 0x3f);
        }
        // Overlong forms, UTF-16 surrogates and code points past Unicode's end.
        if (code < lowest || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

double xmlDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    const auto text = element.getStringAttribute (name);
    const auto* s = text.toRawUTF8();
    // An exponent of more than six significant digits is out of any double's range anyway.
    if (const auto* e = std::strpbrk (s, "eE"))
    {
        ++e;
        if (*e == '+' || *e == '-')
            ++e;
        // Leading zeros do not count: 1e0000000012 has two significant digits and is read, while
        // 1e9999999999 stops at the seventh and gives fallback.
        while (*e == '0')
            ++e;
        int digits = 0;
        while (*e >= '0' && *e <= '9' && digits <= 6)
            ++e, ++digits;
        if (digits > 6)
            return fallback;
    }
    return text.getDoubleValue();
}

int xmlIntAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    // As JUCE reads it (leading spaces, a sign, the digits up to the first other character), but
    // saturating.
    const auto text = element.getStringAttribute (name).trimStart();
    const auto* s = text.toRawUTF8();
    const bool negative = *s == '-';
    if (negative)
        ++s;
    // Held at 2^32, past int's range on either side, so further digits cannot overflow the int64
    // and the clamp below still sees a value out of range: -5000000000 becomes -4294967296, then
    // -2147483648.
    juce::int64 v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = std::min<juce::int64> (v * 10 + (*s - '0'), (juce::int64) 1 << 32);
    v = negative ? -v : v;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
}

std::unique_ptr<juce::XmlElement> parseSafeXml (const char* utf8, std::size_t numBytes, juce::String* reason)
{
    if (utf8 == nullptr || numBytes == 0)
    {
        setReason (reason, "empty");
        return {};
    }
    if (numBytes > SafeXmlLimits::maxBytes)
    {
        setReason (reason, "larger than " + juce::String ((int) SafeXmlLimits::maxBytes) + " bytes");
        return {};
    }
    if (! isStrictUtf8 (utf8, numBytes))
    {
        setReason (reason, "not UTF-8 text");
        return {};
    }

    juce::String why;
    // The builder is a temporary that ends with this statement; the tree has been moved out of it
    // by then. On success why stays empty, which clears the caller's reason.
    auto document = TreeBuilder().parse (utf8, numBytes, why);
    setReason (reason, why);
    return document;
}

std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, juce::String* reason)
{
    const auto utf8 = text.toRawUTF8();
    return parseSafeXml (utf8, std::strlen (utf8), reason);
}

std::unique_ptr<juce::XmlElement> parseSafeXmlFile (const juce::File& file, juce::String* reason)
{
    juce::MemoryBlock bytes;
    if (! readOutsideBytes (file, SafeXmlLimits::maxBytes, bytes, reason))
        return {};
    // No byte-order mark is skipped here, as expat accepts one itself.
    return parseSafeXml (static_cast<const char*> (bytes.getData()), bytes.getSize(), reason);
}
} // namespace vant
