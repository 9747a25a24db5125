// The tuner face: strings per tuning, the reference limits, texts, a played string analysed through
// the core, and where the needle and highlights are drawn.
#include "ScreenTestSupport.h"

#include "screens/TunerFace.h"

namespace
{
using namespace vant::test;

// Drives the tuner face inside a whole room with its core. press() goes straight to the face in
// plate coordinates, play() feeds sound through the core, and the tests then read the detector's
// settings, the view's tunerReading or painted pixels.
struct Tuner : ::testing::Test
{
    void SetUp() override { room.show ("guitar"); }

    vant::PitchDetector& tuner() { return room.core.tuner; }
    // Clicks the first face button with that id (plate coordinates).
    bool press (int id)
    {
        // Clicks the button's centre without going through the window's scaling; the last test
        // covers that path. An id that no button has gives false.
        for (const auto& b : tunerFaceButtons())
            if (b.id == id)
                return room.view->clickTunerFace ({ b.x + b.w / 2, b.y + b.h / 2 });
        return false;
    }
    juce::StringArray stringNames()
    {
        juce::StringArray names;
        for (int n : tuner().stringNotes())
            names.add (tuner().noteName (n));
        return names;
    }
    // Plays a sine into the core while the room's timer analyses it.
    void play (double hz, int ticks)
    {
        // Two blocks of 512 samples go in before each tick, 1024 samples or about 21 ms at 48 kHz.
        // Thirty ticks therefore play 0.64 s of sound.
        std::vector<float> in (512), l (512), r (512);
        // The phase runs on across blocks. Starting it again for each block would put a jump into
        // the wave every 512 samples and disturb the pitch.
        double phase = 0.0;
        room.view->tick(); // activates the tuner
        for (int t = 0; t < ticks; ++t)
        {
            for (int b = 0; b < 2; ++b)
            {
                for (auto& x : in)
                {
                    x = (float) (0.3 * std::sin (phase));
                    // The step assumes 48000 samples a second: 110 Hz advances the phase by about
                    // 0.0144 radians per sample.
                    phase += juce::MathConstants<double>::twoPi * hz / 48000.0;
                }
                room.core.process (in.data(), l.data(), r.data(), 512);
            }
            room.view->tick();
        }
    }

