#include "room/ShownParts.h"

std::vector<juce::Rectangle<int>> ShownParts::finish()
{
    std::vector<juce::Rectangle<int>> changed;
    for (auto& [id, shown] : last)
        shown.seen = false;
    for (const auto& part : now)
    {
        auto [found, added] = last.try_emplace (part.id, Shown { part.box, part.key, true });
        if (added)
        {
            changed.push_back (part.box);
            continue;
        }
        auto& shown = found->second;
        shown.seen = true;
        if (shown.key != part.key || shown.box != part.box)
        {
            changed.push_back (shown.box);
            if (part.box != shown.box)
                changed.push_back (part.box);
            shown.box = part.box;
            shown.key = part.key;
        }
    }
    for (auto it = last.begin(); it != last.end();)
    {
        if (it->second.seen)
            ++it;
        else
        {
            changed.push_back (it->second.box);
            it = last.erase (it);
        }
    }
    now.clear();
    return changed;
}
