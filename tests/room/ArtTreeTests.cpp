// Checks the art tree the build generates (render/ui and assets at the top of the build folder)
// against what the room reads from it.
#include "room/ArtImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
const juce::File root { VANT_BINARY_DIR };
// Built from root, so it must stay below it: constants in one source file are initialised in the
// order they are written.
const juce::File ui = root.getChildFile ("render/ui");

// A missing or malformed file gives a void var instead of an error. Looking up a name in that
// gives void again and its size is 0, so the checks on the contents are what report the file.
juce::var readJson (const juce::File& f)
{
    return juce::JSON::parse (f.loadFileAsString());
}

// A file that is absent or can't be decoded gives a null image, whose width and height are 0, so
// the size checks fail on it.
juce::Image image (const juce::File& f)
{
    return juce::ImageFileFormat::loadFrom (f);
}

// The art files store a box as its edges (left, top, right, bottom), not as a position and a size:
// [80, 120, 720, 840] becomes a rectangle 640 wide and 720 high at (80, 120). Anything that isn't
// an array of at least four values gives an empty rectangle.
juce::Rectangle<float> box (const juce::var& v)
{
    if (! v.isArray() || v.size() < 4)
        return {};
    return juce::Rectangle<float>::leftTopRightBottom ((float) v[0], (float) v[1], (float) v[2], (float) v[3]);
}

// Unlike box, this has no fallback: the caller must pass an array with at least two numbers.
juce::Point<float> point (const juce::var& v)
{
    return { (float) v[0], (float) v[1] };
}

juce::StringArray names (const juce::var& list)
{
    juce::StringArray out;
    // The list must be an array, since getArray gives null for any other kind of var.
    for (const auto& v : *list.getArray())
        out.add (v.toString());
    return out;
}

