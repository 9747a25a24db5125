#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace vant
{
// The one reader for XML that comes from outside the program (tone files, "last.xml", the plug-in
// state, window and settings files). It checks the bytes are UTF-8 without NULs, caps the size and
// the nesting depth, refuses any document type declaration (so no entity can expand), and parses with
// libexpat, which does not recurse, into the same juce::XmlElement tree JUCE's own reader builds:
// element and attribute order kept, text runs as text elements, whitespace-only text dropped,
// comments and processing instructions skipped. Null on refusal; the reason, when asked for, is
// a short English text for logs and tests.
struct SafeXmlLimits
{
    // Our own documents are a few kilobytes and three elements deep; these leave wide room.
    static constexpr std::size_t maxBytes = 1u << 20;
    static constexpr int maxDepth = 64;
    // Per element; keeps the tree build linear (JUCE appends attributes by walking the list).
    static constexpr int maxAttributes = 256;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or NULs).
bool isStrictUtf8 (const char* bytes, std::size_t numBytes);

std::unique_ptr<juce::XmlElement> parseSafeXml (const char* utf8, std::size_t numBytes,
                                                juce::String* reason = nullptr);
std::unique_ptr<juce::XmlElement> parseSafeXml (const juce::String& text, juce::String* reason = nullptr);
// Reads the file only when it is a regular file no larger than the cap (platform/OutsideFile.h):
// a FIFO, device or folder by that name is refused without blocking.
std::unique_ptr<juce::XmlElement> parseSafeXmlFile (const juce::File& file, juce::String* reason = nullptr);
// An attribute of an outside document as a number: `fallback` when it is missing or its text would
// make JUCE's reader overflow (it sums an exponent's digits in an int, so "1e9999999999" is undefined
// behaviour there). Whole numbers saturate at int's range where JUCE's would wrap.
double xmlDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback);
int xmlIntAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback);
} // namespace vant
