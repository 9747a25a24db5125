// The sticky note: its content rules, textures, hit zones and its place in the room.
#include "RoomTestSupport.h"

#include "room/NoteSurface.h"

namespace
{
using namespace vant::test;

// Pixels whose alpha is above the threshold inside the area (texture pixels).
int inkIn (const juce::Image& image, juce::Rectangle<int> area, int alphaAbove = 40)
{
    int n = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > alphaAbove)
                ++n;
    return n;
}

SceneQuad mappedQuad (const SceneQuad& q, const juce::AffineTransform& t)
{
    return { q.p0.transformedBy (t), q.p1.transformedBy (t), q.p2.transformedBy (t), q.p3.transformedBy (t) };
}

// The view pixels of a note quad (view pixels) over a rectangle of its 720 x 720 texture, every 2 texels.
template <typename Visit>
void forTexture (const juce::Image& image, const SceneQuad& quad, juce::Rectangle<float> texels, Visit visit)
{
    const QuadTransform t (quad.p0, quad.p1, quad.p2, quad.p3);
    for (float v = texels.getY(); v < texels.getBottom(); v += 2.0f)
        for (float u = texels.getX(); u < texels.getRight(); u += 2.0f)
        {
            const auto p = t.fromUnitSquare (u / 720.0, v / 720.0).toInt();
            if (image.getBounds().contains (p))
                visit (image.getPixelAt (p.x, p.y));
        }
}

juce::Colour meanColour (const juce::Image& image, const SceneQuad& quad, juce::Rectangle<float> texels)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    forTexture (image, quad, texels, [&] (juce::Colour c) { r += c.getRed(), g += c.getGreen(), b += c.getBlue(), ++n; });
    return n == 0 ? juce::Colour() : juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}

// The note's ink (0xff2b2418, also at the second action's alpha 204): well darker than the paper under
// it, and not blue; and the first action's link blue (0xff1d4a8a or 0xff0b63c4).
int inkPixels (const juce::Image& image, const SceneQuad& quad, juce::Rectangle<float> texels)
{
    const float paper = meanColour (image, quad, { 0, 0, 720, 720 }).getBrightness();
    int n = 0;
    forTexture (image, quad, texels, [&] (juce::Colour c) { n += c.getBrightness() < 0.6f * paper && c.getBlue() <= c.getRed() + 8 ? 1 : 0; });
    return n;
}
int linkPixels (const juce::Image& image, const SceneQuad& quad, juce::Rectangle<float> texels)
{
    int n = 0;
    forTexture (image, quad, texels, [&] (juce::Colour c) { n += c.getBlue() > c.getRed() + 60 && c.getRed() < 90 ? 1 : 0; });
    return n;
}

// The paper's colour: yellow (red and green well above blue), blue (blue above red), pink (red above green).
bool isPaperOf (int colour, juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    if (colour == 0)
        return r > b + 40 && g > b + 40;
    if (colour == 1)
        return b > r + 30 && b > g;
    return r > g + 30 && r > b;
}

// Bands of rows holding ink: the lines of a text.
int inkLines (const juce::Image& image)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const bool ink = inkIn (image, { 0, y, image.getWidth(), 1 }) > 0;
        if (ink && ! inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}
} // namespace

