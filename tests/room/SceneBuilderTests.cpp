// The scene builder over small hand-made art trees and over the generated tree with files removed.
#include "tests/common/UniqueTemp.h"
#include "RoomTestSupport.h"

#include "room/ArtImage.h"

namespace
{
using namespace vant::test;

// A throwaway art tree on disk, laid out as the view expects it under render/ui. Declare it before
// any view built from it: locals die in reverse order, so the view goes first and the folder is
// deleted after it.
struct TempTree
{
    TempTree()
    {
        root = vant::test::uniqueTempFolder ("vant-scene");
        // Made up front, so that a tree without close-ups still has the folder.
        ui().getChildFile ("close").createDirectory();
    }
    ~TempTree() { root.deleteRecursively(); }

    juce::File ui() const { return root.getChildFile ("render/ui"); }

    // Writes a plain picture of one colour; tests that only ask whether a file exists can leave
    // the size at its default.
    void png (const juce::String& relative, int w = 64, int h = 36, juce::Colour c = juce::Colours::grey) const
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        image.clear (image.getBounds(), c);
        const auto f = ui().getChildFile (relative);
        f.getParentDirectory().createDirectory();
        // FileOutputStream opens an existing file at its end, so without this a second picture
        // would be appended to the first.
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    void text (const juce::String& relative, const juce::String& content) const
    {
        const auto f = ui().getChildFile (relative);
        f.getParentDirectory().createDirectory();
        // Replaces the whole content, so a test can write the same file again between two views.
        f.replaceWithText (content);
    }

    juce::File root;
};

TEST (SceneBuilder, CloseUpFilesAndTheirKeys)
{
    TempTree tree;
    tree.png ("room.png", 190, 105);
    for (auto name : { "close/gate.png", "close/_shadow.png", "close/gate_ledon.png", "close/gate_light.png", "close/amp.png" })
        tree.png (name);
    // Good entries sit beside ones broken in a single way: gate_X has no radius, "other" lacks the
    // view's prefix, the switch box has three numbers, the second LED has one coordinate, "ghost"
    // names a missing file, frame "x" has no number for a key and f1 starts where it ends. Each
    // must be dropped or defaulted without harming its neighbours.
    tree.text ("close/gate.json", R"({
        "knobs": [ {"key": "gate_THRESHOLD", "px": [10, 20], "r": 12}, {"key": "gate_X", "px": [1, 2]},
                   {"key": "other", "px": [500, 500], "r": 5} ],
        "ledr": 0.2, "switch": [1, 2, 3], "leds": [[5, 6], [7]],
        "ledon": {"file": "gate_ledon.png", "box": [0, 0, 10, 10]},
        "button_art": {"run_pressed": {"file": "gate_ledon.png", "box": [1, 1, 5, 5]},
                       "ghost": {"file": "missing.png", "box": [1, 1, 5, 5]}},
        "frames": {"2": [[0,0],[1,0],[1,1],[0,1]], "x": [[0,0],[1,0]]},
        "faders": [ {"key": "f1", "lo": [10, 20], "hi": [10, 20]}, {"key": "f2", "lo": [100, 50], "hi": [100, 150], "w": 0.5} ]
    })");

    VantView view (tree.ui());
    EXPECT_TRUE (view.hasView ("gate"));
    EXPECT_TRUE (view.hasView ("gate_light")) << "a lit plate is also a plate of its own";
    EXPECT_TRUE (view.hasView ("amp")) << "a plate without JSON is still listed";
    EXPECT_FALSE (view.hasView ("_shadow"));
    EXPECT_FALSE (view.hasView ("gate_ledon"));
    EXPECT_EQ (view.viewLightFiles["gate"].getFileName(), "gate_light.png");

