#include "room/ShownParts.h"

std::vector<juce::Rectangle<int>> ShownParts::finish (std::vector<juce::Rectangle<int>>* standing)
{
    std::vector<juce::Rectangle<int>> changed;
    changed.reserve (64); // a look at rest changes some tens of boxes (the motes): one allocation, not several
    const auto change = [&] (juce::Rectangle<int> box, bool onTop) {
        changed.push_back (box);
        if (standing != nullptr && ! onTop)
            standing->push_back (box);
    };
    for (auto& [id, shown] : last)
        shown.seen = false;
    for (const auto& part : now)
    {
        auto [found, added] = last.try_emplace (part.id, Shown { part.box, part.key, true, part.onTop });
        if (added)
        {
            change (part.box, part.onTop);
            continue;
        }
        auto& shown = found->second;
        shown.seen = true;
        if (shown.key != part.key || shown.box != part.box)
        {
            change (shown.box, shown.onTop && part.onTop);
            if (part.box != shown.box)
                change (part.box, shown.onTop && part.onTop);
            shown.box = part.box;
            shown.key = part.key;
            shown.onTop = part.onTop;
        }
    }
    for (auto it = last.begin(); it != last.end();)
    {
        if (it->second.seen)
            ++it;
        else
        {
            change (it->second.box, it->second.onTop);
            it = last.erase (it);
        }
    }
    now.clear();
    return changed;
}