TEST (NoteSurface, ContentRulesHitZonesAndTextureMapping)
{
    // What a message becomes on the wall: the headline cut at " - ", then at ". "; the body is all of it.
    struct Cut
    {
        const char* message;
        const char* headline;
    };
    const Cut cuts[] = {
        { "No speaker cabinet loaded - the sound is not correct. The impulse responses did not reach the engine. Reinstall the app.",
          "No speaker cabinet loaded" },
        { "Saved", "Saved" },
        { "Tone saved. It is in the list now", "Tone saved" },
        { "Muted. Choose your interface - then play", "Muted" },
        { "Version 0.7 - out now. Get it", "Version 0.7" },
        { "A-B test.No space after the stop", "A-B test.No space after the stop" },
    };
    auto view = makeRoom();
    for (const auto& c : cuts)
    {
        view->showMessageNote (c.message);
        EXPECT_EQ (view->note.headline, c.headline) << c.message;
        EXPECT_EQ (view->note.body, c.message);
        EXPECT_EQ (view->note.colour, 2);
        EXPECT_EQ (view->note.firstAction, "");
        EXPECT_EQ (view->note.secondAction, "ok");
        EXPECT_FALSE (view->noteHeld);
    }

    // Action zones in texture pixels (the first wins where they overlap) and the mapping from the screen.
    struct Zone
    {
        float x, y;
        bool first, second;
        int zone;
    };
    const Zone zones[] = {
        { 400, 600, true, true, 1 },  { 450, 600, true, true, 2 },  { 450, 600, true, false, 0 },
        { 40, 540, true, true, 1 },   { 420, 600, true, true, 2 },  { 420, 600, true, false, 0 },
        { 39, 600, true, true, 0 },   { 100, 670, true, true, 0 },  { 549, 669, false, true, 2 },
        { 550, 600, true, true, 0 },  { 310, 539, true, true, 0 },  { 350, 600, false, true, 2 },
    };
    for (const auto& z : zones)
    {
        NoteSurface s;
        s.firstAction = z.first ? "open" : "";
        s.secondAction = z.second ? "ok" : "";
        EXPECT_EQ (s.hitTest ({ z.x, z.y }), z.zone) << z.x << "," << z.y;
    }

    // A 360 px square quad at (100, 100): two screen pixels per texture... half a pixel per texel.
    const SceneQuad square { { 100, 100 }, { 460, 100 }, { 460, 460 }, { 100, 460 } };
    const SceneQuad tilted { { 100, 100 }, { 460, 140 }, { 440, 480 }, { 80, 440 } };
    const SceneQuad line { { 0, 0 }, { 100, 0 }, { 200, 0 }, { 50, 0 } };
    struct Map
    {
        const SceneQuad* quad;
        float x, y;
        bool inside;
        float u, v;
    };
    const Map maps[] = {
        { &square, 280, 280, true, 360, 360 },  { &square, 100, 100, true, 0, 0 },
        { &square, 460, 460, true, 720, 720 },  { &square, 460, 300, true, 720, 400 }, // on the edge: inside
        { &square, 461, 300, false, 0, 0 },     { &square, 300, 99, false, 0, 0 },
        { &tilted, 100, 100, true, 0, 0 },      { &tilted, 440, 480, true, 720, 720 },
        { &line, 50, 0, false, 0, 0 },          // degenerate: never a texture point
    };
    for (const auto& m : maps)
    {
        juce::Point<float> t;
        ASSERT_EQ (NoteSurface::texturePoint ({ m.x, m.y }, *m.quad, t), m.inside) << m.x << "," << m.y;
        if (m.inside)
        {
            EXPECT_NEAR (t.x, m.u, 0.05) << m.x << "," << m.y;
            EXPECT_NEAR (t.y, m.v, 0.05) << m.x << "," << m.y;
        }
    }
}

