/*
 * Fetches the site's version record in the background and turns it into an Info only when it names
 * a newer version. startRequest wraps fetch in a request and starts its thread; fetch limits and
 * checks the bytes, then parseInfo reads the fields through the version and date readers. A
 * failure is not reported: fetch either delivers one record or delivers nothing.
 */
#include "online/UpdateCheck.h"

#include "core/SafeJson.h"
#include "core/SafeXml.h"
#include "engine/Version.h"
#include "online/SiteSettings.h"

namespace UpdateCheck
{
// Missing parts count as 0 and parts past the fourth are ignored, so "1.2" gives 1, 2, 0, 0.
// Characters other than digits are skipped and do not end a part: "2b3" reads as 23.
std::array<int, 4> parseVersion (const juce::String& text)
{
    std::array<int, 4> parts { 0, 0, 0, 0 };
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return parts;
    juce::StringArray pieces;
    pieces.addTokens (trimmed, ".", "");
    for (int i = 0; i < juce::jmin (4, pieces.size()); ++i)
    {
        juce::int64 value = 0;
        for (auto c : pieces[i])
        {
            if (c < '0' || c > '9')
                continue;
            // Clamping after each digit keeps value * 10 within 64 bits however long the part is,
            // and makes the result fit an int.
            value = juce::jmin<juce::int64> (2147483647, value * 10 + (c - '0'));
        }
        parts[(size_t) i] = (int) value;
    }
    return parts;
}

// The first differing part decides, compared as a number: 1.10 is newer than 1.9. Equal versions,
// such as 1.2 and 1.2.0, are not newer.
bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto a = parseVersion (candidate);
    const auto b = parseVersion (current);
    for (size_t i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return false;
}

namespace
{
// Days since 1970-01-01 of a proleptic Gregorian date (days-from-civil).
juce::int64 daysFromCivil (juce::int64 y, juce::int64 m, juce::int64 d)
{
    // Years are counted from March, so the leap day falls last. For 2020-01-01, y is 2019, era 5,
    // yoe 19, doy 306 and doe 7245, giving 730485 + 7245 - 719468 = 18262.
    y -= m <= 2 ? 1 : 0;
    const juce::int64 era = (y >= 0 ? y : y - 399) / 400;
    const juce::int64 yoe = y - era * 400;
    const juce::int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const juce::int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
} // namespace

// Turns a "yyyy-mm-dd" string into seconds ("2020-01-01" is 18262 * 86400 = 1577836800) and passes
// a positive whole number through unchanged. Other values give 0.
juce::int64 readReleased (const juce::var& value)
{
    if (value.isString())
    {
        const auto t = value.toString().trim();
        if (t.length() != 10)
            return 0;
        for (int i = 0; i < 10; ++i)
        {
            const auto c = t[i];
            if (i == 4 || i == 7)
            {
                if (c != '-')
                    return 0;
            }
            else if (c < '0' || c > '9')
                return 0;
        }
        const int year = t.substring (0, 4).getIntValue();
        const int month = t.substring (5, 7).getIntValue();
        const int day = t.substring (8, 10).getIntValue();
        if (year < 2020 || month < 1 || month > 12 || day < 1 || day > 31)
            return 0;
        return daysFromCivil (year, month, day) * 86400;
    }
    if (value.isInt() || value.isInt64())
    {
        const auto v = (juce::int64) value;
        return v < 1 ? 0 : v;
    }
    return 0;
}

// A missing field becomes empty text, and only the version is required here; the download job
// tests the address and hash before it uses them.
std::optional<Info> parseInfo (const juce::String& text, const juce::String& current)
{
    const auto parsed = vant::parseSafeJson (text);
    if (! parsed.isObject())
        return std::nullopt;
    Info info;
    info.released = readReleased (parsed["released"]);
    auto textOf = [&parsed] (const char* key) {
        return parsed.hasProperty (key) ? parsed[key].toString() : juce::String();
    };
    info.version = textOf ("version");
    info.download = textOf ("download");
    info.notes = textOf ("notes");
    info.page = textOf ("page");
    info.sha256 = textOf ("sha256").trim();
    if (info.version.isEmpty() || ! isNewerVersion (info.version, current))
        return std::nullopt;
    return info;
}

void fetch (ZB::BackgroundRequest<Info>& request, const juce::String& url, const juce::String& current)
{
    if (! url.startsWith ("https://"))
        return;
    auto stream = request.openHttpsOnlyStream (url);
    if (stream == nullptr || stream->statusCode() != 200)
        return;

    juce::MemoryBlock bytes;
    char chunk[4096];
    while (! request.isCancelled() && ! stream->isExhausted())
    {
        const int got = stream->read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;
        // Tested before the append, so an oversized reply is dropped whole and never cut short and
        // parsed.
        if ((juce::int64) bytes.getSize() + got > maxRecordBytes)
            return;
        bytes.append (chunk, (size_t) got);
    }
    // Cancelling and read errors also end the loop above, so a partial record has to be turned
    // away here.
    if (request.isCancelled() || stream->isError())
        return;
    // Bytes that are not UTF-8 never become a juce::String (its reader would run past their end).
    if (! vant::isStrictUtf8 ((const char*) bytes.getData(), bytes.getSize()))
        return;
    const auto text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
    if (auto info = parseInfo (text, current))
        request.deliver (*info);
}

std::unique_ptr<ZB::BackgroundRequest<Info>> startRequest (const juce::String& baseAddress, const juce::String& current,
                                                           std::function<void (Info)> completion)
{
    const auto url = baseAddress + "/version.json";
    // The address and version are captured by value because the job can run after this function
    // has returned.
    auto request = std::make_unique<ZB::BackgroundRequest<Info>> (
        [url, current] (ZB::BackgroundRequest<Info>& r) { fetch (r, url, current); }, std::move (completion));
    request->startThread();
    return request;
}

} // namespace UpdateCheck
