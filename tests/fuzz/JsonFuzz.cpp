// The outside-JSON reader itself, and the clamped number readers over everything it returns.
#include "FuzzSupport.h"
#include "core/SafeJson.h"

namespace
{
void walk (const juce::var& v, int depth)
{
    juce::ignoreUnused (vant::jsonInt (v, 0, -1000, 1000), vant::jsonInt64 (v, 0, 0, 1 << 30),
                        vant::jsonNumber (v, 0.0, -1.0, 1.0));
    if (depth > 200)
        __builtin_trap(); // the reader's depth cap failed
    if (auto* a = v.getArray())
        for (const auto& e : *a)
            walk (e, depth + 1);
    else if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            walk (p.value, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = vant::parseSafeJson (reinterpret_cast<const char*> (data), size);
    walk (parsed, 0);
    if (! parsed.isVoid())
        juce::ignoreUnused (juce::JSON::toString (parsed).length());
    return 0;
}