TEST (NoteSurface, ClearedKeyAndTexturesInk)
{
    NoteSurface s;
    s.colour = 0;
    s.headline = "x";
    s.hover = 2;
    s.clear();
    EXPECT_EQ (s.cacheKey(), "|||||blue|0");

    // The far texture: the headline only, inside its box, in at most three lines however long it is.
    s.headline = "Practise the riff slowly every morning before breakfast and after the long walk home";
    const auto far = s.renderHeadline();
    ASSERT_EQ (far.getWidth(), 720);
    ASSERT_EQ (far.getHeight(), 720);
    const int total = inkIn (far, { 0, 0, 720, 720 });
    EXPECT_GT (total, 2000);
    EXPECT_GT (inkIn (far, { 60, 110, 600, 460 }), total * 99 / 100); // a stroke's tip may pass the box
    const int lines = inkLines (far);
    EXPECT_GE (lines, 2);
    EXPECT_LE (lines, 3);
    EXPECT_EQ (far.getPixelAt (5, 5).getAlpha(), 0);

    // The near texture: body at the top, the second action right-aligned in its row, the first on the left.
    s.body = "The cabinet is back.";
    s.secondAction = "ok";
    auto near = s.renderDetail();
    EXPECT_GT (inkIn (near, { 60, 60, 600, 100 }), 200);
    EXPECT_GT (inkIn (near, { 430, 560, 100, 90 }), 50);
    EXPECT_EQ (inkIn (near, { 0, 560, 330, 160 }), 0);
    EXPECT_EQ (inkIn (near, { 0, 0, 720, 55 }), 0);
    // Not hovered: the second action is ink at alpha 204, without an underline.
    int maxAlpha = 0;
    for (int y = 560; y < 650; ++y)
        for (int x = 330; x < 530; ++x)
            maxAlpha = juce::jmax (maxAlpha, (int) near.getPixelAt (x, y).getAlpha());
    EXPECT_NEAR (maxAlpha, 204, 2);

    s.hover = 2;
    near = s.renderDetail();
    EXPECT_GT (inkIn (near, { 500, 636, 32, 5 }, 200), 20); // the underline ends at x 532
    EXPECT_EQ (inkIn (near, { 533, 630, 40, 15 }), 0);

    s.firstAction = "Update now";
    s.hover = 1;
    near = s.renderDetail();
    const auto blue = near.getPixelAt (62, 637);
    EXPECT_GT (blue.getAlpha(), 200);
    EXPECT_GT (blue.getBlue(), blue.getRed() + 60); // the link colour, not ink
}

TEST (RoomNotes, OpenFromTheWallActAndTakeDown)
{
    auto view = makeRoom();
    int firstActions = 0, secondActions = 0;
    view->onNoteAction = [&] (bool first) { ++(first ? firstActions : secondActions); };

    ASSERT_TRUE (view->noteSpots.count ("yellow"));
    view->showNote (0, "Update", "A new version is out.", "Get it", "later", false);
    EXPECT_EQ (view->noteViewName(), "note_yellow");
    SceneQuad wall;
    ASSERT_TRUE (view->roomNoteQuad (wall));
    view->zoom = 0.0f;

    // Seven pixels beyond the note's box is a click on the room; five pixels is a click on the note.
    const float left = juce::jmin (wall.p0.x, wall.p1.x, wall.p2.x, wall.p3.x);
    const float top = juce::jmin (wall.p0.y, wall.p1.y, wall.p2.y, wall.p3.y);
    click (*view, { left - 7.0f, top - 7.0f });
    EXPECT_NE (view->currentView, "note_yellow");
    view->currentView.clear();
    click (*view, { left - 5.0f, top - 5.0f });
    ASSERT_EQ (view->currentView, "note_yellow");
    view->zoom = 1.0f;

    // Points on the note view's texture through the fit.
    const auto quad = view->objectQuad ("note_yellow");
    ASSERT_NE (quad.p0, quad.p2);
    auto at = [&] (float u, float v) {
        const QuadTransform t (quad.p0, quad.p1, quad.p2, quad.p3);
        return t.fromUnitSquare (u / 720.0, v / 720.0).toFloat().transformedBy (view->fitTransform);
    };
    view->mouseMove (mouseAt (*view, at (450, 600)));
    EXPECT_EQ (view->note.hover, 2);
    view->mouseMove (mouseAt (*view, at (100, 600)));
    EXPECT_EQ (view->note.hover, 1);
    view->mouseMove (mouseAt (*view, at (300, 300)));
    EXPECT_EQ (view->note.hover, 0);

    click (*view, at (300, 300)); // on the note, no action: nothing
    EXPECT_EQ (view->currentView, "note_yellow");
    click (*view, at (100, 600));
    EXPECT_EQ (firstActions, 1);
    EXPECT_EQ (view->currentView, "note_yellow");

    // A colour change while open follows into the new colour's view.
    view->showNote (1, "Update", "A new version is out.", "Get it", "later", true);
    EXPECT_EQ (view->currentView, "note_blue");

    // Held: messages do not replace it and its second action leaves it on the wall.
    view->showMessageNote ("Saved");
    view->showMessageNote ({});
    EXPECT_EQ (view->note.headline, "Update");
    const auto blueQuad = view->objectQuad ("note_blue");
    const QuadTransform bt (blueQuad.p0, blueQuad.p1, blueQuad.p2, blueQuad.p3);
    click (*view, bt.fromUnitSquare (450 / 720.0, 600 / 720.0).toFloat().transformedBy (view->fitTransform));
    EXPECT_EQ (secondActions, 1);
    EXPECT_TRUE (view->currentView.isEmpty());
    EXPECT_EQ (view->note.headline, "Update");

    // Not held: the second action takes it down; a click beside the note walks back to the room.
    view->showNote (0, "Update", "A new version is out.", "", "", false);
    view->showMessageNote ("Muted - choose your interface");
    view->currentView = "note_pink";
    view->zoom = 1.0f;
    click (*view, { 2.0f, 400.0f });
    EXPECT_TRUE (view->currentView.isEmpty());
    EXPECT_TRUE (view->note.hasText());
    view->currentView = "note_pink";
    const auto pinkQuad = view->objectQuad ("note_pink");
    const QuadTransform pt (pinkQuad.p0, pinkQuad.p1, pinkQuad.p2, pinkQuad.p3);
    click (*view, pt.fromUnitSquare (450 / 720.0, 600 / 720.0).toFloat().transformedBy (view->fitTransform));
    EXPECT_EQ (secondActions, 2);
    EXPECT_FALSE (view->note.hasText());
    EXPECT_EQ (view->note.colour, 1);
    SceneQuad none;
    EXPECT_FALSE (view->roomNoteQuad (none));
}

