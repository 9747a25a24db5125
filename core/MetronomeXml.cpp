// The "Metronome" element: the current set-up, host sync, screen mode, used preset slots and the
// remembered set-up of each mode. Nothing is refused: values fall back or clamp.
#include "core/MetronomeEngine.h"

namespace vant
{
namespace
{
// The order matches modeIndex and the "index" written in each ModeConfig.
const char* const modeNames[3] = { "standard", "learn", "advanced" };

// Leading spaces, an optional sign, then digits up to the first other character; no digits gives 0.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        // The cap keeps the next multiplication by ten within int64_t however many digits follow.
        // It lies above the int range, so a huge number is still clamped below.
        value = std::min<int64_t> (value * 10 + (*p - '0'), (int64_t) 1 << 40);
        ++p;
    }
    // Clamps instead of wrapping: "4294967296" becomes 2147483647, which childIndex rejects, where
    // a plain cast would give slot 0.
    return (int) juce::jlimit<int64_t> (-(1LL << 31), (1LL << 31) - 1, negative ? -value : value);
}

// The child's "index" when it has one and it lies in [0, count), else -1.
int childIndex (const juce::XmlElement& child, int count)
{
    // Without this test a missing index would read as 0 and overwrite the first entry.
    if (! child.hasAttribute ("index"))
        return -1;
    const int i = leadingInteger (child.getStringAttribute ("index"));
    return i >= 0 && i < count ? i : -1;
}
} // namespace

std::unique_ptr<juce::XmlElement> MetronomeEngine::toXml() const
{
    std::lock_guard<std::recursive_mutex> g (lock);
    auto e = std::make_unique<juce::XmlElement> ("Metronome");
    settings.writeXmlAttributes (*e);
    e->setAttribute ("hostSync", hostSync.load() ? "1" : "0");
    e->setAttribute ("uiMode", uiMode);

    for (int i = 0; i < 9; ++i)
    {
        if (! slotUsed[i])
            continue;
        auto* slot = e->createNewChildElement ("Slot");
        slot->setAttribute ("index", i);
        slots[i].writeXmlAttributes (*slot);
    }

    const int current = modeIndex();
    for (int i = 0; i < 3; ++i)
    {
        // The current mode is written even if it was never remembered, and from settings, because
        // its modeMemory entry is only refreshed when setMode leaves it.
        if (! modeRemembered[i] && i != current)
            continue;
        auto* config = e->createNewChildElement ("ModeConfig");
        config->setAttribute ("index", i);
        (i == current ? settings : modeMemory[i]).writeXmlAttributes (*config);
    }
    return e;
}

void MetronomeEngine::fromXml (const juce::XmlElement& e)
{
    // A different element leaves the whole engine as it was.
    if (! e.getTagName().equalsIgnoreCase ("Metronome"))
        return;

    std::lock_guard<std::recursive_mutex> g (lock);
    settings = MetronomeSettings::fromXmlAttributes (e);
    hostSync.store (e.getBoolAttribute ("hostSync", true));

    const auto mode = e.getStringAttribute ("uiMode", "standard");
    // Set first so an unknown mode name ends as "standard".
    uiMode = "standard";
    for (auto* name : modeNames)
        if (mode == name)
            uiMode = name;

    // Clearing the flags is enough: slot and mode contents are only used while their flag is set.
    for (auto& used : slotUsed)
        used = false;
    for (auto& remembered : modeRemembered)
        remembered = false;

    // Children may come in any order, and a repeated index keeps the last one. Other tags are
    // skipped.
    for (auto* child : e.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Slot"))
        {
            const int i = childIndex (*child, 9);
            if (i >= 0)
            {
                slots[i] = MetronomeSettings::fromXmlAttributes (*child);
                slotUsed[i] = true;
            }
        }
        else if (child->getTagName().equalsIgnoreCase ("ModeConfig"))
        {
            const int i = childIndex (*child, 3);
            if (i >= 0)
            {
                // Goes to the mode memory only. The live set-up comes from the outer element, even
                // for the current mode.
                modeMemory[i] = MetronomeSettings::fromXmlAttributes (*child);
                modeRemembered[i] = true;
            }
        }
    }

    // Published last, once everything is read. The lock is still held, and publishSettings takes
    // it again.
    publishSettings();
}
} // namespace vant
