// A support-server reply body, read as ServerApi and the support card read it.
#include "FuzzSupport.h"
#include "core/SafeJson.h"

#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto json = vant::parseSafeJson (reinterpret_cast<const char*> (data), size);
    if (json.isObject())
        juce::ignoreUnused ((bool) json["ok"], json["error"].toString(), json["message"].toString(),
                            vant::jsonInt (json["ticket"], 1, 1, std::numeric_limits<int>::max()));
    return 0;
}
