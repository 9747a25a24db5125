#include "core/SafeJson.h"

#include "core/SafeText.h"
#include "core/SafeXml.h"

#include <cmath>
#include <cstring>

namespace vant
{
namespace
{
void setReason (juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;
}

// What the scan before JUCE's parser found.
struct Scan
{
    int deepest = 0;
    bool longNumber = false; // or a minus sign without digits after it
};

// The deepest nesting of arrays and objects (brackets inside strings not counted), and whether a
// number has more digits than JUCE's parser can add up without overflowing: it sums a number's
// integer part in an int64 (before it looks for a fraction or exponent) and its exponent in an int
// (after leading zeros). Stops early on either.
Scan scan (const char* s, std::size_t n)
{
    constexpr int maxIntegerDigits = 18, maxExponentDigits = 6;
    enum class Run { integer, fraction, exponent };
    Scan result;
    int depth = 0, digits = 0;
    bool inString = false, inRun = false;
    Run run = Run::integer;
    for (std::size_t i = 0; i < n; ++i)
    {
        const char c = s[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (! inRun)
            {
                inRun = true;
                const char before = i > 0 ? s[i - 1] : ' ';
                const char twoBefore = i > 1 ? s[i - 2] : ' ';
                const bool afterE = before == 'e' || before == 'E'
                                    || ((before == '-' || before == '+') && (twoBefore == 'e' || twoBefore == 'E'));
                run = afterE ? Run::exponent : before == '.' ? Run::fraction : Run::integer;
            }
            if (run == Run::exponent && digits == 0 && c == '0')
                continue; // leading zeros of an exponent are skipped by the parser
            ++digits;
            if ((run == Run::integer && digits > maxIntegerDigits) || (run == Run::exponent && digits > maxExponentDigits))
            {
                result.longNumber = true;
                return result;
            }
            continue;
        }
        digits = 0;
        inRun = false;
        // JUCE takes whatever follows a minus sign as the number's first digit.
        if (c == '-' && (i + 1 >= n || s[i + 1] < '0' || s[i + 1] > '9'))
        {
            result.longNumber = true;
            return result;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            result.deepest = std::max (result.deepest, ++depth);
            if (result.deepest > SafeJsonLimits::maxDepth)
                return result;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return result;
}
} // namespace

juce::var parseSafeJson (const char* utf8, std::size_t numBytes, juce::String* reason)
{
    setReason (reason, {});
    if (utf8 == nullptr || numBytes == 0)
    {
        setReason (reason, "empty");
        return {};
    }
    if (numBytes > SafeJsonLimits::maxBytes)
    {
        setReason (reason, "larger than " + juce::String ((int) SafeJsonLimits::maxBytes) + " bytes");
        return {};
    }
    if (! isStrictUtf8 (utf8, numBytes))
    {
        setReason (reason, "not UTF-8 text");
        return {};
    }
    const auto found = scan (utf8, numBytes);
    if (found.deepest > SafeJsonLimits::maxDepth)
    {
        setReason (reason, "nested deeper than " + juce::String (SafeJsonLimits::maxDepth));
        return {};
    }
    if (found.longNumber)
    {
        setReason (reason, "a number JUCE's parser cannot read");
        return {};
    }
    juce::var result;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (utf8, (int) numBytes), result);
    if (parsed.failed())
    {
        setReason (reason, parsed.getErrorMessage());
        return {};
    }
    return result;
}

juce::var parseSafeJson (const juce::String& text, juce::String* reason)
{
    const auto* utf8 = text.toRawUTF8();
    return parseSafeJson (utf8, std::strlen (utf8), reason);
}

juce::var parseSafeJsonFile (const juce::File& file, juce::String* reason)
{
    juce::MemoryBlock bytes;
    if (! readOutsideBytes (file, SafeJsonLimits::maxBytes, bytes, reason))
        return {};
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    skipByteOrderMark (data, size);
    return parseSafeJson (data, size, reason);
}

bool isJsonNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return true;
    return value.isDouble() && std::isfinite ((double) value);
}

double jsonNumber (const juce::var& value, double fallback, double low, double high)
{
    if (! isJsonNumber (value))
        return fallback;
    if (value.isInt64())
        return juce::jlimit (low, high, (double) (juce::int64) value);
    return juce::jlimit (low, high, (double) value);
}

int jsonInt (const juce::var& value, int fallback, int low, int high)
{
    return (int) jsonInt64 (value, fallback, low, high);
}

juce::int64 jsonInt64 (const juce::var& value, juce::int64 fallback, juce::int64 low, juce::int64 high)
{
    if (! isJsonNumber (value))
        return fallback;
    if (value.isInt() || value.isInt64())
        return juce::jlimit (low, high, (juce::int64) value);
    // Clamped as a double, then truncated towards zero as a plain cast would. 2^63 itself is not an
    // int64, so the top is kept just below it.
    const double top = std::min ((double) high, 9223372036854774784.0);
    const double v = juce::jlimit ((double) low, top, (double) value);
    return juce::jlimit (low, high, (juce::int64) v);
}
} // namespace vant
