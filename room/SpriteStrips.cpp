// Film strips: the sprite indexes of the room and of each close-up, the room's rendered knob strips,
// the lit LED strips, and the files a view needs before it is shown.
#include "room/ArtImage.h"
#include "room/RoomHelpers.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
using ZB::RoomHelpers::parseJsonFile;

int intOf (const juce::var& v)
{
    return ZB::RoomHelpers::artInt (v);
}

// The coordinates are read only to be thrown away: what counts is whether the reader finds a
// usable point at all.
bool hasPoint (const juce::var& v)
{
    float x, y;
    return readScenePoint (v, x, y);
}

juce::Point<int> originOf (const juce::var& v)
{
    // A missing point becomes (0, 0), which looks the same as a real origin there. A caller that
    // must keep an earlier origin instead asks hasPoint first, as the LED code in loadKnobStrips
    // does.
    if (! hasPoint (v))
        return {};
    return { intOf (v[0]), intOf (v[1]) };
}

// Turns one group of a sprite index into strips keyed by property name. Square strips give their
// frame size as a single "tile", the others as "w" and "h". An entry without a loadable image, or
// with a count or size of zero or less, is left out, so strips stored here have at least one frame
// of real size. The mask stays unbuilt.
void readSpriteStrips (const juce::File& folder, const juce::var& group, bool square, std::map<juce::String, SpriteStrip>& target)
{
    auto* o = group.getDynamicObject();
    if (o == nullptr)
        return;
    for (const auto& p : o->getProperties())
    {
        const auto& entry = p.value;
        const auto fileName = entry.getProperty ("file", {}).toString();
        // An empty name must not reach getChildFile, which would answer with the folder itself.
        const auto image = fileName.isNotEmpty() ? loadArtImage (folder.getChildFile (fileName)) : juce::Image();
        const int count = intOf (entry.getProperty ("count", {}));
        const int w = intOf (entry.getProperty (square ? "tile" : "w", {}));
        const int h = intOf (entry.getProperty (square ? "tile" : "h", {}));
        if (image.isValid() && count > 0 && w > 0 && h > 0)
        {
            SpriteStrip strip;
            strip.image = image;
            strip.w = w;
            strip.h = h;
            strip.count = count;
            strip.origin = originOf (entry.getProperty ("origin", {}));
            target[p.name.toString()] = strip;
        }
    }
}
} // namespace

// Spreads 0..1 over count - 1 steps, so that 0 gives the first frame and 1 the last: with 5
// frames, 0.6 becomes 2.4 and picks frame 2. Values a little outside the range are held at the end
// frames. The early return also keeps jlimit from getting an upper bound below its lower one.
int stripFrameFor (float value, int count)
{
    if (count <= 0)
        return 0;
    return juce::jlimit (0, count - 1, (int) std::round ((double) (count - 1) * (double) value));
}

// The position is linear in the slider's value and takes no account of a skew: 6 in a range of -12
// to 12 gives 18 / 24 = 0.75. No slider, or an empty range, gives 0.
float normalisedValue (const juce::Slider* control)
{
    if (control == nullptr)
        return 0.0f;
    const double lo = control->getMinimum(), hi = control->getMaximum();
    return hi > lo ? (float) ((control->getValue() - lo) / (hi - lo)) : 0.0f;
}

// The inverse of normalisedValue, except that the slider itself limits and snaps what it is given:
// with range 0 to 2 and interval 1, v = 0.6 asks for 1.2, lands on 1 and reads back as 0.5.
// Listeners run before this returns.
void setNormalisedValue (juce::Slider* control, float v)
{
    if (control == nullptr)
        return;
    const double lo = control->getMinimum(), hi = control->getMaximum();
    control->setValue (lo + (double) v * (hi - lo), juce::sendNotificationSync);
}

float dragPixelsForFullRange (const juce::Slider* control, bool fine)
{
    if (control != nullptr)
    {
        // A continuous slider has interval 0; the floor of 1e-9 keeps the division below finite.
        const double interval = control->getInterval();
        const double steps = (control->getMaximum() - control->getMinimum()) / juce::jmax (interval, 1e-9);
        // A switch of two to four whole-number positions gets 48 pixels a step, whether fine or
        // not: 0 to 2 in steps of 1 needs a drag of 96 pixels, where 600 would feel stuck.
        if (interval >= 1.0 && steps >= 1.0 && steps <= 3.0)
            return (float) (48.0 * steps);
    }
    return fine ? 2200.0f : 600.0f;
}

// For gate_MODE, v counts only as below 0.5 or not, and the result is one of two fixed positions
// near the middle of the travel. Other ids get v back unchanged.
float modeSwitchPosition (const juce::String& id, float v)
{
    if (id == "gate_MODE")
        return v < 0.5f ? 0.41428572f : 0.54285717f;
    return v;
}

// A two-frame strip needs no remapping: stripFrameFor takes 0 to frame 0 and 1 to frame 1.
float modeSwitchPosition (const juce::String& id, float v, int frames)
{
    if (id == "gate_MODE" && frames == 2)
        return v;
    return modeSwitchPosition (id, v);
}