    const auto& knobs = view.viewKnobs["gate"];
    ASSERT_EQ (knobs.size(), 3u);
    // Without axes in the file they come from the radius: r 12 gives 12 to the right and 12 up,
    // which is negative because y grows downwards.
    EXPECT_EQ (knobs[0].ex, juce::Point<float> (12, 0));
    EXPECT_EQ (knobs[0].ey, juce::Point<float> (0, -12));
    EXPECT_EQ (knobs[1].r, 0.0f);
    EXPECT_EQ (knobs[1].ex, juce::Point<float> (0, 0));
    // A size below the least allowed is raised: ledr 0.2 becomes 0.5 here, and the fader's w 0.5
    // becomes 2 further down.
    EXPECT_EQ (view.viewLedRadius["gate"], 0.5f);
    EXPECT_EQ (view.viewSwitchBoxes.count ("gate"), 0u) << "a box of three numbers is none";
    EXPECT_EQ (view.viewLeds["gate"].size(), 1u);
    EXPECT_EQ (view.viewFrameQuads["gate"].size(), 1u);
    EXPECT_EQ (view.viewFrameQuads["gate"].count (2), 1u);

    ASSERT_EQ (view.viewFaders["gate"].size(), 1u) << "a track whose ends coincide is dropped";
    EXPECT_EQ (view.viewFaders["gate"][0].width, 2.0f);

    EXPECT_EQ (view.patchSources.count ("gate"), 1u) << "the ledon patch is named after the view";
    EXPECT_TRUE (view.patchSources["gate"].feathered);
    EXPECT_EQ (view.patchSources.count ("gate/button_run_pressed"), 1u);
    EXPECT_FALSE (view.patchSources["gate/button_run_pressed"].feathered);
    EXPECT_EQ (view.patchSources.count ("gate/button_ghost"), 0u) << "a patch whose file is missing is not registered";

    // Bounds: only knobs named after the view count; the fader (width 2) adds (98, 48, 4, 104).
    const auto b = view.objectBounds ("gate");
    // The knob at (10, 20) with r 12 gives the first box, 8 either side of the LED at (5, 6) gives
    // the second, and the fader from (100, 50) to (100, 150) grown by its width of 2 gives the
    // third. Together they span (-3, -2) to (102, 152); counting "other" would stretch that past
    // 500.
    EXPECT_EQ (b, juce::Rectangle<float> (-2, 8, 24, 24).getUnion ({ -3, -2, 16, 16 }).getUnion ({ 98, 48, 4, 104 }));
    // A patch named like its view keeps the bare name, others get the view as a prefix. So equal
    // button names in two views cannot collide.
    EXPECT_EQ (scenePatchName ("metronome", "metronome"), "metronome");
    EXPECT_EQ (scenePatchName ("metronome", "button_run_on"), "metronome/button_run_on");

    // A patch without a source is skipped by paint, never thrown.
    view.viewPatchNames["gate"].add ("gate/unknown");
    view.setSize (190, 105);
    view.currentView = "gate";
    EXPECT_NO_THROW (paintToImage (view));
    // The unknown name shares a list with this patch and must not cost it its picture.
    EXPECT_TRUE (view.patches["gate"].image.isValid());
}