TEST (RoomNotes, PaintsPaperAndInkOnTheWallAndInItsView)
{
    auto view = makeRoom();
    const auto before = paintToImage (*view);
    view->showMessageNote ("Tone saved - it is in the list now");
    const auto after = paintToImage (*view);

    SceneQuad wall;
    ASSERT_TRUE (view->roomNoteQuad (wall));
    const auto box = juce::Rectangle<float> (wall.p0, wall.p2).toNearestInt();
    int changed = 0, dark = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
            changed += a != b ? 1 : 0;
            dark += b.getBrightness() < 0.3f ? 1 : 0;
        }
    EXPECT_GT (changed, box.getWidth() * box.getHeight() / 2); // the paper covers the spot
    EXPECT_GT (dark, 10);                                      // and the headline's ink is on it
    // The pink paper: red above blue in the spot's middle.
    const auto mid = after.getPixelAt (box.getCentreX(), box.getY() + 3);
    EXPECT_GT (mid.getRed(), mid.getBlue());

    // Cache keys of the two warps.
    EXPECT_TRUE (view->noteWallWarpKey.startsWith (view->note.cacheKey() + "|w|"));
    view->currentView = "note_pink";
    const auto close = paintToImage (*view);
    EXPECT_TRUE (view->noteViewWarpKey.startsWith (view->note.cacheKey() + "|c|"));
    const auto q = view->objectQuad ("note_pink");
    const QuadTransform t (q.p0, q.p1, q.p2, q.p3);
    // The "ok" sits right in its row; nothing is written left of x 330 in that row.
    int okInk = 0, leftInk = 0;
    for (float u = 330; u < 530; u += 4)
        for (float v = 570; v < 650; v += 4)
            okInk += close.getPixelAt ((int) t.fromUnitSquare (u / 720, v / 720).toFloat().transformedBy (view->fitTransform).x,
                                       (int) t.fromUnitSquare (u / 720, v / 720).toFloat().transformedBy (view->fitTransform).y)
                                 .getBrightness() < 0.35f ? 1 : 0;
    for (float u = 60; u < 320; u += 4)
        for (float v = 570; v < 650; v += 4)
        {
            const auto s = t.fromUnitSquare (u / 720, v / 720).toFloat().transformedBy (view->fitTransform);
            leftInk += close.getPixelAt ((int) s.x, (int) s.y).getBrightness() < 0.35f ? 1 : 0;
        }
    EXPECT_GT (okInk, 5);
    EXPECT_EQ (leftInk, 0);
}

