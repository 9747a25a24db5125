/*
 * Reads the site address and support mailbox from the settings file on each call, falling back to
 * the built-in default when the file, the key or a non-blank value is missing.
 */
#include "online/SiteSettings.h"

#include "core/SafeJson.h"
#include "core/ToneState.h"

namespace vant::online
{
namespace
{
juce::String readSetting (const char* key, const char* fallback)
{
    const auto file = settingsFile();
    if (file == juce::File() || ! file.existsAsFile())
        return fallback;
    const auto parsed = parseSafeJsonFile (file);
    if (! parsed.isObject() || ! parsed.hasProperty (key))
        return fallback;
    const auto value = parsed[key].toString().trim();
    return value.isEmpty() ? juce::String (fallback) : value;
}
} // namespace

juce::File settingsFile()
{
    const auto folder = vant::userDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("online.json");
}

juce::String supportEmailAddress() { return readSetting ("supportEmail", defaultSupportEmail); }
} // namespace vant::online

juce::String siteBaseUrl()
{
    auto base = vant::online::readSetting ("siteBaseUrl", vant::online::defaultSiteBaseUrl);
    // post appends "/api/", so a slash left here would be doubled. A value of only slashes becomes
    // empty, which post refuses as not https.
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base;
}