TEST (SceneBuilder, RoomSceneRecordsAndTargets)
{
    TempTree tree;
    tree.png ("room.png", 190, 105);
    tree.png ("close/frameA.png");
    // Pedals, meter and targets are listed out of order and partly incomplete on purpose, so that
    // the checks below tell sorting and defaults apart from plain copying.
    tree.text ("scene.json", R"({
        "pedals": { "gate": {"box": [10, 10, 50, 50], "switches": [{"box": [20, 30, 40, 45]}],
                             "leds": [{"key": "gate_led1", "px": [15, 15], "radius": 0.01}, {"px": [16, 16]}]},
                    "drive": {"box": [60, 10, 90, 50], "faders": [{"param": "DTIME", "lo": [1, 2], "hi": [1, 9], "w": 3}]} },
        "meter": {"box": [0, 0, 5, 5], "leds": [{"px": [50, 10], "radius": 0.002}, {"px": [20, 14]}, {"px": [5, 30]}],
                  "knobs": [{"px": [30, 1]}, {"px": [10, 1]}]},
        "targets": [
            {"name": "guitar", "box": [0, 0, 0, 10]},
            {"name": "above", "box": [0, 0, 10, 10]},
            {"name": "own", "box": [300, 0, 310, 10]},
            {"name": "kinded", "box": [1, 1, 5, 5], "kind": "lamp"},
            {"name": "cab", "box": [1, 1, 5, 5]},
            {"name": "gate", "box": [1, 1, 5, 5]},
            {"name": "f9", "box": [200, 0, 210, 10], "kind": "art", "quad": [[0,0],[1,0],[1,1],[0,1]]},
            {"name": "f8", "box": [180, 0, 190, 10]}, {"name": "f7", "box": [170, 0, 180, 10]},
            {"name": "f6", "box": [160, 0, 170, 10]}, {"name": "f5", "box": [150, 0, 160, 10]},
            {"name": "f4", "box": [140, 0, 150, 10]}, {"name": "f3", "box": [130, 0, 140, 10]},
            {"name": "f2", "box": [120, 0, 130, 10]},
            {"name": "amp_head", "box": [100, 60, 140, 90]}
        ],
        "cables": [ {"points": [[0, 0], [1, 1]]}, {} ]
    })");
    tree.text ("note.json", R"({"pink": {"box": [1, 2, 30, 40], "quad": [[0,0],[1,0],[1,1],[0,1]]}, "blue": {"box": [1, 2, 3]}})");

    VantView view (tree.ui());
    ASSERT_EQ (view.pedals.size(), 2u);
    // Boxes in the files are two corners, not corner and size: [20, 30, 40, 45] is 20 wide and 15
    // high.
    EXPECT_EQ (view.pedals[0].switchBox, juce::Rectangle<float> (20, 30, 20, 15));
    ASSERT_EQ (view.pedalLeds.size(), 2u);
    // Radii in the scene are fractions that are scaled by 900: 0.01 gives 9, and the meter's 0.002
    // gives 1.8. An LED without one keeps 0.
    EXPECT_FLOAT_EQ (view.pedalLeds[0].radius, 9.0f);
    EXPECT_EQ (view.pedalLeds[1].radius, 0.0f);
    ASSERT_EQ (view.pedalFaders["drive"].size(), 1u);
    // The id is the pedal's name and the parameter joined by an underscore, the form sliders are
    // looked up by.
    EXPECT_EQ (view.pedalFaders["drive"][0].id, "drive_DTIME");

    // Meter LEDs in reading order: (50,10) and (20,14) share a row.
    ASSERT_EQ (view.meterLeds.size(), 3u);
    // Rows 4 apart in y count as one, so x decides between these two; a plain sort by y would put
    // (50, 10) first.
    EXPECT_EQ (view.meterLeds[0], juce::Point<float> (20, 14));
    EXPECT_EQ (view.meterLeds[1], juce::Point<float> (50, 10));
    EXPECT_FLOAT_EQ (view.meterLedRadius, 1.8f);
    // Knobs are sorted by x as well: the file lists 30 before 10.
    EXPECT_EQ (view.meterKnobs[0].x, 10.0f);

    // Targets: guitar (width 0) ignored; "own" is a frame; kinded, cab and gate ignored; eight of nine
    // frames kept in left-to-right order.
    juce::StringArray names;
    for (const auto& t : view.targets)
        names.add (t.name);
    // The nine frames are f2 to f9 at x 120 to 200 and "own" at 300. They are numbered by x after
    // sorting and lose their names, so the file's order has no effect. amp_head is no target; its
    // box feeds the amp panel.
    EXPECT_EQ (names.joinIntoString (","), "above,frame0,frame1,frame2,frame3,frame4,frame5,frame6,frame7");
    EXPECT_EQ (view.targets[1].box.getX(), 120.0f);
    EXPECT_EQ (view.targets.back().box.getX(), 200.0f) << "the frame at x 300 is dropped";
    // The quad has to travel with its box through the sort: f9 comes before f8 to f2 in the file
    // and ends in the last slot.
    EXPECT_TRUE (view.frameSlots[7].hasQuad);
    EXPECT_FALSE (view.frameSlots[0].hasQuad);

    // No amp panel: the panel is the amp head box alone, never a grown empty box at the corner.
    EXPECT_EQ (view.ampPanel, juce::Rectangle<float> (100, 60, 40, 30));
    // A cable without points keeps its place as an empty one, so later cables keep their index.
    ASSERT_EQ (view.cables.size(), 2u);
    EXPECT_TRUE (view.cables[1].empty());

    // "blue" has a box of three numbers and is left out. The size is checked before the [] below,
    // which would add a missing entry.
    ASSERT_EQ (view.noteSpots.size(), 1u);
    EXPECT_EQ (view.noteSpots["pink"].box, juce::Rectangle<int> (1, 2, 29, 38));
}

