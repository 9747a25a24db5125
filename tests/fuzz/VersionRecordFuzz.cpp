// The version reply from the update server, as the check reads it.
#include "FuzzSupport.h"
#include "core/SafeXml.h"
#include "online/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 65536 || ! vant::isStrictUtf8 (reinterpret_cast<const char*> (data), size))
        return 0; // the check stops reading at 64 KB and drops bytes that are not UTF-8
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    if (auto info = UpdateCheck::parseInfo (text, "0.6.5"))
        juce::ignoreUnused (UpdateCheck::isNewerVersion (info->version, "0.6.5"));
    return 0;
}
