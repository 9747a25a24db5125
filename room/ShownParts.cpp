#include "room/ShownParts.h"

#include <unordered_map>

namespace
{
// A part found again in a look: where what it shows changed, its last box and, when it moved, its new one.
template <typename Part, typename Change>
void compareFoundAgain (const Part& shown, const Part& part, Change&& change)
{
    if (shown.key == part.key && shown.box == part.box)
        return;
    change (shown.box, shown.onTop && part.onTop);
    if (part.box != shown.box)
        change (part.box, shown.onTop && part.onTop);
}
} // namespace

std::vector<juce::Rectangle<int>> ShownParts::finish (std::vector<juce::Rectangle<int>>* standing)
{
    std::vector<juce::Rectangle<int>> changed;
    changed.reserve (64); // a look at rest changes some tens of boxes (the motes): one allocation, not several
    const auto change = [&] (juce::Rectangle<int> box, bool onTop) {
        changed.push_back (box);
        if (standing != nullptr && ! onTop)
            standing->push_back (box);
    };
    bool sameParts = now.size() == last.size();
    for (size_t i = 0; sameParts && i < now.size(); ++i)
        sameParts = now[i].id == last[i].id;
    if (sameParts)
    {
        for (size_t i = 0; i < now.size(); ++i)
            compareFoundAgain (last[i], now[i], change);
    }
    else
        finishById (change);
    std::swap (last, now);
    now.clear();
    return changed;
}

void ShownParts::finishById (const std::function<void (juce::Rectangle<int>, bool)>& change)
{
    // Each id's part in the last look; a part found again is taken out, those left are gone.
    std::unordered_map<juce::uint64, size_t> before;
    before.reserve (last.size());
    for (size_t i = 0; i < last.size(); ++i)
        before.try_emplace (last[i].id, i);
    for (const auto& part : now)
    {
        const auto found = before.find (part.id);
        if (found == before.end())
        {
            change (part.box, part.onTop);
            continue;
        }
        compareFoundAgain (last[found->second], part, change);
        before.erase (found);
    }
    for (const auto& [id, index] : before)
        change (last[index].box, last[index].onTop);
}