// Numbers past int's range in art files are clamped before they become pixels (1e300 cast to int is
// undefined behaviour); a nesting bomb is a missing file.
TEST (SceneBuilder, HugeNumbersInArtFilesClamp)
{
    TempTree tree;
    tree.png ("room.png", 190, 105);
    tree.png ("note_pink.png");
    tree.png ("grille_front.png");
    tree.text ("note.json", R"({"pink": {"box": [1e300, -1e300, 2e300, 5]}})");
    tree.text ("grille_front.json", R"({"origin": [1e300, -1e300]})");
    // The pedal ahead of the 60000 open brackets is well formed, so an empty pedal list shows that
    // the whole file was refused, not read up to the fault.
    tree.text ("scene.json", R"({"pedals": {"gate": {"box": [10, 10, 50, 50]}}, "x": )" + juce::String::repeatedString ("[", 60000));
    {
        VantView bomb (tree.ui());
        EXPECT_TRUE (bomb.pedals.empty());
    }
    // Takes the nested file's place, so the second view is built from a plain scene and only the
    // clamped numbers matter.
    tree.text ("scene.json", "{}");
    VantView view (tree.ui());
    ASSERT_EQ (view.noteSpots.size(), 1u);
    // Each corner is clamped to 65536 either way before the size is taken. Left and right both end
    // at 65536, giving width 0; top -65536 and bottom 5 give height 65541. The spot is kept
    // although its box is empty.
    EXPECT_EQ (view.noteSpots["pink"].box, juce::Rectangle<int> (65536, -65536, 0, 65541));
    EXPECT_EQ (view.grilleOrigin, juce::Point<int> (65536, -65536));
}

