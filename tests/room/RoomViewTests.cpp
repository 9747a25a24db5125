// The room view built from the generated art tree: views, controls, fit, switching and power.
#include "RoomTestSupport.h"

namespace
{
using namespace vant::test;

// A missing or malformed file parses to a var that is no object. Callers check isObject first,
// because the lists read from such a var come out empty and their loops would pass without testing
// anything.
juce::var manifest()
{
    return juce::JSON::parse (juce::File (VANT_BINARY_DIR).getChildFile ("art-manifest.json").loadFileAsString());
}

// Anything but an array, a missing key included, gives an empty list.
juce::StringArray listOf (const juce::var& v)
{
    juce::StringArray out;
    if (auto* a = v.getArray())
        for (const auto& x : *a)
            out.add (x.toString());
    return out;
}

TEST (RoomView, BuiltFromTheGeneratedArt)
{
    const auto m = manifest();
    ASSERT_TRUE (m.isObject());
    auto view = makeRoom();
    ASSERT_TRUE (view->roomPlate.isValid());
    EXPECT_EQ (view->getName(), "VantoroRoom");

    for (const auto& name : listOf (m["views"]))
        EXPECT_TRUE (view->hasView (name)) << name;
    EXPECT_FALSE (view->hasView (""));

    // The editor binds a slider to every knob strip the scene has, and the EQ faders by id.
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    for (const auto& id : listOf (m["knobs"]))
    {
        // The count comes before the [] below, which would insert an empty strip for an unknown id
        // and hide the gap. The views hold bare pointers, so the vector has to keep the sliders
        // alive while they are looked up.
        ASSERT_EQ (view->knobStrips.count (id), 1u) << id;
        sliders.push_back (makeSlider (0, 1, 0, 0.5));
        view->knobStrips[id].slider = sliders.back().get();
        EXPECT_EQ (view->sliderFor (id), sliders.back().get()) << id;
    }
    for (const auto& id : listOf (m["faders"]))
    {
        sliders.push_back (makeSlider (0, 1, 0, 0.5));
        // Faders have no knob strip to hang a slider on here, so they are bound by id; sliderFor
        // must answer for both kinds.
        view->bindSlider (id, sliders.back().get());
        EXPECT_EQ (view->sliderFor (id), sliders.back().get()) << id;
    }

    for (const auto& name : listOf (m["pedals"]))
    {
        const int i = view->pedalIndex (name);
        // This has to stop the test before the cast: -1 as size_t would index far past the end.
        ASSERT_GE (i, 0) << name;
        const auto& pedal = view->pedals[(size_t) i];
        EXPECT_FALSE (pedal.switchBox.isEmpty()) << name;
        EXPECT_TRUE (pedal.box.contains (pedal.switchBox)) << name;
    }
    EXPECT_EQ (view->pedalIndex ("nothing"), -1);
    EXPECT_TRUE (view->hasAmpJewel);
    EXPECT_EQ (view->dustMotes.size(), 130u);
}

// The larger of the two ratios wins, so the plate covers the window and the excess is cut off.
// With a 1900 x 1050 plate, a 1000 x 1000 window gives max (0.526, 0.952) = 0.952: the plate is
// about 1810 wide and loses about 405 on each side. At 2400 x 700 the width decides with 1.263,
// and about 626 rows go at the top.
TEST (RoomView, CoverFitCentresAcrossAndAlignsTheBottom)
{
    auto view = makeRoom();
    const float pw = (float) view->roomPlate.getWidth(), ph = (float) view->roomPlate.getHeight();
    const std::pair<int, int> sizes[] = { { 1520, 840 }, { 760, 420 }, { 1900, 1050 }, { 3800, 2100 }, { 1000, 1000 }, { 2400, 700 }, { 300, 900 } };
    for (const auto& [w, h] : sizes)
    {
        view->setSize (w, h);
        const float scale = std::max ((float) w / pw, (float) h / ph);
        EXPECT_FLOAT_EQ (view->fitScale, scale) << w << "x" << h;
        // Whole-number test for the 38:21 shape, free of rounding. It holds for the first four
        // sizes, where both ratios agree, and ties the scale to a plate width of 1900 whatever
        // size was loaded.
        if (w * 21 == h * 38)
        {
            EXPECT_FLOAT_EQ (view->fitScale, (float) w / 1900.0f);
        }
        const auto centreBottom = viewPoint (*view, { pw / 2, ph });
        EXPECT_NEAR (centreBottom.x, w / 2.0f, 1e-3f);
        EXPECT_NEAR (centreBottom.y, (float) h, 1e-3f);
        // Handlers get window points and need plate points, so the transform must undo itself.
        for (const auto plate : { juce::Point<float> (0, 0), { 950, 525 }, { 1899, 1049 }, { 123.5f, 777.25f } })
        {
            const auto v = viewPoint (*view, plate);
            const auto back = v.transformedBy (view->fitTransform.inverted());
            EXPECT_NEAR (back.x, plate.x, 1e-2f);
            EXPECT_NEAR (back.y, plate.y, 1e-2f);
        }
    }
}

TEST (RoomView, PowerOffDarkensAndLeavesTheNamedViews)
{
    auto view = makeRoom();
    // Starts true, so that false can only have come from the callback.
    bool reported = true;
    view->onPower = [&] (bool on) { reported = on; };
    view->currentView = "amp";
    view->setPowered (false);
    EXPECT_FALSE (reported);
    EXPECT_TRUE (view->currentView.isEmpty()) << "powering off in a close view returns to the room";

    view->setPowered (true);
    view->currentView = "above";
    view->setPowered (false);
    EXPECT_EQ (view->currentView, "above");

    // The dark plate comes in as the light falls; the room gets darker.
    view->currentView.clear();
    view->setPowered (true);
    // The light moves a little with each tick and nothing ticks here, so the level is set by hand
    // to reach both ends of the fade.
    view->lightLevel = 1.0f;
    const auto lit = paintToImage (*view);
    view->setPowered (false);
    view->lightLevel = 0.0f;
    const auto dark = paintToImage (*view);
    auto mean = [] (const juce::Image& im) {
        double sum = 0;
        // Samples every seventh pixel and leaves out the bottom 80 rows. The result is a sum, not
        // an average; it compares fairly only because the images are the same size.
        for (int y = 0; y < im.getHeight() - 80; y += 7)
            for (int x = 0; x < im.getWidth(); x += 7)
                sum += im.getPixelAt (x, y).getBrightness();
        return sum;
    };
    EXPECT_LT (mean (dark), mean (lit) * 0.8);
    // Power and light level stay at zero here, so the extra brightness can only come from these
    // flags.
    view->setStripFlags (false, true);
    const auto forced = paintToImage (*view);
    EXPECT_GT (mean (forced), mean (dark));
}

TEST (RoomView, ShowViewWhenReadyOpensExistingViewsOnly)
{
    auto view = makeRoom();
    view->showViewWhenReady ("tape", 0);
    // Read straight after the call: a view whose plate exists opens on the first try, without
    // waiting for the clock.
    EXPECT_EQ (view->currentView, "tape");
    EXPECT_EQ (view->zoom, 1.0f);
    view->currentView.clear();
    view->showViewWhenReady ("nowhere", 0);
    EXPECT_TRUE (view->currentView.isEmpty());
}

TEST (RoomView, PrewarmRendersEveryViewAndRestartsOnResize)
{
    auto view = makeRoom (generatedArt(), 380, 210);
    view->currentView = "gate";
    float progress = 0.0f;
    int steps = 0;
    // Each call handles one view and returns the share done. The call that returns 1 ends the loop
    // before it is counted, hence steps + 1 below; the cap of 100 ends a run that never completes.
    while ((progress = view->prewarmNextView()) < 1.0f && steps < 100)
        ++steps;
    EXPECT_EQ (progress, 1.0f);
    EXPECT_EQ (steps + 1, view->prewarmViews.size());
    EXPECT_TRUE (view->prewarmViews.contains ("above_off"));
    // The empty name is the room itself, and it comes last.
    EXPECT_EQ (view->prewarmViews[view->prewarmViews.size() - 1], juce::String());
    EXPECT_EQ (view->currentView, "gate") << "the shown view is restored";
    EXPECT_EQ (view->prewarmImage.getWidth(), 380);

    view->setSize (400, 220);
    EXPECT_LT (view->prewarmNextView(), 1.0f);
    // The images are made for one window size, so a resize starts over; an index of 1 means this
    // call did the first view of the new round.
    EXPECT_EQ (view->prewarmIndex, 1);
}

TEST (RoomView, OpeningAViewQueuesItsArtUrgently)
{
    auto view = makeRoom();
    const auto files = view->artFilesForView ("gate");
    ASSERT_GE (files.size(), 2);
    // The plate leads the list, ahead of the sprites.
    EXPECT_TRUE (files[0].endsWith ("gate.png"));
    EXPECT_TRUE (files.contains (view->artFolder.getChildFile ("close/sprites/gate/gate_THRESHOLD.png").getFullPathName()));
    const auto above = view->artFilesForView ("above");
    EXPECT_TRUE (above.contains (view->plateFiles["above_off"].getFullPathName()));

    view->currentView = "gate";
    // Painting is what queues the files; setting currentView alone does not call the loader.
    paintToImage (*view);
    for (const auto& f : files)
    {
        // A file a worker takes between these two questions is in neither answer, which is why the
        // wait below asks only for isDone.
        const bool queuedOrDone = view->artLoader->isDone (f) || view->artLoader->queuedPaths().contains (f);
        // A worker may hold it right now; it then finishes (a loaded machine gets half a minute).
        if (! queuedOrDone)
            for (int i = 0; i < 6000 && ! view->artLoader->isDone (f); ++i)
                juce::Thread::sleep (5);
        EXPECT_TRUE (view->artLoader->isDone (f) || view->artLoader->queuedPaths().contains (f)) << f;
    }
    EXPECT_EQ (view->currentView, "gate") << "the view is shown at once, not held for its art";
}
} // namespace
