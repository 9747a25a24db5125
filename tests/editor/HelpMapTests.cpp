/*
 * Checks how the help map scales its labels to the window, what it paints, which input it takes
 * and whether its anchors match the room picture. The table's anchors are in units of a 1900 by
 * 1050 picture; fitFor turns a window size into a scale and offsets, and labelBox applies that fit
 * to a table entry. Painting combines the fitted boxes, dots and leaders with a hint placed by the
 * hintAnchor callback. Tests that sample pixels use the same fit to find where to look.
 */
#include "editor/HelpMap.h"

#include "room/ArtImage.h"
#include "room/VantView.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

TEST (HelpMapFit, CoverScaleAndCut)
{
    struct Case { float w, h, e, ox, oy; };
    // The larger of w / 1900 and h / 1050 is the scale, so the picture covers the window and the
    // excess is cut equally on both sides. At 1900 by 800 the scales are 1.0 and about 0.76, so
    // 1.0 wins and oy = (800 - 1050) / 2 = -125. At 1000 by 1050, ox = (1000 - 1900) / 2 = -450.
    const Case cases[] = { { 1520, 840, 0.8f, 0, 0 }, { 1900, 1050, 1.0f, 0, 0 }, { 1900, 800, 1.0f, 0, -125 },
                           { 1000, 1050, 1.0f, -450, 0 } };
    for (const auto& c : cases)
    {
        const auto fit = HelpMap::fitFor (c.w, c.h);
        EXPECT_FLOAT_EQ (fit.e, c.e) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (fit.ox, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (fit.oy, c.oy) << c.w << "x" << c.h;
    }
    // Label boxes: 46k high with a subtitle, 30k without; k = 1.25 at 1900 x 1050.
    const auto& room = HelpMap::roomTable();
    // The timer has no subtitle, so its box is 30 * 1.25 = 37.5 high. The amp below has one and is
    // measured at 1520 by 840, where k is 1, giving 46.
    const auto timer = HelpMap::labelBox (room[2], HelpMap::fitFor (1900, 1050));
    EXPECT_EQ (room[2].title, "Practice timer");
    EXPECT_FLOAT_EQ (timer.getHeight(), 37.5f);
    EXPECT_EQ (timer.getPosition(), juce::Point<float> (1505, 57.5f));
    const auto amp = HelpMap::labelBox (room[3], HelpMap::fitFor (1520, 840));
    EXPECT_FLOAT_EQ (amp.getHeight(), 46.0f);
    EXPECT_EQ (amp.getPosition(), juce::Point<float> (930, 295));
    EXPECT_EQ (room[8].anchors.size(), 2u) << "the pedalboard has two leaders";
}

TEST (HelpMapPaint, BoxesDotsAndHint)
{
    HelpMap map;
    map.setSize (1520, 840);
    // The hint starts 8 pixels right of this rectangle (150 + 31 + 8 = 189) and shares its bottom
    // edge: 776 + 42 = 787 + 31 = 818.
    map.hintAnchor = [] { return juce::Rectangle<float> (150, 787, 31, 31); };
    const auto image = paintComponent (map);
    const auto fit = HelpMap::fitFor (1520, 840);
    for (const auto& entry : HelpMap::roomTable())
    {
        const auto box = HelpMap::labelBox (entry, fit);
        EXPECT_GT (image.getPixelAt ((int) box.getX() + 4, (int) box.getBottom() - 4).getAlpha(), 230) << entry.title;
        for (auto a : entry.anchors)
        {
            // The fit has no offset at this size, so an anchor reaches the window by the 0.8 scale
            // alone.
            const auto dot = pixel (image, a.x * 0.8f, a.y * 0.8f);
            EXPECT_GT (dot.getRed(), 120) << entry.title << " dot";
            EXPECT_GT (dot.getRed(), dot.getBlue() + 40) << entry.title << " dot is gold";
        }
    }
    EXPECT_EQ (image.getPixelAt (1100, 150).getAlpha(), 0) << "no background of its own";
    // The hint box beside the help button: (189, 776, tw + 24, 42), its text at height 12.
    EXPECT_GT (image.getPixelAt (195, 797).getAlpha(), 230);
    // x = 185 lies in the gap between the button's right edge at 181 and the hint at 189.
    EXPECT_EQ (image.getPixelAt (185, 797).getAlpha(), 0);

    // The hint box keeps its size in a larger window.
    HelpMap big;
    big.setSize (1900, 1050);
    big.hintAnchor = map.hintAnchor;
    const auto large = paintComponent (big);
    // Walks right from the hint's left edge along a row 6 pixels above its bottom until the paint
    // is no longer nearly opaque, which gives the box's right end.
    auto hintRight = [] (const juce::Image& im) {
        int x = 189;
        while (x < im.getWidth() - 1 && im.getPixelAt (x + 1, 812).getAlpha() > 200)
            ++x;
        return x;
    };
    // Without this check the comparison below would also pass if both scans stopped at their
    // starting point.
    EXPECT_GT (hintRight (image), 400);
    EXPECT_EQ (hintRight (image), hintRight (large));

    // No anchor rectangle, no hint.
    map.hintAnchor = [] { return juce::Rectangle<float>(); };
    EXPECT_EQ (paintComponent (map).getPixelAt (195, 797).getAlpha(), 0);
    // An unset callback has to be tested for before painting, since calling an empty std::function
    // throws.
    map.hintAnchor = nullptr;
    EXPECT_EQ (paintComponent (map).getPixelAt (195, 797).getAlpha(), 0);
}

TEST (HelpMapInput, NeverTakesClicksEscapeClosesWithoutModifiers)
{
    HelpMap map;
    map.setSize (1520, 840);
    EXPECT_FALSE (map.hitTest (300, 260));
    EXPECT_FALSE (map.hitTest (0, 0));
    int closes = 0;
    map.onClose = [&] { ++closes; };
    // Returning false lets the key travel on to the parent component, so Escape with Ctrl stays
    // free for others.
    EXPECT_FALSE (map.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (map.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (map.keyPressed (juce::KeyPress ('a')));
    map.onClose = nullptr;
    // Escape counts as handled even with no listener to tell.
    EXPECT_TRUE (map.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST (HelpMapArt, EveryRoomAnchorSitsOnItsDrawnObject)
{
    const auto room = loadArtImage (generatedArt().getChildFile ("room.png"));
    ASSERT_TRUE (room.isValid());
    // Anchors are used below directly as pixel positions, which only holds while the picture has
    // exactly the map's size.
    ASSERT_EQ (room.getWidth(), 1900);
    ASSERT_EQ (room.getHeight(), 1050);
    const auto wall = room.getPixelAt (1000, 60);
    for (const auto& entry : HelpMap::roomTable())
        for (auto a : entry.anchors)
        {
            const auto c = room.getPixelAt ((int) a.x, (int) a.y);
            // Sum of the three channel differences, from 0 to 765. An object 10 levels from the
            // wall in each channel scores 30 and fails; 14 levels score 42 and pass.
            const int distance = std::abs (c.getRed() - wall.getRed()) + std::abs (c.getGreen() - wall.getGreen())
                               + std::abs (c.getBlue() - wall.getBlue());
            EXPECT_GT (distance, 40) << entry.title << " at " << a.x << ", " << a.y << " is on bare wall";
        }
}

TEST (HelpMapArt, RenderOverTheRoom)
{
    VantView room (generatedArt());
    room.setSize (1520, 840);
    room.fadeIn = 1.0f;
    HelpMap map;
    map.setSize (1520, 840);
    map.hintAnchor = [&room] { return room.helpButtonArea; };
    juce::Image image (juce::Image::ARGB, 1520, 840, true, juce::SoftwareImageType());
    {
        // Both paint into one image, room first, because the map has no background and must lie on
        // top.
        juce::Graphics g (image);
        room.paint (g);
        map.paint (g);
    }
    writeRender (image, "helpmap-room.png");
    // The amp's box is drawn over the room where the table puts it.
    const auto ampBox = HelpMap::labelBox (HelpMap::roomTable()[3], HelpMap::fitFor (1520, 840));
    EXPECT_LT (pixel (image, ampBox.getX() + 6, ampBox.getBottom() - 6).getRed(), 40);
}

TEST (HelpMapPaint, LeadersLeaveTheSideFacingTheirAnchor)
{
    // At 1900 x 1050 map units are pixels. The amp's anchor (1070, 397.5) is level with its box
    // (1162.5, 368.75, 57.5 high): a horizontal leader from the box's left edge.
    HelpMap map;
    map.setSize (1900, 1050);
    const auto image = paintComponent (map);
    // The anchor's height is the box's middle, 368.75 + 57.5 / 2 = 397.5. The three points lie
    // between the anchor at 1070 and the box's edge at 1162.5.
    for (float x : { 1085.0f, 1110.0f, 1150.0f })
    {
        const auto c = pixel (image, x, 397.5f);
        EXPECT_GT (c.getRed(), 100) << x;
        EXPECT_EQ (image.getPixelAt ((int) x, 390).getAlpha(), 0) << x << ": a straight line";
    }
    // The pedalboard's two dots hang from one box.
    for (auto a : HelpMap::roomTable()[8].anchors)
        EXPECT_GT (pixel (image, a.x, a.y).getRed(), 120);
    // 1900 x 800 cuts 125 units off the top: the practice timer's box moves up by 125.
    HelpMap wide;
    wide.setSize (1900, 800);
    const auto cut = paintComponent (wide);
    const auto timer = HelpMap::labelBox (HelpMap::roomTable()[2], HelpMap::fitFor (1900, 800));
    EXPECT_FLOAT_EQ (timer.getY(), 57.5f - 125.0f);
    // The timer's box now ends at -67.5 + 37.5 = -30, above the window, so the painted shift is
    // checked on the amp's box instead.
    EXPECT_GT (cut.getPixelAt (1170, (int) (368.75f - 125.0f + 20.0f)).getAlpha(), 200) << "the amp's box, moved up";
}
