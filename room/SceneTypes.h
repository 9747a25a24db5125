#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// Records of the room's scene description: what the scene files say is where on the plates. All
// coordinates are plate pixels (the room plate's pixel space, which every close-up plate shares).

struct SceneQuad
{
    juce::Point<float> p0, p1, p2, p3;
};

// One knob of a close-up: the rim point at angle a is px + cos(a) ex + sin(a) ey.
struct KnobSpot
{
    juce::String key;
    juce::Point<float> px;
    float r = 0.0f;
    juce::Point<float> ex { 1.0f, 0.0f }, ey { 0.0f, -1.0f };
};

struct PedalSpot
{
    juce::String name;
    juce::Rectangle<float> box, switchBox;
    juce::Button* button = nullptr; // the editor's hidden on/off toggle (bindSwitch); not owned
};

struct LedSpot
{
    juce::String pedal, key;
    juce::Point<float> px;
    float radius = 6.0f;
    juce::Image onImage;
    juce::Point<int> onOrigin;
    int onTile = 0;
};

struct NoteSpot
{
    juce::Rectangle<int> box;
    SceneQuad quad;
    juce::Image image;
};

struct ZoomTarget
{
    juce::Rectangle<float> box;
    juce::String name;
};

struct ScenePatch
{
    juce::Image image;
    juce::Rectangle<float> box;
};

struct PatchSource
{
    juce::File file;
    bool feathered = false;
};

struct Hub
{
    float x = 0, y = 0, r = 0;
};

// One fader: value 0 at lo, 1 at hi; width across the track (at least 2).
struct ControlTrack
{
    juce::String id;
    juce::Point<float> lo, hi;
    float width = 2.0f;
};

// One film strip of a view's sprite group: frame i is (0, i h, w, h), drawn with its top-left at origin.
struct SpriteStrip
{
    juce::Image image;
    juce::Image mask;       // the lit pointer cut from the middle frame; built once
    bool maskBuilt = false;
    int w = 0, h = 0, count = 0;
    juce::Point<int> origin;
};

// One rendered knob strip of the room, keyed by control id.
struct KnobStrip
{
    juce::String name, pedal, param;
    juce::Point<float> px;
    juce::Rectangle<float> mask;
    juce::Image image;
    int tile = 0, count = 0;
    juce::Point<int> origin;
    juce::Slider* slider = nullptr; // bound by the editor; not owned
};

// A frame picture warped in perspective into a quad and lit by a light map: the image and where it
// lies, and the affine transform (plate -> target pixels) it was rendered for.
struct FrameWarp
{
    juce::Image image;
    juce::Rectangle<int> bounds;
    juce::AffineTransform transform;

    // Warps the picture into the quad mapped through t, clipped to the light map's area (1900 x 1050
    // plate pixels without one), each colour channel multiplied by min(light * 0.005446623, 1.15).
    // Reuses the image while t is the same.
    void render (const juce::Image& picture, const SceneQuad& quad, const juce::AffineTransform& t,
                 const juce::Image& lightMap);
    // Brings a view-pixel record (image, bounds, transform) up to date for the view transform: the plate
    // warp is rendered once, then only redrawn through the view transform when that changes.
    static void update (juce::Image& image, juce::Rectangle<int>& bounds, juce::AffineTransform& transform,
                        FrameWarp& plateWarp, const juce::Image& picture, const SceneQuad& quad,
                        const juce::AffineTransform& viewTransform, const juce::Image& lightMap);
};

// A picture frame of the room; the scene builder writes the quad, the frames code the rest.
struct FrameSlot
{
    SceneQuad quad;
    bool hasQuad = false;
    juce::Image picture;             // square, at most 700 x 700; null for an empty frame
    juce::Image roomImage, viewImage; // as drawn in the room and in the slot's own close-up (view pixels)
    juce::Rectangle<int> roomBounds, viewBounds;
    juce::AffineTransform roomTransform, viewTransform;
    std::map<juce::String, FrameWarp> plateWarps;  // per view ("room" for the room), plate pixels
    std::map<juce::String, FrameWarp> screenWarps; // close-ups showing this frame among others

    void clearDerived()
    {
        roomImage = viewImage = {};
        plateWarps.clear();
        screenWarps.clear();
    }
};

struct DustMote
{
    float x = 0, y = 0, size = 0, speed = 0, phase = 0;
};

// Scene-file readers. A missing or short value means none, never an error.
juce::Rectangle<float> readSceneBox (const juce::var& value);
bool readScenePoint (const juce::var& value, float& x, float& y);
juce::Point<float> readSceneVector (const juce::var& object, const juce::Identifier& key, juce::Point<float> fallback);
bool readSceneQuad (const juce::var& value, SceneQuad& quad);
juce::Path readSceneOutline (const juce::var& json);
std::vector<ControlTrack> readControlTracks (const juce::var& array, const juce::String& prefix);

// A close-up's patch name: the view alone when the name equals it, else view + "/" + name.
juce::String scenePatchName (const juce::String& view, const juce::String& name);