void VantView::loadViewSprites (const juce::String& view)
{
    if (spriteViewsLoaded.count (view) != 0)
        return;
    // Marked before anything is read, so a view without a plate or index is not tried again on
    // each call. The view's entry in plateFiles must therefore exist before its first call.
    spriteViewsLoaded.insert (view);
    if (view != "room" && plateFiles.count (view) == 0)
        return;

    // A close-up's strips lie beside its plate: a plate in folder P has them in P/sprites/<view>.
    // The lookup with [] adds no entry, since the test above has passed.
    const auto folder = view == "room" ? artFolder.getChildFile ("sprites")
                                       : plateFiles[view].getParentDirectory().getChildFile ("sprites").getChildFile (view);
    const auto index = parseJsonFile (folder.getChildFile ("index.json"));
    if (! index.isObject())
        return;
    readSpriteStrips (folder, index["knobs"], true, viewKnobSprites[view]);
    readSpriteStrips (folder, index["faders"], false, viewFaderSprites[view]);
    readSpriteStrips (folder, index["faderBackground"], false, viewFaderBackgrounds[view]);
}

// Unlike readSpriteStrips, this keeps a knob whose image, tile or count is missing, so users of
// knobStrips must check them. The LED half only fills records already in pedalLeds, which must be
// built first.
void VantView::loadKnobStrips (const juce::File& spritesFolder)
{
    const auto indexFile = spritesFolder.getChildFile ("index.json");
    if (! indexFile.existsAsFile())
        return;
    const auto index = parseJsonFile (indexFile);

    if (auto* knobs = index["knobs"].getDynamicObject())
        for (const auto& p : knobs->getProperties())
        {
            const auto& e = p.value;
            KnobStrip strip;
            strip.name = p.name.toString();
            strip.pedal = e.getProperty ("pedal", {}).toString();
            strip.param = e.getProperty ("param", {}).toString();
            strip.tile = intOf (e.getProperty ("tile", {}));
            strip.count = intOf (e.getProperty ("count", {}));
            strip.origin = originOf (e.getProperty ("origin", {}));
            float x = 0, y = 0;
            if (readScenePoint (e.getProperty ("px", {}), x, y))
                strip.px = { x, y };
            strip.mask = readSceneBox (e.getProperty ("mask", {}));
            const auto fileName = e.getProperty ("file", {}).toString();
            const auto file = spritesFolder.getChildFile (fileName);
            if (fileName.isNotEmpty() && file.existsAsFile())
                strip.image = loadArtImage (file);
            // Replaces any record of that name, and with it the slider pointer, which is null in
            // the new one: after a repeated load the sliders must be bound again.
            knobStrips[strip.name] = strip;
        }

    if (auto* leds = index["ledson"].getDynamicObject())
        for (const auto& p : leds->getProperties())
        {
            const auto name = p.name.toString();
            const auto& e = p.value;
            const auto fileName = e.getProperty ("file", {}).toString();
            const auto file = spritesFolder.getChildFile (fileName);
            const bool exists = fileName.isNotEmpty() && file.existsAsFile();
            const int tile = intOf (e.getProperty ("tile", {}));
            const auto originValue = e.getProperty ("origin", {});
            // Without its file the amp LED keeps its former tile and origin, whereas a pedal LED
            // below takes both even when the picture is missing.
            if (name == "amp" && exists)
            {
                ampLedOnImage = loadArtImage (file);
                ampLedOnTile = tile;
                if (hasPoint (originValue))
                    ampLedOnOrigin = originOf (originValue);
            }
            for (auto& led : pedalLeds)
            {
                // An LED with a key takes the entry of exactly that name; one without takes
                // entries whose name begins with its pedal, so "gate" accepts "gate_on". One entry
                // may serve several LEDs, and of several matching entries the last one wins.
                const bool matches = led.key.isNotEmpty() ? led.key == name : name.startsWith (led.pedal);
                if (! matches)
                    continue;
                led.onTile = tile;
                if (hasPoint (originValue))
                    led.onOrigin = originOf (originValue);
                if (exists)
                    led.onImage = loadArtImage (file);
            }
        }
}

// Lists the paths without decoding anything and keeps the list per view. Plates, patches and
// lights must be registered before the first call, because a kept list does not pick up later
// additions.
const juce::StringArray& VantView::artFilesForView (const juce::String& view)
{
    auto found = viewArtFiles.find (view);
    if (found != viewArtFiles.end())
        return found->second;

    juce::StringArray files;
    if (auto plate = plateFiles.find (view); plate != plateFiles.end())
        files.add (plate->second.getFullPathName());
    if (auto names = viewPatchNames.find (view); names != viewPatchNames.end())
        for (const auto& name : names->second)
            if (auto source = patchSources.find (name); source != patchSources.end())
                files.add (source->second.file.getFullPathName());
    if (auto light = viewLightFiles.find (view); light != viewLightFiles.end())
        files.add (light->second.getFullPathName());
    if (view == "above")
        if (auto off = plateFiles.find ("above_off"); off != plateFiles.end())
            files.add (off->second.getFullPathName());

    // This is the folder loadViewSprites reads for a close-up whose plate lies in artFolder/close.
    const auto folder = artFolder.getChildFile ("close/sprites").getChildFile (view);
    const auto index = parseJsonFile (folder.getChildFile ("index.json"));
    for (const char* group : { "knobs", "faders", "faderBackground" })
        if (auto* o = index[group].getDynamicObject())
            for (const auto& p : o->getProperties())
            {
                const auto fileName = p.value.getProperty ("file", {}).toString();
                if (fileName.isNotEmpty())
                    files.add (folder.getChildFile (fileName).getFullPathName());
            }

    return viewArtFiles[view] = files;
}