TEST (SceneBuilder, LitLedStripsMatchByKeyOrPedalAndProgressIsReported)
{
    TempTree tree;
    tree.png ("room.png", 190, 105);
    tree.png ("close/gate.png");
    tree.png ("sprites/a.png", 6, 12);
    // A strip is square tiles stacked downwards, here 31 of 8 pixels.
    tree.png ("sprites/knob.png", 8, 8 * 31);
    tree.text ("scene.json", R"({"pedals": {"gate": {"box": [0, 0, 10, 10],
        "leds": [{"key": "gate_led1", "px": [1, 1]}, {"px": [2, 2]}]}}})");
    tree.text ("sprites/index.json", R"({
        "knobs": {"gate_THRESHOLD": {"file": "knob.png", "count": 31, "tile": 8, "origin": [3.7, 4.2], "px": [7, 8]},
                  "gate_DECAY": {"file": "missing.png", "count": 31, "tile": 8}},
        "ledson": {"gate_led1": {"file": "missing.png", "tile": 5, "origin": [1, 1]},
                   "gate_a": {"file": "a.png", "tile": 6, "origin": [2, 2]},
                   "gate_b": {"file": "missing.png", "tile": 7, "origin": [3, 3]}}})");

    std::vector<std::pair<float, juce::String>> steps;
    // The listener is shared by all views and has to be in place before the constructor, which
    // does the reporting.
    setLoadingProgressListener ([&] (float f, const juce::String& s) { steps.emplace_back (f, s); });
    VantView view (tree.ui());
    // The lambda holds a reference to the local steps, so it must be removed before another view
    // is built after this test.
    setLoadingProgressListener ({});

    ASSERT_EQ (view.pedalLeds.size(), 2u);
    EXPECT_EQ (view.pedalLeds[0].onTile, 5) << "a keyed LED takes only its own entry";
    EXPECT_FALSE (view.pedalLeds[0].onImage.isValid());
    // Tile, origin and image are taken separately: 7 and (3, 3) come from gate_b, whose file is
    // missing, while the picture is still a.png from gate_a.
    EXPECT_EQ (view.pedalLeds[1].onTile, 7) << "the last entry of its pedal wins for tile and origin";
    EXPECT_EQ (view.pedalLeds[1].onOrigin, juce::Point<int> (3, 3));
    EXPECT_TRUE (view.pedalLeds[1].onImage.isValid()) << "and the last with a file for the image";

    ASSERT_EQ (view.knobStrips.count ("gate_DECAY"), 1u);
    EXPECT_FALSE (view.knobStrips["gate_DECAY"].image.isValid());
    // The origin is cut to whole pixels, not rounded: 3.7 becomes 3. The px centre stays a float.
    EXPECT_EQ (view.knobStrips["gate_THRESHOLD"].origin, juce::Point<int> (3, 4));
    EXPECT_EQ (view.knobStrips["gate_THRESHOLD"].px, juce::Point<float> (7, 8));

    // Only the first two and last two steps are pinned, so steps between them may change. The
    // floats compare exactly because they are passed on as given.
    ASSERT_GE (steps.size(), 5u);
    EXPECT_EQ (steps.front(), std::make_pair (0.04f, juce::String ("the room")));
    EXPECT_EQ (steps[1], std::make_pair (0.30f, juce::String ("the gear")));
    EXPECT_EQ (steps.back(), std::make_pair (0.78f, juce::String ("the knobs")));
    EXPECT_EQ (steps[steps.size() - 2], std::make_pair (0.64f, juce::String ("the knobs")));

    // A view without a plate records nothing and is not retried.
    view.loadViewSprites ("nothing");
    EXPECT_EQ (view.spriteViewsLoaded.count ("nothing"), 1u);
    EXPECT_EQ (view.viewKnobSprites.count ("nothing"), 0u);
}

TEST (SceneBuilder, MissingAmpPanelNeverOpensTheAmpFromTheCorner)
{
    TempTree tree;
    tree.png ("room.png", 1900, 1050);
    // The close-up exists, so the amp view could open if a click hit its panel; only the missing
    // panel box keeps it shut.
    tree.png ("close/amp.png");
    tree.text ("scene.json", R"({"pedals": {}})");
    auto view = makeRoom (tree.ui());
    EXPECT_TRUE (view->ampPanel.isEmpty());
    // The plate fits this window exactly at 0.8, so the points land at about (1.6, 1.6) and (-8,
    // -24). An empty box at the origin, grown by a margin, would catch such clicks.
    click (*view, viewPoint (*view, { 2.0f, 2.0f }));
    EXPECT_TRUE (view->currentView.isEmpty());
    click (*view, viewPoint (*view, { -10.0f, -30.0f }));
    EXPECT_TRUE (view->currentView.isEmpty());
}