    RoomWithCore room;
};

TEST_F (Tuner, TuningsReferenceAndTexts)
{
    // Ids 10 to 14 choose tunings 0 to 4. The names come lowest string first, so in tuning 14 just
    // the first one drops, from E to D.
    EXPECT_TRUE (press (11));
    EXPECT_EQ (stringNames().joinIntoString (" "), "Eb Ab Db Gb Bb Eb");
    EXPECT_TRUE (press (14));
    EXPECT_EQ (stringNames().joinIntoString (" "), "D A D G B E");
    EXPECT_TRUE (press (10));
    EXPECT_EQ (tunerHeaderText (tuner()), "TUNER  -  A = 440  -  STANDARD");
    // A press moves the reference by 1 Hz. Twenty steps down from 440 would reach 420 but stop at
    // 430; thirty steps up from there would reach 460 but stop at 450.
    for (int i = 0; i < 20; ++i)
        press (2);
    EXPECT_FLOAT_EQ (tuner().referenceA, 430.0f);
    for (int i = 0; i < 30; ++i)
        press (3);
    EXPECT_FLOAT_EQ (tuner().referenceA, 450.0f);
    EXPECT_EQ (tunerStatusText (room.view->tunerReading, 0), "Play one string clearly.");
    // The tuning button pressed earlier switched chromatic mode off, so this press has to switch
    // it on again.
    press (5);
    EXPECT_TRUE (tuner().chromatic);
    EXPECT_EQ (tunerTargetText (tuner(), room.view->tunerReading), "FREE TUNING: ANY NOTE. TAP A STRING FOR A FIXED TARGET.");

    // A click on the panel outside every button is taken and changes nothing; outside it is not.
    EXPECT_TRUE (room.view->clickTunerFace ({ 600, 200 }));
    EXPECT_TRUE (tuner().chromatic);
    EXPECT_FALSE (room.view->clickTunerFace ({ 50, 50 }));
    // String buttons start at 20 for the lowest string, so 21 is index 1. Choosing a fixed string
    // also ends chromatic mode.
    press (21);
    EXPECT_EQ (tuner().targetString, 1);
    EXPECT_FALSE (tuner().chromatic);
}

TEST_F (Tuner, APlayedA2ReadsTheFifthStringInTune)
{
    press (4); // auto string
    play (110.0, 30);
    const auto& r = room.view->tunerReading;
    ASSERT_TRUE (r.hasPitch && r.fresh);
    // Note 45 is A, and 45 / 12 - 1 gives octave 2 in whole numbers.
    EXPECT_EQ (juce::String (tuner().noteName (r.nearestNote)) + juce::String (r.nearestNote / 12 - 1), "A2");
    // The index counts from the lowest string at 0, while players count from the highest at 1, so
    // index 1 is the 5th string.
    EXPECT_EQ (tunerStringText (r.stringIndex), "5th string");
    EXPECT_EQ (juce::String (r.frequency, 1) + " Hz", "110.0 Hz");
    EXPECT_NEAR (r.centsFromTarget, 0.0, 1.0);

    const auto image = paintToImage (*room.view);
    writePng (image, "tuner_playing_a2");
    // The needle stands over the scale's centre; the 5th string's cell is lit.
    const auto& fit = room.view->fitTransform;
    // The scale's middle is at x = 400 on the plate and 100 cents span 540 pixels, so one cent is
    // 5.4 pixels. Using the measured deviation keeps the sample on the needle even when the
    // reading is slightly off zero.
    const auto needle = juce::Point<float> (130.0f + 270.0f + 540.0f * (float) r.centsFromTarget / 100.0f, 520.0f).transformedBy (fit);
    const auto lit = image.getPixelAt ((int) needle.x, (int) needle.y);
    // Either highlight colour passes, since this test does not fix whether the reading counts as
    // steady.
    EXPECT_TRUE (near (lit, juce::Colour (0xFF78DC78), 40) || near (lit, juce::Colour (0xFFFF6028), 40));
    const auto cell = juce::Rectangle<float> (220, 392, 90, 40).transformedBy (fit).toNearestInt();
    // Both colours are counted together, and more than 20 pixels are required so that a few
    // blended edge pixels cannot pass for a lit cell. The other cell, 180 plate pixels to the
    // right, must have none.
    EXPECT_GT (countNear (image, cell, juce::Colour (0xFF78DC78), 50) + countNear (image, cell, juce::Colour (0xFFFF6028), 50), 20);
    const auto other = juce::Rectangle<float> (400, 392, 90, 40).transformedBy (fit).toNearestInt();
    EXPECT_EQ (countNear (image, other, juce::Colour (0xFF78DC78), 50) + countNear (image, other, juce::Colour (0xFFFF6028), 50), 0);

    // A button click clears the reading.
    press (14);
    // The old reading was matched against the previous tuning's strings, so it is dropped; -1
    // stands for no string.
    EXPECT_FALSE (room.view->tunerReading.hasPitch);
    EXPECT_EQ (room.view->tunerReading.stringIndex, -1);
}

TEST_F (Tuner, NeedleStopsAtTheScaleEnd)
{
    press (4);
    // A reference to the view's own reading: what is written here is what gets painted. No tick
    // runs before the painting, so no analysis replaces these values.
    auto& r = room.view->tunerReading;
    r.fresh = r.hasPitch = true;
    r.steady = false;
    r.nearestNote = r.targetNote = 45;
    r.stringIndex = 1;
    r.frequency = 115.0;
    // At 5.4 pixels a cent, 80 cents would put the needle at x = 832. It stops at 670, which is 50
    // cents, while the text still gives the full 80.
    r.centsFromTarget = 80.0;
    const auto image = paintToImage (*room.view);
    const auto& fit = room.view->fitTransform;
    const auto end = juce::Point<float> (670.0f, 525.0f).transformedBy (fit).toInt();
    EXPECT_TRUE (near (image.getPixelAt (end.x, end.y), juce::Colour (0xFFFF6028), 40));
    // The middle must stay free of the needle's colour, so a needle drawn at rest would fail here.
    const auto centre = juce::Point<float> (400.0f, 500.0f).transformedBy (fit).toInt();
    EXPECT_FALSE (near (image.getPixelAt (centre.x, centre.y), juce::Colour (0xFFFF6028), 40));
    EXPECT_EQ (tunerTargetText (tuner(), r), "TARGET A2  /  +80.0 CENTS");
}

// The deviation with one decimal: a reading that rounds to zero reads "0.0", never "-0.0" or "+0.0".
TEST_F (Tuner, TargetCentsRoundingToZeroReadZero)
{
    press (4);
    // A copy is enough here, because the text is made from the reading passed in and nothing is
    // painted.
    auto r = room.view->tunerReading;
    r.fresh = r.hasPitch = true;
    r.nearestNote = r.targetNote = 45;
    r.stringIndex = 1;
    // The sign has to follow the rounded value: -0.04 is below zero but rounds to 0.0 and shows no
    // sign, while 0.06 rounds to 0.1 and gets its plus.
    const struct
    {
        double cents;
        const char* shown;
    } cases[] = { { -0.04, "0.0" }, { 0.04, "0.0" }, { -0.0, "0.0" }, { 0.0, "0.0" }, { -0.26, "-0.3" },
                  { 0.06, "+0.1" }, { -12.34, "-12.3" }, { 3.0, "+3.0" } };
    for (const auto& c : cases)
    {
        r.centsFromTarget = c.cents;
        EXPECT_EQ (tunerTargetText (tuner(), r), "TARGET A2  /  " + juce::String (c.shown) + " CENTS") << c.cents;
    }
}

TEST_F (Tuner, MuteSilencesTheGuitarOnlyWhileTheTunerIsActive)
{
    press (1);
    EXPECT_TRUE (tuner().muteWhileTuning.load());
    // Muting needs the setting and an active tuner together, and the tick is what passes the
    // view's state on to the tuner.
    room.view->tick();
    EXPECT_TRUE (room.core.tuner.shouldMuteOutput());
    // Leaves the close-up with the mute setting untouched; after the next tick the guitar must
    // sound again.
    room.view->currentView.clear();
    room.view->zoom = 0.0f;
    room.view->tick();
    EXPECT_FALSE (room.core.tuner.shouldMuteOutput());
}

TEST_F (Tuner, TheFaceIsNotDrawnBelowHalfZoom)
{
    auto& view = *room.view;
    const auto p = juce::Point<float> (130.0f + 270.0f, 657.0f).transformedBy (view.fitTransform).toInt(); // strobe window
    // The image starts fully transparent, so the alpha at one point of the face tells whether
    // anything was painted there.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintTunerFace (g);
    }
    EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 200);
    view.zoom = 0.49f;
    // Wiped between the two paintings, or the first one's pixels would still be there.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        view.paintTunerFace (g);
    }
    EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0);
}
// Every face button clicked as a user clicks it, through the room view's mouse handling at several
// window sizes and shapes: the point goes through the view's fit back to plate pixels and reaches the
// button drawn there. The face panel around the buttons takes a click and changes nothing.
TEST_F (Tuner, ClicksThroughTheViewReachTheButtonUnderTheMouse)
{
    auto& view = *room.view;
    auto& t = tuner();
    // Holds all the settings the clicked buttons can change, so one comparison also shows that a
    // button left the others alone.
    struct Settings
    {
        bool mute;
        float a;
        bool chromatic;
        int tuning, target;
        bool operator== (const Settings& o) const
        {
            return mute == o.mute && a == o.a && chromatic == o.chromatic && tuning == o.tuning && target == o.target;
        }
    };
    auto read = [&] { return Settings { t.muteWhileTuning.load(), t.referenceA, t.chromatic, t.tuning, t.targetString }; };
    auto set = [&] (const Settings& s) {
        t.muteWhileTuning = s.mute;
        t.referenceA = s.a;
        t.chromatic = s.chromatic;
        t.tuning = s.tuning;
        t.targetString = s.target;
    };
    // Chosen so that every button's result differs from it and a click that goes nowhere is
    // noticed. Button 12 sets the tuning to the 2 it already has, but still changes chromatic and
    // target.
    const Settings start { false, 440.0f, true, 2, 3 };
    // What each button leaves, from the start settings.
    auto expected = [&] (int id) {
        // Starts from a copy, so whatever a branch does not name is expected to stay as it was.
        auto s = start;
        if (id == 1)
            s.mute = true;
        else if (id == 2)
            s.a = 439.0f;
        else if (id == 3)
            s.a = 441.0f;
        else if (id == 4)
            s.chromatic = false, s.target = -1;
        else if (id == 5)
            s.target = -1;
        else if (id >= 10 && id <= 14)
            s.tuning = id - 10, s.chromatic = false, s.target = -1;
        else if (id >= 20 && id <= 25)
            s.target = id - 20, s.chromatic = false;
        return s;
    };

    // The first three sizes share the 38:21 shape at different scales. The last two are narrower
    // and taller than that, so the fit cannot fill the window exactly.
    for (const auto size : { juce::Point<int> (1520, 840), juce::Point<int> (1064, 588), juce::Point<int> (2280, 1260),
                             juce::Point<int> (1400, 840), juce::Point<int> (1520, 900) })
    {
        view.setSize (size.x, size.y);
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        int clicked = 0;
        for (const auto& b : tunerFaceButtons())
        {
            if (b.id == 0)
                continue;
            const auto at = viewPoint (view, { b.x + b.w / 2, b.y + b.h / 2 });
            ASSERT_TRUE (view.getLocalBounds().toFloat().contains (at)) << b.id;
            // Reset before each click, because results would otherwise build on one another, as
            // the reference pitch does.
            set (start);
            view.currentView = "guitar";
            click (view, at);
            EXPECT_EQ (view.currentView, "guitar") << b.id;
            EXPECT_TRUE (read() == expected (b.id)) << "button " << b.id;
            ++clicked;
        }
        // Five controls, five tunings and six strings make 16. The count keeps a shortened button
        // list from passing unnoticed.
        EXPECT_EQ (clicked, 16);

        set (start);
        click (view, viewPoint (view, { 600, 200 })); // the panel, no button
        EXPECT_EQ (view.currentView, "guitar");
        EXPECT_TRUE (read() == start);
    }
}
} // namespace
