// Reading the scene description: the room's scene.json, note.json and grille_front.json, and one JSON
// file per close-up plate in "close". Every file and key is optional; what is missing stays empty.
#include "room/ArtImage.h"
#include "room/RoomHelpers.h"
#include "room/VantView.h"

#include <algorithm>

namespace
{
using ZB::RoomHelpers::parseJsonFile;

// Booleans and numeric strings don't count, so neither true nor "12" is accepted as a coordinate.
bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// Asks for at least `count` numbers; further elements are neither checked nor refused. With a
// count of 2, [1, 2, "x"] passes.
bool hasNumbers (const juce::var& v, int count)
{
    if (! v.isArray() || v.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
        if (! isNumber (v[i]))
            return false;
    return true;
}

juce::DynamicObject* objectOf (const juce::var& v)
{
    return v.getDynamicObject();
}

// True also for a key whose value is null, so it tells whether a key was written, not whether its
// value is usable.
bool has (const juce::var& object, const char* key)
{
    auto* o = objectOf (object);
    return o != nullptr && o->hasProperty (key);
}

// Elements that aren't points are skipped, so the result can be shorter than the array and its
// indexes need not match the file's.
std::vector<juce::Point<float>> readPoints (const juce::var& array)
{
    std::vector<juce::Point<float>> out;
    if (auto* a = array.getArray())
        for (const auto& element : *a)
        {
            float x, y;
            if (readScenePoint (element, x, y))
                out.push_back ({ x, y });
        }
    return out;
}

// Gives (0, 0) when there aren't two numbers; callers that must tell the difference check
// hasNumbers first.
juce::Point<int> truncatedPoint (const juce::var& v)
{
    if (! hasNumbers (v, 2))
        return {};
    return { ZB::RoomHelpers::artInt (v[0]), ZB::RoomHelpers::artInt (v[1]) };
}
} // namespace

// The file stores two corners, the rectangle a corner and a size: [10, 20, 110, 70] becomes x 10,
// y 20, width 100, height 50. Missing or malformed input gives an empty rectangle. Corners in
// reverse order give a negative size, which is why several callers test for width and height above
// zero.
juce::Rectangle<float> readSceneBox (const juce::var& value)
{
    if (! hasNumbers (value, 4))
        return {};
    const float x0 = (float) (double) value[0], y0 = (float) (double) value[1];
    return { x0, y0, (float) (double) value[2] - x0, (float) (double) value[3] - y0 };
}

// On failure x and y are left untouched. Callers pass uninitialised variables, so they may read
// them only after true.
bool readScenePoint (const juce::var& value, float& x, float& y)
{
    if (! hasNumbers (value, 2))
        return false;
    x = (float) (double) value[0];
    y = (float) (double) value[1];
    return true;
}

// The fallback covers a missing key as well as a value that isn't two numbers.
juce::Point<float> readSceneVector (const juce::var& object, const juce::Identifier& key, juce::Point<float> fallback)
{
    float x, y;
    if (readScenePoint (object.getProperty (key, {}), x, y))
        return { x, y };
    return fallback;
}

// Needs exactly four elements, otherwise the quad is left as it was. Once the count is right it
// returns true and writes all four corners, a malformed one as (0, 0). This lets readCloseUp reuse
// one quad for several keys without corners leaking from one to the next.
bool readSceneQuad (const juce::var& value, SceneQuad& quad)
{
    if (! value.isArray() || value.size() != 4)
        return false;
    juce::Point<float>* corners[4] = { &quad.p0, &quad.p1, &quad.p2, &quad.p3 };
    for (int i = 0; i < 4; ++i)
    {
        *corners[i] = {};
        float x, y;
        if (readScenePoint (value[i], x, y))
            *corners[i] = { x, y };
    }
    return true;
}

// The outline is closed back to its first point. A malformed point is left out and its neighbours
// are joined directly; no valid point at all gives an empty path.
juce::Path readSceneOutline (const juce::var& json)
{
    juce::Path path;
    bool started = false;
    for (const auto& p : readPoints (json))
    {
        if (! started)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        started = true;
    }
    if (started)
        path.closeSubPath();
    return path;
}

// The prefix also decides which key names the track. With prefix "echo_" and "param" set to "time"
// the id is "echo_time"; with an empty prefix the id is the "key" text alone.
std::vector<ControlTrack> readControlTracks (const juce::var& array, const juce::String& prefix)
{
    std::vector<ControlTrack> out;
    auto* a = array.getArray();
    if (a == nullptr)
        return out;
    for (const auto& element : *a)
    {
        ControlTrack track;
        track.id = prefix.isNotEmpty() ? prefix + element.getProperty ("param", {}).toString()
                                       : element.getProperty ("key", {}).toString();
        track.lo = readSceneVector (element, "lo", {});
        track.hi = readSceneVector (element, "hi", {});
        const auto w = element.getProperty ("w", {});
        // A track is at least 2 wide: a missing width or 1.5 gives 2, while 7 stays 7.
        track.width = juce::jmax (isNumber (w) ? (float) (double) w : 0.0f, 2.0f);
        // Equal ends give a track no length or direction. This also drops entries where both ends
        // are missing, since both then read as (0, 0).
        if (track.lo != track.hi)
            out.push_back (track);
    }
    return out;
}

// Patches of all views share one map, so the view goes into the key: view "amp" with name "lamp"
// gives "amp/lamp". The view's own name stays bare, which is the key readCloseUp uses for the
// "ledon" patch.
juce::String scenePatchName (const juce::String& view, const juce::String& name)
{
    return name == view ? view : view + "/" + name;
}

namespace
{
// Registers one close-up patch when its file exists and its box has four numbers.
void addScenePatch (VantView& v, const juce::File& folder, const juce::String& view, const juce::var& value,
                    const juce::String& name, bool feathered)
{
    if (! value.isObject())
        return;
    const auto file = folder.getChildFile (value.getProperty ("file", {}).toString());
    const auto boxValue = value.getProperty ("box", {});
    if (value.getProperty ("file", {}).toString().isEmpty() || ! file.existsAsFile() || ! hasNumbers (boxValue, 4))
        return;
    // Nothing is loaded here. The patch starts with a null image, and patchSources keeps the file
    // and whether its edges are feathered.
    v.patchSources[name] = { file, feathered };
    v.viewPatchNames[view].add (name);
    v.patches[name] = { juce::Image(), readSceneBox (boxValue) };
}

// Does nothing when the value isn't an object, so callers can pass an optional key without testing
// for it.
void forEachProperty (const juce::var& object, const std::function<void (const juce::String&, const juce::var&)>& fn)
{
    if (auto* o = objectOf (object))
        for (const auto& p : o->getProperties())
            fn (p.name.toString(), p.value);
}

// `view` is the plate's file name without its extension, and nearly everything read here is stored
// under it. Most keys are stored only when they hold something valid, so a missing entry means the
// close-up lacks that part. The branches on has() are looser: they store a value whenever the key
// is present, even an empty one.
void readCloseUp (VantView& v, const juce::File& closeFolder, const juce::String& view, const juce::var& json)
{
    if (view == "pedalboard")
    {
        if (has (json, "room_outline"))
            v.roomOutline = readSceneOutline (json["room_outline"]);
        if (has (json, "board_outline"))
            v.boardOutline = readSceneOutline (json["board_outline"]);
        // Box contents aren't checked here, so a malformed switch is stored as an empty rectangle.
        forEachProperty (json["switches"], [&] (const juce::String& name, const juce::var& box) {
            v.boardSwitches[name] = readSceneBox (box);
        });
    }
    if (has (json, "knobs"))
    {
        auto& list = v.viewKnobs[view];
        // Cleared so that reading the same view again replaces its knobs instead of doubling them.
        list.clear();
        if (auto* a = json["knobs"].getArray())
            for (const auto& k : *a)
            {
                KnobSpot spot;
                spot.key = k.getProperty ("key", {}).toString();
                spot.px = readSceneVector (k, "px", {});
                const auto r = k.getProperty ("r", {});
                spot.r = isNumber (r) ? (float) (double) r : 0.0f;
                // Without axes the knob is taken as an upright circle. A radius of 20 gives ex
                // (20, 0) and ey (0, -20), which points up because y grows downwards.
                spot.ex = readSceneVector (k, "ex", { spot.r, 0.0f });
                spot.ey = readSceneVector (k, "ey", { 0.0f, -spot.r });
                list.push_back (spot);
            }
    }
    if (hasNumbers (json["screen"], 4))
        v.viewScreens[view] = readSceneBox (json["screen"]);
    SceneQuad quad;
    if (readSceneQuad (json["screenquad"], quad))
        v.viewScreenQuads[view] = quad;
    forEachProperty (json["frames"], [&] (const juce::String& name, const juce::var& value) {
        SceneQuad q;
        // The property name is the frame's number, as "3" gives 3. A name that doesn't start with
        // a number gives 0 and shares that entry.
        if (readSceneQuad (value, q))
            v.viewFrameQuads[view][name.getIntValue()] = q;
    });
    if (readSceneQuad (json["window"], quad))
        v.viewWindows[view] = quad;
    if (auto* hubs = json["hubs"].getArray())
    {
        std::vector<Hub> list;
        for (const auto& hub : *hubs)
            if (hasNumbers (hub, 3))
                list.push_back ({ (float) (double) hub[0], (float) (double) hub[1], (float) (double) hub[2] });
        // Replaced only when at least one hub is valid, so a list of malformed hubs leaves no
        // entry.
        if (! list.empty())
            v.viewHubs[view] = list;
    }
    if (readSceneQuad (json["metro_screen"], quad))
        v.viewMetroScreens[view] = quad;
    if (readSceneQuad (json["tape_screen"], quad))
        v.viewTapeScreens[view] = quad;
    const auto light = closeFolder.getChildFile (view + "_light.png");
    // Only the path is kept here; the picture isn't loaded.
    if (light.existsAsFile())
        v.viewLightFiles[view] = light;
    if (hasNumbers (json["switch"], 4))
        v.viewSwitchBoxes[view] = readSceneBox (json["switch"]);
    const auto leds = readPoints (json["leds"]);
    if (! leds.empty())
        v.viewLeds[view] = leds;
    forEachProperty (json["otherleds"], [&] (const juce::String& name, const juce::var& points) {
        const auto list = readPoints (points);
        if (! list.empty())
            v.viewOtherLeds[view][name] = list;
    });
    // The empty prefix makes the ids come from each fader's "key".
    if (has (json, "faders"))
        v.viewFaders[view] = readControlTracks (json["faders"], {});
    if (has (json, "ledon"))
        addScenePatch (v, closeFolder, view, json["ledon"], view, true);
    forEachProperty (json["otherledon"], [&] (const juce::String& name, const juce::var& value) {
        addScenePatch (v, closeFolder, view, value, scenePatchName (view, name), true);
    });
    forEachProperty (json["lamp_patches"], [&] (const juce::String& name, const juce::var& value) {
        addScenePatch (v, closeFolder, view, value, scenePatchName (view, name), true);
    });
    forEachProperty (json["button_art"], [&] (const juce::String& name, const juce::var& value) {
        // Button art is the one kind of patch registered without feathering. The "button_" prefix
        // keeps a button apart from a lamp of the same name in the shared patch map.
        addScenePatch (v, closeFolder, view, value, scenePatchName (view, "button_" + name), false);
    });
    if (has (json, "body"))
        v.viewBodies[view] = readSceneBox (json["body"]);
    forEachProperty (json["others"], [&] (const juce::String& name, const juce::var& box) {
        if (hasNumbers (box, 4))
            v.viewOthers[view][name] = readSceneBox (box);
    });
    // The floor of 0.5 keeps a zero or negative radius from making the LEDs vanish.
    if (has (json, "ledr"))
        v.viewLedRadius[view] = juce::jmax ((float) (double) json["ledr"], 0.5f);
    forEachProperty (json["buttons"], [&] (const juce::String& name, const juce::var& box) {
        if (hasNumbers (box, 4))
            v.viewButtons[view][name] = readSceneBox (box);
    });
}

// Existing notes stay when note.json is missing or unreadable. Otherwise they are all replaced,
// and a colour without a valid box gets no note.
void readNotes (VantView& v, const juce::File& folder)
{
    const auto json = parseJsonFile (folder.getChildFile ("note.json"));
    if (! json.isObject())
        return;
    v.noteSpots.clear();
    for (const char* colour : { "yellow", "blue", "pink" })
    {
        const auto entry = json[colour];
        const auto box = entry.getProperty ("box", {});
        if (! hasNumbers (box, 4))
            continue;
        NoteSpot spot;
        using ZB::RoomHelpers::artInt;
        // Each corner becomes an integer before the subtraction, so the right and bottom edges
        // fall exactly on the converted corners instead of drifting through a separately rounded
        // size.
        const int x0 = artInt (box[0]), y0 = artInt (box[1]);
        spot.box = { x0, y0, artInt (box[2]) - x0, artInt (box[3]) - y0 };
        // The result is ignored on purpose of the default: without a usable quad the spot keeps
        // its initial one.
        readSceneQuad (entry.getProperty ("quad", {}), spot.quad);
        spot.image = loadArtImage (folder.getChildFile ("note_" + juce::String (colour) + ".png"));
        v.noteSpots[colour] = spot;
    }
}

// Holds a frame until all are known, because its number depends on its place from left to right.
struct FrameTarget
{
    juce::Rectangle<float> box;
    SceneQuad quad;
    bool hasQuad = false;
};

// Splits the list three ways: "guitar" and "above" become click targets at once, "amp_head" is
// merged into the amplifier panel, and picture frames are collected for numbering. It relies on
// readScene having already filled the pedals, which pedalIndex is asked about, and ampPanel, which
// is extended here.
void readTargets (VantView& v, const juce::var& list)
{
    std::vector<FrameTarget> frames;
    juce::Rectangle<float> ampHead;
    bool hasAmpHead = false;
    if (auto* a = list.getArray())
        for (const auto& t : *a)
        {
            const auto name = t.getProperty ("name", {}).toString();
            const auto box = readSceneBox (t.getProperty ("box", {}));
            // Drops missing boxes and those with reversed corners, since neither could be clicked.
            if (! (box.getWidth() > 0 && box.getHeight() > 0))
                continue;
            if (name == "guitar" || name == "above")
                v.targets.push_back ({ box, name });
            else if (name == "amp_head")
            {
                ampHead = box;
                hasAmpHead = true;
            }
            else
            {
                const bool hasKind = has (t, "kind");
                // A "kind" settles the matter alone: only "art" is a frame. Without one, a name is
                // a frame unless it is "cab" or a pedal.
                const bool isFrame = hasKind ? t["kind"].toString() == "art" : (name != "cab" && v.pedalIndex (name) < 0);
                if (! isFrame)
                    continue;
                FrameTarget frame { box, {}, false };
                frame.hasQuad = readSceneQuad (t.getProperty ("quad", {}), frame.quad);
                frames.push_back (frame);
            }
        }

    // Numbers frames from left to right whatever their order in the file; those with the same left
    // edge keep the file's order.
    std::stable_sort (frames.begin(), frames.end(), [] (const auto& x, const auto& y) { return x.box.getX() < y.box.getX(); });
    // Happens after the sort, so the leftmost eight are the ones kept and the slot index stays
    // within 0 to 7.
    if (frames.size() > 8)
        frames.resize (8);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        v.frameSlots[i].quad = frames[i].quad;
        v.frameSlots[i].hasQuad = frames[i].hasQuad;
    }
    // Called once the quads are in the slots.
    v.setupFrameSlots();
    // A panel that has an area grows to cover the head too: one spanning x 100 to 300 and a head
    // from 120 to 320 give 100 to 320. An empty panel is simply replaced.
    if (hasAmpHead)
        v.ampPanel = (v.ampPanel.getWidth() > 0 && v.ampPanel.getHeight() > 0) ? v.ampPanel.getUnion (ampHead) : ampHead;
    // The number in the name is the index into frameSlots, so both loops must walk the same sorted
    // list. Frames land behind the "guitar" and "above" targets.
    for (size_t i = 0; i < frames.size(); ++i)
        v.targets.push_back ({ frames[i].box, "frame" + juce::String ((int) i) });
}

// Pedals, LEDs, targets, meter points and cables are appended, not replaced, so those lists have
// to be empty beforehand. The order matters: the pedals and the amplifier panel must be read
// before readTargets, and the knob strip flag before the meter LEDs.
void readScene (VantView& v, const juce::File& folder, const juce::var& json)
{
    forEachProperty (json["lamp_patches"], [&] (const juce::String& name, const juce::var& value) {
        const auto file = folder.getChildFile (value.getProperty ("file", {}).toString());
        const auto box = readSceneBox (value.getProperty ("box", {}));
        // Unlike the close-up patches, these are loaded straight away, and only when the box has
        // an area.
        if (value.getProperty ("file", {}).toString().isNotEmpty() && file.existsAsFile() && box.getWidth() > 0 && box.getHeight() > 0)
            v.roomLampPatches[name] = { loadArtImage (file), box };
    });
    v.renderedKnobStrips = (bool) json.getProperty ("rendered_knob_strips", false);

    forEachProperty (json["pedals"], [&] (const juce::String& name, const juce::var& pedal) {
        PedalSpot spot;
        spot.name = name;
        spot.box = readSceneBox (pedal.getProperty ("box", {}));
        const auto switches = pedal.getProperty ("switches", {});
        // Only the first switch is used; a pedal without one keeps the default box.
        if (switches.isArray() && switches.size() > 0)
            spot.switchBox = readSceneBox (switches[0].getProperty ("box", {}));
        v.pedals.push_back (spot);
        if (auto* leds = pedal.getProperty ("leds", {}).getArray())
            for (const auto& led : *leds)
            {
                LedSpot spotLed;
                spotLed.pedal = name;
                spotLed.key = led.getProperty ("key", {}).toString();
                float x, y;
                // An LED without a valid position is still added, at its default point, so no
                // entry of the file is lost.
                if (readScenePoint (led.getProperty ("px", {}), x, y))
                    spotLed.px = { x, y };
                const auto r = led.getProperty ("radius", {});
                // The file's radius is scaled by 900 to reach plate units: 0.004 becomes 3.6.
                spotLed.radius = isNumber (r) ? (float) (double) r * 900.0f : 0.0f;
                v.pedalLeds.push_back (spotLed);
            }
    });

    const auto amp = json["amp"];
    float x, y;
    if (readScenePoint (amp["jewel"].getProperty ("px", {}), x, y))
    {
        v.ampJewel = { x, y };
        v.hasAmpJewel = true;
    }
    // The panel is grown for easier clicks; an empty box stays empty, so a scene without a panel
    // never makes a click near the plate's corner open the amplifier.
    const auto panel = readSceneBox (amp["panel"]);
    // Adds 14 on the left and right and 40 above and below. A 200 x 100 panel at (50, 60) becomes
    // 228 x 180 at (36, 20).
    if (panel.getWidth() > 0 && panel.getHeight() > 0)
        v.ampPanel = { panel.getX() - 14.0f, panel.getY() - 40.0f, panel.getWidth() + 28.0f, panel.getHeight() + 80.0f };

    forEachProperty (json["pedals"], [&] (const juce::String& name, const juce::var& pedal) {
        // Prefixing the pedal's name keeps equally named parameters of different pedals apart.
        auto tracks = readControlTracks (pedal.getProperty ("faders", {}), name + "_");
        if (! tracks.empty())
            v.pedalFaders[name] = tracks;
    });
    v.meterBox = readSceneBox (json["meter"]["box"]);
    v.metronomeBox = readSceneBox (json["metronome"]["box"]);
    readNotes (v, folder);
    if (has (json, "tape"))
    {
        v.tapeBox = readSceneBox (json["tape"]["box"]);
        const auto screen = json["tape"]["screen"];
        if (screen.isArray() && screen.size() == 4)
        {
            juce::Point<float>* c[4] = { &v.tapeScreenQuadPoints.p0, &v.tapeScreenQuadPoints.p1, &v.tapeScreenQuadPoints.p2, &v.tapeScreenQuadPoints.p3 };
            // Differs from readSceneQuad: a malformed corner keeps the value it had instead of
            // becoming (0, 0).
            for (int i = 0; i < 4; ++i)
                if (readScenePoint (screen[i], x, y))
                    *c[i] = { x, y };
        }
    }
    const auto metroScreen = json["metronome"]["screen"];
    if (metroScreen.isArray() && metroScreen.size() == 4)
    {
        auto& q = v.metronomeScreenQuadPoints;
        juce::Point<float>* c[4] = { &q.p0, &q.p1, &q.p2, &q.p3 };
        for (int i = 0; i < 4; ++i)
            if (readScenePoint (metroScreen[i], x, y))
                *c[i] = { x, y };
    }
    if (readScenePoint (json["metronome"]["led"], x, y))
        v.metronomeLed = { x, y };
    v.paperBox = readSceneBox (json["paper"]["box"]);
    // Tested first so that a scene without a table keeps the present tableBox. The paper and clock
    // boxes around it are overwritten with empty ones when missing.
    if (has (json, "table"))
        v.tableBox = readSceneBox (json["table"]["box"]);
    v.clockScreen = readSceneBox (json["clock"]["screen"]);
    v.clockCase = readSceneBox (json["clock"]["case"]);
    readTargets (v, json["targets"]);

    if (auto* leds = json["meter"]["leds"].getArray())
    {
        for (const auto& led : *leds)
        {
            if (readScenePoint (led.getProperty ("px", {}), x, y))
                v.meterLeds.push_back ({ x, y });
            const auto r = led.getProperty ("radius", {});
            // One radius serves all meter LEDs, so the largest wins. An LED counts here even when
            // its position is malformed.
            v.meterLedRadius = juce::jmax (v.meterLedRadius, (isNumber (r) ? (float) (double) r : 0.0f) * 900.0f);
        }
        // With rendered knob strips the LEDs keep the order of the file.
        if (! v.renderedKnobStrips)
            std::stable_sort (v.meterLeds.begin(), v.meterLeds.end(), [] (auto a, auto b) {
                return std::abs (a.y - b.y) > 6.0f ? a.y < b.y : a.x < b.x;
            });
    }
    if (auto* knobs = json["meter"]["knobs"].getArray())
    {
        for (const auto& k : *knobs)
            if (readScenePoint (k.getProperty ("px", {}), x, y))
                v.meterKnobs.push_back ({ x, y });
        // Knobs are numbered from left to right, whatever their order in the file.
        std::stable_sort (v.meterKnobs.begin(), v.meterKnobs.end(), [] (auto a, auto b) { return a.x < b.x; });
    }
    v.grilleBox = readSceneBox (json["cab"]["grille"]);
    if (auto* list = json["cables"].getArray())
        for (const auto& cable : *list)
            v.cables.push_back (readPoints (cable.getProperty ("points", {})));
}

// The fallback is looked up beside the folder, not inside it. The returned file may not exist
// either, so callers that need it must check.
juce::File withFallback (const juce::File& folder, const char* name, const char* fallback)
{
    auto file = folder.getChildFile (name);
    if (! file.existsAsFile())
        file = folder.getParentDirectory().getChildFile (fallback);
    return file;
}
} // namespace

