// The lit room at rest painted from its standing picture: the boxes the tick asks for are joined where
// they overlap, painted that way only when the paint holds nothing else, and what they show is what
// the ordinary paint shows, also after a paint drawn the ordinary way in between.
#include "RoomTestSupport.h"
#include "room/UiClock.h"
#include "tests/common/RepaintRecorder.h"

namespace
{
using namespace vant::test;
using Boxes = std::vector<juce::Rectangle<int>>;

TEST (RestingRoomBoxes, OverlappingBoxesAreJoinedAndEveryPixelStaysCovered)
{
    const struct
    {
        const char* what;
        Boxes in;
        size_t count;
    } cases[] = {
        { "apart", { { 0, 0, 10, 10 }, { 20, 0, 10, 10 }, { 0, 20, 10, 10 } }, 3 },
        { "an old and a new box of a mote", { { 10, 10, 8, 8 }, { 11, 10, 8, 8 } }, 1 },
        { "a chain", { { 0, 0, 10, 10 }, { 8, 0, 10, 10 }, { 16, 0, 10, 10 } }, 1 },
        { "touching edges only", { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } }, 2 },
        // The third lies in the bounds of the first two joined, in neither of them.
        { "a join that meets a box it passed", { { 0, 0, 10, 10 }, { 0, 12, 5, 5 }, { 8, 8, 10, 10 }, { 40, 0, 5, 5 } }, 2 },
        { "none", {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto out = RestingRoom::joined (c.in);
        EXPECT_EQ (out.size(), c.count);
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                EXPECT_FALSE (out[i].intersects (out[j]));
        for (const auto& box : c.in)
        {
            juce::RectangleList<int> covered;
            for (const auto& o : out)
                covered.add (o);
            EXPECT_TRUE (covered.containsRectangle (box)) << box.toString();
        }
    }
}

// Pixels that differ by more than a level in some channel.
int differing (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            count += juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                 std::abs (p.getBlue() - q.getBlue())) > 1;
        }
    return count;
}

// A lit room with its parts moving on a test clock, the boxes its ticks ask for recorded.
struct LiveRoom
{
    LiveRoom()
    {
        view->setVisible (true);
        setUpLiveRoom (*view, sliders);
        recorder = new RepaintRecorder (*view); // the view owns it
    }
    // One decision (two ticks); paint gets what it asked for, if anything.
    template <typename Paint>
    void decide (Paint&& paint)
    {
        for (int i = 0; i < 2; ++i)
        {
            clock.advance (16.0);
            view->tick();
        }
        if (const auto areas = recorder->take(); ! areas.isEmpty())
            paint (areas);
    }
    juce::Image whole() const
    {
        juce::Image image (juce::Image::RGB, view->getWidth(), view->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view->paint (g);
        return image;
    }

    ZB::UiClock::ManualClock clock;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::unique_ptr<VantView> view = makeRoom (generatedArt(), 1064, 588);
    RepaintRecorder* recorder = nullptr;
};

TEST (RestingRoom, AtRestTheAskedBoxesAreComposedAndAnyOtherPaintIsDrawnTheOrdinaryWay)
{
    LiveRoom room;
    auto& view = room.view;
    juce::Image window (juce::Image::RGB, view->getWidth(), view->getHeight(), true, juce::SoftwareImageType());
    const auto paintInto = [&] (const juce::RectangleList<int>& areas) {
        juce::Graphics g (window);
        g.reduceClipRegion (areas);
        view->paint (g);
    };
    const auto decide = [&] { room.decide (paintInto); };
    const auto whole = [&] { return room.whole(); };
    for (int i = 0; i < 80; ++i) // the light comes up: whole repaints
        decide();
    const int before = view->resting.composedPaints;
    for (int i = 0; i < 31; ++i)
        decide();
    EXPECT_GT (view->resting.composedPaints, before + 20) << "at rest the paints are composed";
    EXPECT_LE (differing (window, whole()), 2 * view->getHeight());

    // A change no moving part shows (a note written on the wall) is repainted by its own request, the
    // ordinary way; the standing picture is made again there before a composed paint uses it.
    const int composed = view->resting.composedPaints;
    view->note.headline = "Practice";
    view->note.body = "slow, then fast";
    SceneQuad quad;
    ASSERT_TRUE (view->roomNoteQuad (quad));
    const juce::Point<float> corners[] = { quad.p0, quad.p1, quad.p2, quad.p3 };
    const auto noteBox = juce::Rectangle<float>::findAreaContainingPoints (corners, 4).getSmallestIntegerContainer().expanded (4);
    paintInto (juce::RectangleList<int> (noteBox));
    EXPECT_EQ (view->resting.composedPaints, composed);
    view->resting.asked ({ noteBox }, {}, view->getLocalBounds()); // as a mote drifting over it would
    paintInto (juce::RectangleList<int> (noteBox));
    EXPECT_EQ (view->resting.composedPaints, composed + 1);
    EXPECT_LE (differing (window, whole()), 2 * view->getHeight()) << "the note stays on the wall";
    for (int i = 0; i < 31; ++i)
        decide();
    EXPECT_LE (differing (window, whole()), 2 * view->getHeight());
}

// A view that is not at its window's origin (the program's and the plug-in's room is a child of the
// window): the composed boxes and the small ones' tiled fill land where the ordinary paint puts them.
TEST (RestingRoom, ComposedBoxesLandInPlaceWhenTheViewIsNotAtTheWindowsOrigin)
{
    LiveRoom room;
    auto& view = room.view;
    const juce::Point<int> at (17, 9);
    juce::Image window (juce::Image::RGB, view->getWidth() + 40, view->getHeight() + 20, true, juce::SoftwareImageType());
    const auto decide = [&] {
        room.decide ([&] (const juce::RectangleList<int>& areas) {
            juce::Graphics g (window);
            g.setOrigin (at);
            g.reduceClipRegion (areas);
            view->paint (g);
        });
    };
    for (int i = 0; i < 80; ++i)
        decide();
    const int before = view->resting.composedPaints;
    for (int i = 0; i < 62; ++i) // two seconds: the motes drift, the warm light steps
        decide();
    EXPECT_GT (view->resting.composedPaints, before + 40);
    EXPECT_LE (differing (window.getClippedImage (view->getLocalBounds() + at), room.whole()), 2 * view->getHeight());
}
} // namespace