// Each note colour with a message, on the wall and in its view (pictures for a person to look at): the
// paper of the note's colour on its own spot and nowhere else, the headline's ink on it, and up close
// the body, the footnote and the actions where the note's texture puts them.
TEST (RoomNotes, RendersEveryColourToPng)
{
    auto view = makeRoom();
    const auto folder = roomRendersFolder();
    const auto bare = paintToImage (*view);
    const char* texts[] = { "Version 0.7 is ready. It tunes faster and the delay can hold a note.",
                            "Practise the bridge at 90 bpm, then 110 bpm.",
                            "No speaker cabinet loaded - the sound is not correct. Reinstall the app." };
    for (int colour = 0; colour < 3; ++colour)
    {
        const auto name = NoteSurface::colourName (colour);
        SCOPED_TRACE (name.toStdString());
        const auto headline = juce::String (texts[colour]).upToFirstOccurrenceOf (".", false, false);
        if (colour == 2)
            view->showMessageNote (texts[colour]);
        else
            view->showNote (colour, headline, texts[colour], colour == 0 ? "Update now" : "", colour == 0 ? "later" : "ok", false);
        view->note.footnote = colour == 0 ? "Takes about a minute." : "";

        view->currentView.clear();
        const auto wall = paintToImage (*view);
        writePng (wall, folder.getChildFile ("note_" + name + "_wall.png"));
        SceneQuad q;
        ASSERT_TRUE (view->roomNoteQuad (q));
        const auto wallPaper = meanColour (wall, q, { 0, 0, 720, 720 });
        EXPECT_TRUE (isPaperOf (colour, wallPaper)) << wallPaper.toDisplayString (false);
        EXPECT_GT (inkPixels (wall, q, { 70, 120, 580, 440 }), 500); // the headline
        for (const auto& [spotName, spot] : view->noteSpots)
            if (spotName != name) // the other spots stay as the bare room shows them
            {
                const auto c = ((spot.quad.p0 + spot.quad.p2) / 2.0f).transformedBy (view->fitTransform).toInt();
                EXPECT_EQ (wall.getPixelAt (c.x, c.y), bare.getPixelAt (c.x, c.y)) << spotName;
            }

        view->currentView = view->noteViewName();
        view->note.hover = colour == 0 ? 1 : 0;
        const auto close = paintToImage (*view);
        writePng (close, folder.getChildFile ("note_" + name + "_close.png"));
        const auto closeQuad = mappedQuad (view->objectQuad (view->currentView), view->fitTransform);
        const auto closePaper = meanColour (close, closeQuad, { 0, 0, 720, 720 });
        EXPECT_TRUE (isPaperOf (colour, closePaper)) << closePaper.toDisplayString (false);
        EXPECT_GT (inkPixels (close, closeQuad, { 60, 60, 600, 390 }), 200);                  // the body
        EXPECT_EQ (inkPixels (close, closeQuad, { 64, 460, 592, 90 }) > 20, colour == 0);      // the footnote
        EXPECT_GT (inkPixels (close, closeQuad, { 330, 560, 200, 90 }), 20);                  // "later" or "ok"
        EXPECT_EQ (linkPixels (close, closeQuad, { 60, 560, 340, 90 }) > 20, colour == 0);     // "Update now", hovered
        view->note.hover = 0;
    }
}

TEST (RoomNotes, AColourWithoutASpotIsNeitherDrawnNorOpened)
{
    auto view = makeRoom();
    view->showMessageNote ("Saved");
    SceneQuad wall;
    ASSERT_TRUE (view->roomNoteQuad (wall));
    const auto centre = (wall.p0 + wall.p2) / 2.0f;
    const auto with = paintToImage (*view);
    view->noteSpots.erase ("pink");
    EXPECT_FALSE (view->roomNoteQuad (wall));
    const auto without = paintToImage (*view);
    EXPECT_NE (with.getPixelAt ((int) centre.x, (int) centre.y), without.getPixelAt ((int) centre.x, (int) centre.y));
    view->zoom = 0.0f;
    click (*view, centre);
    EXPECT_NE (view->currentView, "note_pink");
}