// The size a PNG file declares in its header (IHDR), without decoding it.
juce::Rectangle<int> pngBounds (const juce::File& f)
{
    // The first 24 bytes are enough: an 8-byte signature, the length and type of the first chunk
    // (4 bytes each), then the width at byte 16 and the height at byte 20. A short read or a wrong
    // signature gives an empty rectangle, which equals no expected size.
    juce::FileInputStream in (f);
    std::uint8_t h[24] = {};
    if (! in.openedOk() || in.read (h, 24) != 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return {};
    // PNG stores integers with the high byte first: 00 00 07 6C is 7 x 256 + 108 = 1900.
    auto be = [&] (int i) { return (int) ((h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]); };
    return { 0, 0, be (16), be (20) };
}

// Takes the strongest channel, not a weighted average, so a pure red or blue light counts as fully
// bright.
float brightness (juce::Colour c)
{
    return (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f;
}

// The lit-pointer scan the room runs on a close-up strip's middle frame (pixels brighter than the
// plate along the rest direction of the pointer).
int litPointerPixels (const juce::Image& strip, int tile, int count, juce::Point<int> origin, const juce::Image& plate,
                      juce::Point<float> px, juce::Point<float> ex, juce::Point<float> ey)
{
    // Each pixel's offset from px is written as a x ex + b x ey and solved by Cramer's rule, so ex
    // and ey must not be parallel. With ex (10, 0) and ey (0, -20), det is -200, and a pixel 10
    // above px gets a = 0 and b = 0.5: halfway along the pointer.
    const float det = ex.x * ey.y - ey.x * ex.y;
    // Frames are stacked downwards, so this one's rows start at mid * tile. A strip of 5 frames
    // uses frame 2.
    const int mid = count / 2;
    int lit = 0;
    for (int j = 0; j < tile; ++j)
        for (int k = 0; k < tile; ++k)
        {
            const float dx = (float) (origin.x + k) - px.x, dy = (float) (origin.y + j) - px.y;
            const float a = (dx * ey.y - dy * ey.x) / det, b = (ex.x * dy - ex.y * dx) / det;
            // Keeps a narrow band along ey: up to a fifth of ex to either side, from just past px
            // to slightly beyond the tip at b = 1.
            if (std::abs (a) > 0.2f || b < 0.08f || b > 1.04f)
                continue;
            const auto s = strip.getPixelAt (k, mid * tile + j);
            const auto p = plate.getPixelAt (origin.x + k, origin.y + j);
            // The plate is sampled at the same place in the view, so only light added by the strip
            // counts. The margin is about 6.4 levels of 255: 107 over 100 counts, 106 over 100
            // doesn't.
            if (brightness (s) - brightness (p) > 0.025f && s.getAlpha() > 0)
                ++lit;
        }
    return lit;
}

// GoogleTest makes a new fixture for each test, so the manifest is read again every time and no
// test can pass a changed one to the next.
class ArtTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manifest = readJson (root.getChildFile ("art-manifest.json"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can look up
        // names in the manifest without checking it first.
        ASSERT_TRUE (manifest.isObject()) << "the build writes art-manifest.json with the art tree";
    }
    juce::var manifest;
};
} // namespace

TEST_F (ArtTree, IsFoundWhereTheProgramsLook)
{
    // From this test program (in the build's tests folder) up to the top of the build folder.
    EXPECT_EQ (findResourceFolder ("render/ui"), ui);
    EXPECT_EQ (findResourceFolder ("assets"), root.getChildFile ("assets"));
    EXPECT_TRUE (root.getChildFile ("assets/splash.png").existsAsFile());
    EXPECT_EQ (image (root.getChildFile ("assets/icon_256.png")).getWidth(), 256);
}

TEST_F (ArtTree, RoomPlatesAndEveryViewShareOnePixelSpace)
{
    for (const char* plate : { "room.png", "room_off.png", "room_light.png", "boot.jpg" })
    {
        // These plates are decoded in full because pngBounds understands only PNG headers and
        // boot.jpg is a JPEG.
        const auto img = image (ui.getChildFile (plate));
        EXPECT_EQ (img.getWidth(), 1900) << plate;
        EXPECT_EQ (img.getHeight(), 1050) << plate;
    }

    // Every view the room opens, named independently of the generator's own list.
    juce::StringArray required { "pedalboard", "gate", "comp", "drive", "eq", "delay", "reverb", "amp", "guitar", "above",
                                 "above_off", "metronome", "tape", "meter", "paper", "table", "clock",
                                 "note_yellow", "note_blue", "note_pink" };
    for (int i = 0; i < 8; ++i)
        required.add ("frame" + juce::String (i));
    // The check against the required names goes one way: the manifest may list further views, and
    // the loop below then holds those to the same rules.
    const auto views = names (manifest["views"]);
    for (const auto& v : required)
        EXPECT_TRUE (views.contains (v)) << v.toStdString();

    for (const auto& v : views)
    {
        // Reading only the header avoids decoding a full-size picture for every view.
        EXPECT_EQ (pngBounds (ui.getChildFile ("close/" + v + ".png")), juce::Rectangle<int> (0, 0, 1900, 1050)) << v.toStdString();
        const auto json = ui.getChildFile ("close/" + v + ".json");
        // above_off is the one view allowed to come without a description and a light map.
        if (v != "above_off")
        {
            EXPECT_TRUE (readJson (json).isObject()) << v.toStdString();
            EXPECT_EQ (pngBounds (ui.getChildFile ("close/" + v + "_light.png")), juce::Rectangle<int> (0, 0, 1900, 1050)) << v.toStdString();
        }
    }

    // Nothing in close/ is taken for a view unless it is one: patches start with "_" or hold "_ledon".
    for (const auto& f : ui.getChildFile ("close").findChildFiles (juce::File::findFiles, false, "*.png"))
    {
        const auto name = f.getFileNameWithoutExtension();
        if (name.startsWith ("_") || name.contains ("_ledon"))
            continue;
        // "_light" is six characters, so "gate_light" is accepted because "gate" is a view. A
        // light map whose base name is not a view fails.
        const bool lightMap = name.endsWith ("_light") && views.contains (name.dropLastCharacters (6));
        EXPECT_TRUE (views.contains (name) || lightMap) << name.toStdString();
    }
}

TEST_F (ArtTree, SceneFileDescribesTheRoom)
{
    const auto scene = readJson (ui.getChildFile ("scene.json"));
    ASSERT_TRUE (scene.isObject());
    // Positions in scene.json are pixels of the room plates, so the boxes checked against this
    // must lie within 1900 x 1050.
    const juce::Rectangle<float> plate (0, 0, 1900, 1050);

    for (const char* pedal : { "gate", "comp", "drive", "eq", "delay", "reverb" })
    {
        const auto p = scene["pedals"][pedal];
        const auto b = box (p["box"]);
        EXPECT_FALSE (b.isEmpty()) << pedal;
        EXPECT_TRUE (b.contains (box (p["switches"][0]["box"]))) << pedal;
        EXPECT_GT (p["leds"].size(), 0) << pedal;
    }
    // The same count is expected of the fader keys in the equaliser's close-up, in
    // CloseUpsHaveTheirHotspotsAndLitPointers.
    EXPECT_EQ (scene["pedals"]["eq"]["faders"].size(), 7);
    EXPECT_TRUE (box (scene["amp"]["panel"]).contains (point (scene["amp"]["jewel"]["px"])));
    EXPECT_EQ (scene["meter"]["leds"].size(), 24);
    EXPECT_EQ (scene["meter"]["knobs"].size(), 3);
    EXPECT_EQ (scene["metronome"]["screen"].size(), 4);
    EXPECT_EQ (scene["tape"]["screen"].size(), 4);
    EXPECT_TRUE (box (scene["clock"]["case"]).contains (box (scene["clock"]["screen"])));
    for (const char* key : { "paper", "table", "meter", "metronome", "tape" })
        EXPECT_TRUE (plate.contains (box (scene[key]["box"]))) << key;

    // Of the targets, those with a four-cornered quad are taken as picture frames. A target
    // without a quad gives a void var of size 0 and is not counted.
    int frames = 0;
    juce::StringArray targetNames;
    for (const auto& t : *scene["targets"].getArray())
    {
        targetNames.add (t["name"].toString());
        EXPECT_TRUE (plate.contains (box (t["box"])));
        if (t["quad"].size() == 4)
            ++frames;
    }
    // One for each of the close-up views frame0 to frame7.
    EXPECT_EQ (frames, 8);
    for (const char* name : { "guitar", "above", "amp_head" })
        EXPECT_TRUE (targetNames.contains (name)) << name;

    for (const auto& c : *scene["cables"].getArray())
        EXPECT_GE (c["points"].size(), 14);

    // A patch must be exactly as large as its box, so that it covers the box without scaling: a
    // box of [100, 50, 140, 80] needs a picture of 40 x 30.
    for (const auto& patch : scene["lamp_patches"].getDynamicObject()->getProperties())
    {
        const auto b = box (patch.value["box"]);
        const auto img = image (ui.getChildFile (patch.value["file"].toString()));
        EXPECT_EQ (img.getWidth(), (int) b.getWidth()) << patch.name.toString();
        EXPECT_EQ (img.getHeight(), (int) b.getHeight()) << patch.name.toString();
    }

    const auto notes = readJson (ui.getChildFile ("note.json"));
    for (const char* colour : { "yellow", "blue", "pink" })
    {
        const auto b = box (notes[colour]["box"]);
        const auto paper = image (ui.getChildFile ("note_" + juce::String (colour) + ".png"));
        EXPECT_EQ (paper.getWidth(), (int) b.getWidth()) << colour;
        EXPECT_EQ (paper.getHeight(), (int) b.getHeight()) << colour;
        EXPECT_EQ (notes[colour]["quad"].size(), 4) << colour;
    }
    // The grille's front layer is placed by its own origin, so that must match the corner of the
    // grille's box in the scene exactly, with no tolerance.
    EXPECT_TRUE (point (readJson (ui.getChildFile ("grille_front.json"))["origin"]) == box (scene["cab"]["grille"]).getTopLeft());
}

TEST_F (ArtTree, RoomStripsCoverEveryKnobAndFollowTheAngleRule)
{
    const auto index = readJson (ui.getChildFile ("sprites/index.json"));
    // Written out here instead of taken from the index, so a knob that drops out of the index
    // fails the test.
    const juce::StringArray knobIds { "gate_MODE", "gate_THRESHOLD", "gate_DECAY", "comp_OUTPUT", "comp_SENSITIVITY",
                                      "drive_LEVEL", "drive_GAIN", "delay_ELEVEL", "delay_FBACK", "delay_DTIME", "delay_MODE",
                                      "reverb_MIX", "reverb_DECAY", "reverb_TONE", "reverb_MODE", "amp_BASS", "amp_MIDDLE",
                                      "amp_TREBLE", "amp_PRESENCE", "meter_INPUT", "meter_MASTER", "meter_WIDTH" };
    for (const auto& id : knobIds)
    {
        const auto k = index["knobs"][id.toRawUTF8()];
        ASSERT_TRUE (k.isObject()) << id.toStdString();
        // The id is the pedal and the parameter joined by an underscore: "gate" and "DECAY" give
        // "gate_DECAY".
        EXPECT_EQ (k["pedal"].toString() + "_" + k["param"].toString(), id);
        const int tile = k["tile"], count = k["count"];
        const auto strip = image (ui.getChildFile ("sprites/" + k["file"].toString()));
        // The strip's size is asserted before its pixels are read, because the scan below finds
        // frame n at row n * tile.
        ASSERT_EQ (strip.getWidth(), tile) << id.toStdString();
        ASSERT_EQ (strip.getHeight(), tile * count) << id.toStdString();
        EXPECT_TRUE (box (k["mask"]).contains (point (k["px"])));

        // The pointer of the first and last frames: -140 and +140 degrees from straight up, clockwise.
        const auto centre = point (k["px"]) - juce::Point<float> ((float) k["origin"][0], (float) k["origin"][1]);
        for (int frame : { 0, count - 1 })
        {
            float sx = 0, sy = 0, n = 0;
            for (int y = 0; y < tile; ++y)
                for (int x = 0; x < tile; ++x)
                {
                    const auto c = strip.getPixelAt (x, frame * tile + y);
                    // Picks out the pointer as nearly opaque pixels with a channel of at least
                    // 192, as 0.75 x 255 is 191.25.
                    if (c.getAlpha() > 200 && brightness (c) > 0.75f)
                    {
                        // Adds up the offsets from the knob's centre to the middle of each bright
                        // pixel. The sum points the same way as their average, so it needs no
                        // division by n.
                        sx += (float) x + 0.5f - centre.x;
                        sy += (float) y + 0.5f - centre.y;
                        n += 1;
                    }
                }
            // With no bright pixels the sums stay 0 and the angle computed from them would mean
            // nothing.
            ASSERT_GT (n, 0) << id.toStdString();
            // Image y grows downwards, so -sy makes straight up 0 degrees and clockwise positive.
            // A sum of (-0.643, 0.766), left and down, gives -140.
            const float degrees = std::atan2 (sx, -sy) * 180.0f / juce::MathConstants<float>::pi;
            // The tolerance leaves -152 to -128 for the first frame and 128 to 152 for the last,
            // both clear of the jump at 180.
            EXPECT_NEAR (degrees, frame == 0 ? -140.0f : 140.0f, 12.0f) << id.toStdString();
        }
    }
    EXPECT_TRUE (index["ledson"]["amp"].isObject());
    for (const char* led : { "gate_check", "gate_reduction", "comp_led", "drive_led", "eq_led", "delay_led", "reverb_led" })
        EXPECT_TRUE (ui.getChildFile ("sprites/" + index["ledson"][led]["file"].toString()).existsAsFile()) << led;
}

namespace
{
// Lamps are laid over plates that may be darker than the lit render they were cut from (a half-lit
// room, a dimmed close-up), so each must be a round glow: clear in every corner of every frame, and
// lit at the lamp itself.
void expectRoundGlow (const juce::Image& img, int frameW, int frameH, const juce::String& what)
{
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next lamp.
    ASSERT_TRUE (img.isValid()) << what.toStdString();
    // Without an alpha channel every pixel counts as opaque, and the corners could never be clear.
    ASSERT_TRUE (img.hasAlphaChannel()) << what.toStdString();
    ASSERT_GT (frameW, 2) << what.toStdString();
    // Sizes above 2 keep the middle pixel apart from the corners, and a height above 0 is needed
    // for the division below.
    ASSERT_GT (frameH, 2) << what.toStdString();
    ASSERT_EQ (img.getWidth(), frameW) << what.toStdString();
    ASSERT_EQ (img.getHeight() % frameH, 0) << what.toStdString();
    for (int f = 0; f < img.getHeight() / frameH; ++f)
    {
        // Frame 1 of a strip with 40-pixel frames runs from row 40 to row 79. The last row and
        // column belong to the frame, hence the - 1.
        const int top = f * frameH, bottom = top + frameH - 1, right = frameW - 1;
        for (auto [x, y] : { std::pair { 0, top }, { right, top }, { 0, bottom }, { right, bottom } })
            EXPECT_EQ (img.getPixelAt (x, y).getAlpha(), 0) << what.toStdString() << " frame " << f << " at " << x << "," << y;
        EXPECT_EQ (img.getPixelAt (frameW / 2, top + frameH / 2).getAlpha(), 255) << what.toStdString() << " frame " << f;
    }
}
} // namespace

TEST_F (ArtTree, LitLampsAreRoundGlowsNotSquares)
{
    const auto index = readJson (ui.getChildFile ("sprites/index.json"));
    ASSERT_TRUE (index["ledson"].isObject());
    int strips = 0;
    for (const auto& led : index["ledson"].getDynamicObject()->getProperties())
    {
        const int tile = led.value["tile"];
        // The frames of a lamp strip are square, so tile serves as both width and height, and the
        // helper works out the number of frames from the strip's height.
        expectRoundGlow (image (ui.getChildFile ("sprites/" + led.value["file"].toString())), tile, tile, "ledson " + led.name.toString());
        ++strips;
    }
    EXPECT_EQ (strips, 8); // the amp's jewel and the seven pedal LEDs

    // Lamp patches: the room's (drawn as they are) and the close-ups' LED and lamp patches.
    auto patchesIn = [&] (const juce::var& group, const juce::File& folder, const juce::String& where) {
        // A view without this group of patches gives a null object here and is passed over.
        if (auto* o = group.getDynamicObject())
            for (const auto& patch : o->getProperties())
            {
                const auto b = box (patch.value["box"]);
                expectRoundGlow (image (folder.getChildFile (patch.value["file"].toString())), (int) b.getWidth(), (int) b.getHeight(),
                                 where + " " + patch.name.toString());
            }
    };
    patchesIn (readJson (ui.getChildFile ("scene.json"))["lamp_patches"], ui, "room");
    for (const auto& v : names (manifest["views"]))
    {
        const auto json = readJson (ui.getChildFile ("close/" + v + ".json"));
        // A view that has no description, as above_off may, has no patches to look up.
        if (! json.isObject())
            continue;
        if (json["ledon"].isObject())
        {
            // "ledon" is one patch, with its file and box directly inside, while patchesIn expects
            // a group of named patches. Wrapping it in an object with a single property lets the
            // same code check it.
            auto single = juce::DynamicObject::Ptr (new juce::DynamicObject());
            single->setProperty ("ledon", json["ledon"]);
            patchesIn (single.get(), ui.getChildFile ("close"), v);
        }
        patchesIn (json["otherledon"], ui.getChildFile ("close"), v);
        patchesIn (json["lamp_patches"], ui.getChildFile ("close"), v);
    }
}

TEST_F (ArtTree, CloseUpsHaveTheirHotspotsAndLitPointers)
{
    // The equaliser is left out because it has faders in place of knobs. Those are checked after
    // this loop.
    for (const char* view : { "gate", "comp", "drive", "delay", "reverb" })
    {
        const auto json = readJson (ui.getChildFile ("close/" + juce::String (view) + ".json"));
        const auto plate = image (ui.getChildFile ("close/" + juce::String (view) + ".png"));
        const auto strips = readJson (ui.getChildFile ("close/sprites/" + juce::String (view) + "/index.json"))["knobs"];
        ASSERT_GT (json["knobs"].size(), 0) << view;
        const auto body = box (json["body"]);
        EXPECT_TRUE (body.contains (box (json["switch"])));
        EXPECT_TRUE (ui.getChildFile ("close/" + json["ledon"]["file"].toString()).existsAsFile());
        for (const auto& k : *json["knobs"].getArray())
        {
            const auto key = k["key"].toString();
            EXPECT_TRUE (key.startsWith (juce::String (view) + "_"));
            // The key joins two files: the view's description gives the knob's centre and axes,
            // and the sprite index gives its strip, tile size and origin.
            const auto s = strips[key.toRawUTF8()];
            ASSERT_TRUE (s.isObject()) << key.toStdString();
            const auto strip = image (ui.getChildFile ("close/sprites/" + juce::String (view) + "/" + s["file"].toString()));
            const int lit = litPointerPixels (strip, s["tile"], s["count"], { (int) s["origin"][0], (int) s["origin"][1] },
                                              plate, point (k["px"]), point (k["ex"]), point (k["ey"]));
            EXPECT_GE (lit, 8) << key.toStdString();
        }
    }

    const auto eq = readJson (ui.getChildFile ("close/eq.json"));
    juce::StringArray faderKeys;
    for (const auto& f : *eq["faders"].getArray())
        faderKeys.add (f["key"].toString());
    // Only the keys from the close-up are sorted, with case taken into account, so the manifest
    // must already list its faders in that order.
    faderKeys.sort (false);
    EXPECT_EQ (faderKeys, names (manifest["faders"]));
    EXPECT_EQ (faderKeys.size(), 7);
    const auto meter = readJson (ui.getChildFile ("close/meter.json"));
    EXPECT_EQ (meter["knobs"].size(), 3);
    EXPECT_GE (meter["leds"].size(), 2);
    EXPECT_TRUE (meter["buttons"]["audio"].isArray() && meter["buttons"]["reset"].isArray());
    EXPECT_TRUE (meter["button_art"]["audio_pressed"].isObject());
    const auto metro = readJson (ui.getChildFile ("close/metronome.json"));
    EXPECT_EQ (metro["metro_screen"].size(), 4);
    EXPECT_TRUE (metro["buttons"]["run"].isArray() && metro["buttons"]["tap"].isArray());
    // The live panels drawn into these screens are 1000 x 583 (metronome) and 1840 x 520 (tape).
    auto aspectOf = [] (const juce::var& q) {
        // Divides the length of the first side by that of the second, so the corners must follow
        // each other around the shape. Measuring lengths keeps it usable on tilted quads: (0, 0),
        // (1000, 0), (1000, 583) gives 1.715.
        return point (q[0]).getDistanceFrom (point (q[1])) / point (q[1]).getDistanceFrom (point (q[2]));
    };
    const auto scene = readJson (ui.getChildFile ("scene.json"));
    const auto tape = readJson (ui.getChildFile ("close/tape.json"));
    EXPECT_NEAR (aspectOf (metro["metro_screen"]), 1000.0f / 583.0f, 0.03f);
    EXPECT_NEAR (aspectOf (scene["metronome"]["screen"]), 1000.0f / 583.0f, 0.03f);
    EXPECT_NEAR (aspectOf (tape["tape_screen"]), 1840.0f / 520.0f, 0.05f);
    EXPECT_NEAR (aspectOf (scene["tape"]["screen"]), 1840.0f / 520.0f, 0.05f);
    EXPECT_EQ (box (readJson (ui.getChildFile ("close/guitar.json"))["screen"]), juce::Rectangle<float> (80, 120, 640, 720));
    const auto paper = readJson (ui.getChildFile ("close/paper.json"))["screenquad"];
    // Corner 1 lies to the right of corner 0 and corner 3 below it, so these two differences are
    // the sheet's width and height.
    EXPECT_NEAR ((float) paper[1][0] - (float) paper[0][0], 630.0f, 0.01f);
    EXPECT_NEAR ((float) paper[3][1] - (float) paper[0][1], 891.0f, 0.01f);
    EXPECT_FALSE (box (readJson (ui.getChildFile ("close/clock.json"))["screen"]).isEmpty());
    const auto board = readJson (ui.getChildFile ("close/pedalboard.json"));
    EXPECT_EQ (board["switches"].getDynamicObject()->getProperties().size(), 6);
    // Fewer than three points enclose no area, and HelpMapDotsLandOnTheDrawnObjects tests a dot
    // against this outline.
    EXPECT_GE (board["room_outline"].size(), 3);

    // The room numbers its frames left to right; frame<i>'s close-up must show that same frame.
    std::vector<juce::var> frames;
    for (const auto& t : *scene["targets"].getArray())
        if (t["quad"].size() == 4)
            frames.push_back (t);
    // Sorting by the left edge makes the index here the i of frame<i>. Frames with equal edges
    // keep their order from the scene file.
    std::stable_sort (frames.begin(), frames.end(), [] (const juce::var& a, const juce::var& b) { return box (a["box"]).getX() < box (b["box"]).getX(); });
    auto aspect = [] (const juce::var& q) {
        return point (q[0]).getDistanceFrom (point (q[1])) / point (q[1]).getDistanceFrom (point (q[2]));
    };
    ASSERT_EQ (frames.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const auto close = readJson (ui.getChildFile ("close/frame" + juce::String (i) + ".json"))["screenquad"];
        ASSERT_EQ (close.size(), 4);
        // The same picture differs in size between room and close-up, so the proportions are
        // compared, not the coordinates.
        EXPECT_NEAR (aspect (close), aspect (frames[(size_t) i]["quad"]), 0.02f) << "frame" << i;
    }
}

TEST_F (ArtTree, OfficeArtAndDescriptions)
{
    for (const char* picture : { "office_wide.png", "office.png", "office_phone.png" })
        EXPECT_EQ (pngBounds (ui.getChildFile (picture)).getWidth(), 1900) << picture;
    const auto office = readJson (ui.getChildFile ("office.json"));
    EXPECT_FALSE (box (office["wide"]["phone_box"]).isEmpty());
    const auto body = box (office["phone"]["body"]);
    for (const char* key : { "support", "bug", "website", "manual", "whatsnew" })
    {
        // The boxes are nested: a key lies within its row, and the row within the phone's body.
        const auto k = office["phone"]["keys"][key];
        EXPECT_TRUE (box (k["row"]).contains (box (k["key"]))) << key;
        EXPECT_TRUE (body.contains (box (k["row"]))) << key;
    }
    EXPECT_FALSE (box (office["phone"]["lamps"]["green"]).isEmpty());
    const auto notes = readJson (ui.getChildFile ("office_note.json"));
    for (const char* colour : { "yellow", "blue", "pink" })
    {
        EXPECT_EQ (notes[colour]["quad"].size(), 4);
        EXPECT_EQ (notes[colour]["close_quad"].size(), 4);
        EXPECT_TRUE (ui.getChildFile ("office_note_" + juce::String (colour) + ".png").existsAsFile());
        EXPECT_TRUE (ui.getChildFile ("office_note_" + juce::String (colour) + "_close.png").existsAsFile());
    }
}

TEST_F (ArtTree, HelpMapDotsLandOnTheDrawnObjects)
{
    const auto scene = readJson (ui.getChildFile ("scene.json"));
    // An unknown name gives an empty rectangle, which contains no point, so a renamed target fails
    // the check that uses it.
    auto target = [&] (const juce::String& name) {
        for (const auto& t : *scene["targets"].getArray())
            if (t["name"].toString() == name)
                return box (t["box"]);
        return juce::Rectangle<float>();
    };
    auto anyFrame = [&] (juce::Point<float> p) {
        for (const auto& t : *scene["targets"].getArray())
            if (t["quad"].size() == 4 && box (t["box"]).contains (p))
                return true;
        return false;
    };
    auto anyPedal = [&] (juce::Point<float> p) {
        for (const auto& pedal : scene["pedals"].getDynamicObject()->getProperties())
            if (box (pedal.value["box"]).contains (p))
                return true;
        return false;
    };
    // The pedalboard is tested by its outline because its shape in the room is a polygon, and a
    // plain box could accept dots that miss the board.
    juce::Path board;
    const auto outline = readJson (ui.getChildFile ("close/pedalboard.json"))["room_outline"];
    board.startNewSubPath (point (outline[0]));
    for (int i = 1; i < outline.size(); ++i)
        board.lineTo (point (outline[i]));
    board.closeSubPath();

    // The dots up to the paper are in room plate pixels. A point on a box's right or bottom edge
    // counts as outside.
    EXPECT_TRUE (anyFrame ({ 410, 270 }));
    EXPECT_TRUE (target ("above").contains (950, 202.5f));
    EXPECT_TRUE (box (scene["clock"]["case"]).contains (1582.5f, 115));
    EXPECT_TRUE (target ("amp_head").contains (1070, 397.5f));
    EXPECT_TRUE (target ("guitar").contains (755, 616.25f));
    EXPECT_TRUE (box (scene["metronome"]["box"]).contains (291.25f, 577.5f));
    EXPECT_TRUE (box (scene["tape"]["box"]).contains (1635, 582.5f));
    EXPECT_TRUE (box (scene["table"]["box"]).contains (1657.5f, 707.5f));
    EXPECT_TRUE (anyPedal ({ 862.5f, 820 }));
    EXPECT_TRUE (board.contains (942.5f, 927.5f));
    EXPECT_TRUE (box (scene["meter"]["box"]).contains (1627.5f, 895));
    EXPECT_TRUE (box (scene["paper"]["box"]).contains (227.5f, 895));

    // The last two dots are in the pixels of the office pictures, so they are checked against the
    // office's own descriptions.
    const auto office = readJson (ui.getChildFile ("office.json"));
    EXPECT_TRUE (box (office["wide"]["phone_box"]).contains (602.5f, 620));
    EXPECT_TRUE (box (readJson (ui.getChildFile ("office_note.json"))["blue"]["box"]).contains (731.25f, 597.5f));
}