// Loads the room in stages while reporting progress: the plates, then the close-ups, then
// scene.json and the knob strips. The close-ups don't depend on scene.json, so they are there even
// when it is missing.
void VantView::buildScene (const juce::File& folder)
{
    reportLoadingProgress (0.04f, "the room");
    const auto sceneFile = folder.getChildFile ("scene.json");

    const auto plate = withFallback (folder, "room.png", "out/scene_v19.png");
    if (plate.existsAsFile())
        roomPlate = loadArtImage (plate);
    bootImage = loadArtImage (folder.getChildFile ("boot.jpg"));
    roomLightFile = withFallback (folder, "room_light.png", "out/scene_v19_white.png");
    // Drops any earlier light picture, so that it can't be used with the new roomLightFile.
    roomLightImage = {};
    const auto off = withFallback (folder, "room_off.png", "out/scene_v19_off.png");
    if (off.existsAsFile())
        roomOffPlate = loadArtImage (off);

    const auto grille = folder.getChildFile ("grille_front.png"), grilleJson = folder.getChildFile ("grille_front.json");
    // The grille needs both its picture and its description, since the origin says where the
    // picture belongs.
    if (grille.existsAsFile() && grilleJson.existsAsFile())
    {
        grillePlate = loadArtImage (grille);
        const auto origin = parseJsonFile (grilleJson).getProperty ("origin", {});
        if (hasNumbers (origin, 2))
            grilleOrigin = truncatedPoint (origin);
    }

    reportLoadingProgress (0.30f, "the gear");
    const auto closeFolder = folder.getChildFile ("close");
    auto files = closeFolder.findChildFiles (juce::File::findFiles, false, "*.png");
    // Folder listings come unordered on Linux; name order keeps the progress steps stable.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    for (int i = 0; i < files.size(); ++i)
    {
        // The close-ups share the range from 0.30 to 0.62. Four files report 0.30, 0.38, 0.46 and
        // 0.54.
        reportLoadingProgress (0.30f + (float) i * 0.32f / (float) juce::jmax (files.size(), 1), "the gear");
        const auto name = files[i].getFileNameWithoutExtension();
        // These pictures are not plates of their own; the LED ones are reached through the patches
        // in a view's JSON.
        if (name.startsWith ("_") || name.contains ("_ledon"))
            continue;
        // Registered before the JSON is looked at, so a plate without a description is still
        // known.
        plateFiles[name] = files[i];
        const auto json = parseJsonFile (closeFolder.getChildFile (name + ".json"));
        if (json.isObject())
            readCloseUp (*this, closeFolder, name, json);
    }

    // Stands before the early return below, so it also runs when there is no usable scene.json.
    updateFit();

    const auto scene = parseJsonFile (sceneFile);
    // Without a scene the plates stay loaded, but the knob strips are not, and progress ends with
    // the close-ups.
    if (! scene.isObject())
        return;
    readScene (*this, folder, scene);
    reportLoadingProgress (0.64f, "the knobs");
    loadKnobStrips (folder.getChildFile ("sprites"));
    reportLoadingProgress (0.78f, "the knobs");
}