// Takes one file away at a time, then builds, paints, clicks and prewarms a view. Names without a
// branch of their own at the end are tested by getting through those steps; the others also have
// their exact fallback checked.
TEST (SceneBuilder, EachMissingFileGivesItsFallback)
{
    TempTree tree;
    // Works on a copy, so a failed assertion that leaves a file aside cannot damage the generated
    // art other tests read.
    ASSERT_TRUE (generatedArt().copyDirectoryTo (tree.ui()));
    const char* files[] = { "room.png", "room_off.png", "room_light.png", "boot.jpg", "scene.json", "note.json",
                            "grille_front.png", "grille_front.json", "sprites/index.json", "sprites/gate_THRESHOLD.png",
                            "close/gate.png", "close/gate.json", "close/sprites/gate/index.json",
                            "close/sprites/gate/gate_DECAY.png", "close/gate_ledon.png", "close/pedalboard.json" };
    for (const char* name : files)
    {
        SCOPED_TRACE (name);
        const auto file = tree.ui().getChildFile (name), aside = file.getSiblingFile ("aside.tmp");
        ASSERT_TRUE (file.moveFileTo (aside));
        {
            auto view = makeRoom (tree.ui(), 760, 420);
            std::vector<std::unique_ptr<juce::Slider>> sliders;
            // A slider on every strip, so that painting goes through the knob drawing, also for a
            // strip whose image is gone.
            for (auto& [id, strip] : view->knobStrips)
            {
                sliders.push_back (makeSlider (0, 1, 0, 0.3));
                strip.slider = sliders.back().get();
            }
            // The empty name is the room. Painting every view with each file missing also catches
            // a close-up that leans on a file of the room.
            for (const juce::String v : { "", "gate", "pedalboard", "above", "meter", "metronome", "eq", "amp" })
            {
                view->currentView = v;
                const auto image = paintToImage (*view);
                if (juce::String (name) == "room.png")
                {
                    // Without the room plate this pixel is plain grey in the close views too, even
                    // though their own plates are still there.
                    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff808080));
                }
            }
            // The loop ends in "amp", so the first click lands there and the second in whatever
            // view the first one left. The outcome is not checked, only that the handlers cope.
            click (*view, { 380, 300 });
            click (*view, { 380, 300 });
            EXPECT_LE (view->prewarmNextView(), 1.0f);

            const juce::String n (name);
            if (n == "room.png")
            {
                EXPECT_FALSE (view->roomPlate.isValid());
            }
            if (n == "scene.json")
            {
                EXPECT_TRUE (view->pedals.empty());
                EXPECT_TRUE (view->targets.empty());
                // The strips go too, although sprites/index.json is still in place: they need the
                // scene as well as the index.
                EXPECT_TRUE (view->knobStrips.empty());
                EXPECT_TRUE (view->hasView ("gate")) << "close-ups are still read";
            }
            if (n == "sprites/index.json")
            {
                EXPECT_TRUE (view->knobStrips.empty());
            }
            if (n == "sprites/gate_THRESHOLD.png")
            {
                ASSERT_EQ (view->knobStrips.count ("gate_THRESHOLD"), 1u);
                EXPECT_FALSE (view->knobStrips["gate_THRESHOLD"].image.isValid()) << "the entry stays, without an image";
            }
            if (n == "close/gate.png")
            {
                // The picture alone makes a view; the JSON left behind does not list it.
                EXPECT_FALSE (view->hasView ("gate"));
            }
            if (n == "close/gate.json")
            {
                EXPECT_TRUE (view->viewKnobs["gate"].empty());
            }
            if (n == "close/sprites/gate/gate_DECAY.png")
            {
                // The clicks may have left another view open. Showing the gate again and painting
                // it makes sure its sprites have been asked for.
                view->currentView = "gate";
                paintToImage (*view);
                // Unlike a strip of the room, which stays without an image, a close-up sprite
                // whose file is missing gets no entry.
                EXPECT_EQ (view->viewKnobSprites["gate"].count ("gate_DECAY"), 0u);
                EXPECT_EQ (view->viewKnobSprites["gate"].count ("gate_THRESHOLD"), 1u);
            }
            if (n == "close/gate_ledon.png")
            {
                EXPECT_EQ (view->patchSources.count ("gate"), 0u);
            }
        }
        // The view is gone by now, closed by the block above. The file must be back before the
        // next round, which relies on a tree with just one gap.
        ASSERT_TRUE (aside.moveFileTo (file));
    }
}
} // namespace
