/*
 * Paints an office scene in code and writes it out as PNG files, with JSON files recording where
 * the phone, its keys and lamps, and the notes sit. The room is painted first and the telephone
 * goes on top of it. That finished wide picture then becomes the backdrop for the telephone close
 * view and the note close views, so the order of these steps matters. Painted parts and exported
 * boxes come from the same layout functions, which keeps pictures and data in step.
 */
#include "Art.h"

#include <cmath>

namespace artgen
{
namespace
{
// Paints back to front, so each block covers what came before it: walls, window, shelf, desk, then
// the things on the desk. Filling the desk after the lamp, for example, would hide whatever part
// of the lamp lies below the desk edge. The desk follows officeDeskTop, but the props use fixed
// plate pixels and do not move with it.
void paintOfficeRoom (juce::Image& image)
{
    const juce::Colour wallA (0xff3f4a52), wallB (0xff4d5961), oak (0xff6a4428);
    // This pass has to cover the full bounds, because makeOffice creates the image without
    // clearing it and any pixel left out would be undefined.
    fillPixels (image, image.getBounds(), [&] (int x, int y) -> juce::Colour {
        const float fx = (float) x, fy = (float) y;
        if (fy < officeDeskTop - 160)
        {
            // The remainder is below 4 for the first four pixels of each 240, so x = 240 to 243 is
            // drawn at 0.8 brightness and reads as a panel seam, while x = 244 is back at full
            // brightness.
            const float panel = std::fmod (fx, 240.0f) < 4.0f ? 0.8f : 1.0f;
            return mix (wallA, wallB, fbm (fx * 0.004f, fy * 0.004f, 201, 4)).withMultipliedBrightness (panel);
        }
        // The last 160 pixels above the desk edge get a darker, finer-grained band without seams.
        // Pixels below the edge are coloured here too, but the desk covers them later.
        return mix (wallA.darker (0.3f), wallB.darker (0.2f), fbm (fx * 0.01f, fy * 0.01f, 203, 3));
    });
    juce::Graphics g (image);
    // Window with evening light.
    const R window { 1180, 90, 520, 330 };
    // Both gradient points share the same x, so the colour changes only from top to bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0b070), 0, window.getY(), juce::Colour (0xff5a6a8a), 0, window.getBottom(), false));
    g.fillRect (window);
    g.setColour (juce::Colour (0xff2a2520));
    g.drawRect (window, 14.0f);
    g.fillRect (window.getCentreX() - 5, window.getY(), 10.0f, window.getHeight());
    g.fillRect (window.getX(), window.getCentreY() - 5, window.getWidth(), 10.0f);
    glow (g, { 1440, 260 }, 700, juce::Colour (0xffffc890).withAlpha (0.18f));
    // A shelf with binders.
    g.setColour (juce::Colour (0xff2a1c12));
    g.fillRect (160.0f, 250.0f, 560.0f, 14.0f);
    const juce::uint32 spines[] = { 0xff8c2f2f, 0xff2e5e8c, 0xffe0b84a, 0xff3d7a4a, 0xff6a4a8a, 0xffd0c8b8 };
    for (int i = 0; i < 12; ++i)
    {
        // As hash2 runs from 0 to 1 the width goes from 30 to 42, which stays under the 44 pixel
        // step, so neighbouring binders do not overlap. The twelfth starts at 180 + 11 * 44 = 664
        // and ends by 706, inside the shelf's right end at 720.
        const float w = 30.0f + 12.0f * hash2 (i, 1, 5);
        const float h = 120.0f + 40.0f * hash2 (i, 2, 5);
        const float x = 180.0f + (float) i * 44.0f;
        // The index wraps at six, so the twelve binders run through the colour list twice. A
        // longer row still works, but a changed list length needs the 6 changed in both places.
        g.setGradientFill (juce::ColourGradient (juce::Colour (spines[i % 6]).brighter (0.2f), x, 0, juce::Colour (spines[i % 6]).darker (0.4f), x + w, 0, false));
        g.fillRect (x, 250.0f - h, w, h);
    }
    // The desk.
    juce::Path desk;
    desk.startNewSubPath (0, officeDeskTop);
    desk.lineTo (plateW, officeDeskTop);
    desk.lineTo (plateW, plateH);
    desk.lineTo (0, plateH);
    desk.closeSubPath();
    fillWood (g, desk, { 0, officeDeskTop, (float) plateW, plateH - officeDeskTop }, oak, 207);
    // A 60 pixel shadow fades out from the back edge of the desk, and the thin light line after it
    // has to come second or the shadow would dull it.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0, officeDeskTop, juce::Colours::transparentBlack, 0, officeDeskTop + 60, false));
    g.fillRect (0.0f, officeDeskTop, (float) plateW, 60.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawLine (0, officeDeskTop, plateW, officeDeskTop, 2);
    // A desk lamp and its pool of light, a plant, a mug and a notebook.
    glow (g, { 560, 660 }, 520, juce::Colour (0xffffd9a0).withAlpha (0.30f));
    {
        juce::Path base;
        base.addEllipse (196, 600, 150, 34);
        dropShadow (g, base, 10, juce::Colours::black.withAlpha (0.55f), { 6, 8 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3c40), 196, 600, juce::Colour (0xff121316), 346, 634, false));
        g.fillPath (base);
        g.setColour (juce::Colour (0xff2a2c30));
        g.drawLine (270, 612, 232, 430, 9);
        g.drawLine (232, 430, 360, 330, 9);
        // The shade comes after the arm so that it hides the arm's end at (360, 330), which lies
        // inside this outline.
        juce::Path shade;
        shade.startNewSubPath (330, 300);
        shade.lineTo (420, 330);
        shade.lineTo (440, 420);
        shade.lineTo (300, 380);
        shade.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a6a58), 330, 300, juce::Colour (0xff1a2a22), 440, 420, false));
        g.fillPath (shade);
        glow (g, { 380, 400 }, 70, juce::Colour (0xfffff0c8).withAlpha (0.7f));
    }
    {
        juce::Path pot;
        pot.startNewSubPath (1640, 470);
        pot.lineTo (1760, 470);
        pot.lineTo (1744, 590);
        pot.lineTo (1656, 590);
        pot.closeSubPath();
        dropShadow (g, pot, 10, juce::Colours::black.withAlpha (0.5f), { -8, 8 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc0643c), 1640, 470, juce::Colour (0xff7a3a20), 1760, 590, false));
        g.fillPath (pot);
        for (int i = 0; i < 14; ++i)
        {
            // Angles run from -2.6 to -2.6 + 13 * 0.37 = 2.21 radians. With y pointing down, the
            // leaves fan from upper left over the top and round to the lower left, and the last
            // ones droop across the pot because they are drawn after it.
            const float a = -2.6f + (float) i * 0.37f;
            const float len = 150.0f + 70.0f * hash2 (i, 3, 9);
            juce::Path leaf;
            leaf.startNewSubPath (1700, 470);
            const P tip { 1700 + std::cos (a) * len, 470 + std::sin (a) * len * 0.9f };
            // A sideways offset of 26 pixels, used once with each sign. A quadratic curve reaches
            // half way to its control point, so the leaf bulges about 13 pixels to either side of
            // its middle and closes at the stem.
            const P n { -std::sin (a) * 26, std::cos (a) * 26 };
            const P mid { (1700 + tip.x) * 0.5f, (470 + tip.y) * 0.5f };
            leaf.quadraticTo (mid + n, tip);
            leaf.quadraticTo (mid - n, { 1700, 470 });
            g.setColour (mix (juce::Colour (0xff2f6a3a), juce::Colour (0xff6aa05a), hash2 (i, 5, 9)));
            g.fillPath (leaf);
        }
    }
    juce::Path mug;
    mug.addRoundedRectangle (1020, 560, 70, 84, 8);
    dropShadow (g, mug, 8, juce::Colours::black.withAlpha (0.5f), { 8, 8 });
    g.setColour (juce::Colour (0xffe8e2d2));
    g.fillPath (mug);
    g.drawEllipse (1082, 578, 30, 40, 9);
    juce::Path book;
    book.addRoundedRectangle (1180, 700, 320, 220, 6);
    dropShadow (g, book, 10, juce::Colours::black.withAlpha (0.5f), { 6, 10 });
    g.setColour (juce::Colour (0xff22303a));
    g.fillPath (book);
    g.setColour (juce::Colour (0xffb89a5e));
    g.setFont (labelFont (40));
    locked (g)->drawText ("SETLISTS", R (1180, 760, 320, 60), juce::Justification::centred);
}

// Sizes are mostly fractions of body, so one routine serves both the small phone in the room and
// the large one in the close view. With closeView set it stops after the case, handset and cord,
// and makeOffice adds the detailed display, lamps and keys itself.
void paintPhone (juce::Graphics& g, R body, bool closeView)
{
    juce::Path p;
    p.addRoundedRectangle (body, body.getWidth() * 0.08f);
    dropShadow (g, p, body.getWidth() * 0.04f, juce::Colours::black.withAlpha (0.7f), { body.getWidth() * 0.015f, body.getWidth() * 0.03f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7a2a24), body.getX(), body.getY(), juce::Colour (0xff3a100c), body.getRight(), body.getBottom(), false));
    g.fillPath (p);
    glow (g, body.getTopLeft() + P { body.getWidth() * 0.3f, body.getHeight() * 0.2f }, body.getWidth() * 0.5f, juce::Colours::white.withAlpha (0.12f));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.strokePath (p, juce::PathStrokeType (body.getWidth() * 0.006f));
    // Handset on its cradle across the top, with a coiled cord down the left side.
    const R handset = body.withHeight (body.getHeight() * 0.16f).reduced (body.getWidth() * 0.05f, 0).translated (0, body.getHeight() * 0.04f);
    juce::Path h;
    h.addRoundedRectangle (handset, handset.getHeight() * 0.5f);
    dropShadow (g, h, handset.getHeight() * 0.2f, juce::Colours::black.withAlpha (0.6f), { 0, handset.getHeight() * 0.12f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a3228), 0, handset.getY(), juce::Colour (0xff2a0a08), 0, handset.getBottom(), false));
    g.fillPath (h);
    g.setColour (juce::Colour (0xff2a0a08));
    const float coil = body.getWidth() * 0.012f;
    for (int i = 0; i < 14; ++i)
    {
        // The step equals the ring height of 2.2 coil, so the fourteen rings touch and read as one
        // cord. Each ring is 3 coil wide and starts 2.2 coil left of the case, which makes it
        // overlap the case by 0.8 coil.
        const float y = handset.getBottom() + (float) i * coil * 2.2f;
        g.drawEllipse (body.getX() - coil * 2.2f, y, coil * 3.0f, coil * 2.2f, coil * 0.7f);
    }
    // Drawing this simplified display and key column in the close view as well would leave it
    // showing around the detailed parts.
    if (! closeView)
    {
        g.setColour (juce::Colour (0xff1a1012));
        g.fillRoundedRectangle (body.getX() + body.getWidth() * 0.1f, body.getY() + body.getHeight() * 0.3f, body.getWidth() * 0.3f, body.getHeight() * 0.2f, 2);
        for (int r = 0; r < 5; ++r)
        {
            g.setColour (juce::Colour (0xffe8e2d2));
            // Row tops go from 0.28 to 0.28 + 4 * 0.13 = 0.80 of the height, so the last key ends
            // at 0.89 and stays on the case. The thin bar beside each key stands in for its label
            // at this size.
            g.fillRoundedRectangle (body.getX() + body.getWidth() * 0.5f, body.getY() + body.getHeight() * (0.28f + 0.13f * (float) r),
                                    body.getWidth() * 0.12f, body.getHeight() * 0.09f, 1.5f);
            g.setColour (juce::Colour (0xffe8e2d2).withAlpha (0.6f));
            g.fillRect (body.getX() + body.getWidth() * 0.66f, body.getY() + body.getHeight() * (0.31f + 0.13f * (float) r), body.getWidth() * 0.22f, 1.5f);
        }
    }
}
} // namespace

// Writes the wide view, the telephone close view and one pair of note images per entry in notes(),
// plus office.json and office_note.json. The wide image must be complete, phone included, before
// either backdrop is taken from it.
void makeOffice (const Tree& tree, Manifest& manifest)
{
    const auto ui = tree.ui();
    // The last argument skips clearing, which is fine only because paintOfficeRoom sets each
    // pixel.
    juce::Image wide (juce::Image::RGB, plateW, plateH, false);
    paintOfficeRoom (wide);
    {
        // The inner scope ends the Graphics object before the image is written, so its drawing is
        // finished by then. The later blocks follow the same pattern.
        juce::Graphics g (wide);
        paintPhone (g, officePhoneWide(), false);
    }
    writePng (wide, ui.getChildFile ("office_wide.png"));
    writePng (wide, ui.getChildFile ("office.png"));

    // The telephone close up: keys in rows with their labels, two lamps.
    juce::Image phone = backdrop (wide, officePhoneWide().expanded (40), 0.4f);
    {
        juce::Graphics g (phone);
        paintPhone (g, officePhoneBody(), true);
        g.setColour (juce::Colour (0xff0c0d0f));
        // The display uses fixed pixels rather than fractions of officePhoneBody(), so a change to
        // that box has to be matched here by hand.
        g.fillRoundedRectangle (R (520, 290, 240, 160), 10);
        g.setColour (juce::Colour (0xff3a5a48));
        g.fillRoundedRectangle (R (532, 302, 216, 110), 6);
        g.setColour (juce::Colour (0xffa8d8b0));
        g.setFont (textFont (26));
        locked (g)->drawText (juce::String ("VANTORO ") + "LINE", R (532, 330, 216, 50), juce::Justification::centred);
        for (auto [lamp, colour] : { std::pair { officeRedLamp(), juce::Colour (0xff5a1410) }, std::pair { officeGreenLamp(), juce::Colour (0xff14401e) } })
        {
            g.setColour (juce::Colour (0xff0a0a0a));
            // The dark rim goes under the lamp and shows as a 5 pixel ring around it. The exported
            // lamp boxes leave this ring out.
            g.fillEllipse (lamp.expanded (5));
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.8f), lamp.getX(), lamp.getY(), colour, lamp.getRight(), lamp.getBottom(), false));
            g.fillEllipse (lamp);
        }
        for (int i = 0; i < (int) officePhoneKeys().size(); ++i)
        {
            // One index ties the cap, the row and the label together, so the order of
            // officePhoneKeys() decides which label lands beside which cap. The JSON loop below
            // relies on the same pairing.
            const auto cap = officeKeyCap (i);
            juce::Path k;
            k.addRoundedRectangle (cap, 10);
            dropShadow (g, k, 6, juce::Colours::black.withAlpha (0.7f), { 0, 4 });
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e2d2), 0, cap.getY(), juce::Colour (0xffa8a292), 0, cap.getBottom(), false));
            g.fillPath (k);
            g.setColour (juce::Colour (0xffe8e2d2));
            g.setFont (textFont (34));
            // The text starts 140 pixels into the row, leaving the left part for the cap.
            locked (g)->drawText (officePhoneKeys()[(size_t) i].label, officeKeyRow (i).withTrimmedLeft (140), juce::Justification::centredLeft);
        }
    }
    writePng (phone, ui.getChildFile ("office_phone.png"));

    auto office = object();
    auto wideJson = object();
    wideJson->setProperty ("phone_box", box (officePhoneWide()));
    office->setProperty ("wide", wideJson.get());
    auto phoneJson = object();
    phoneJson->setProperty ("body", box (officePhoneBody()));
    auto keys = object();
    for (int i = 0; i < (int) officePhoneKeys().size(); ++i)
    {
        auto k = object();
        k->setProperty ("row", box (officeKeyRow (i)));
        k->setProperty ("key", box (officeKeyCap (i)));
        // Keys are filed under their name, not their position, so names have to be unique for each
        // key to keep its own entry.
        keys->setProperty (officePhoneKeys()[(size_t) i].name, k.get());
    }
    phoneJson->setProperty ("keys", keys.get());
    auto lamps = object();
    lamps->setProperty ("red", box (officeRedLamp()));
    lamps->setProperty ("green", box (officeGreenLamp()));
    phoneJson->setProperty ("lamps", lamps.get());
    office->setProperty ("phone", phoneJson.get());
    office->setProperty ("res", juce::Array<juce::var> { plateW, plateH });
    writeJson (office.get(), ui.getChildFile ("office.json"));

    // The note on the desk and in its close view, one per colour.
    auto noteJson = object();
    // Taken once from the wide view, which has no note in it, and copied for each colour.
    const auto closeBase = backdrop (wide, officeDeskNote().expanded (60), 0.45f);
    for (const auto& n : notes())
    {
        const auto colour = juce::String (n.colour);
        // Rounds outward to whole pixels, so a box from 10.5 to 110.5 gives an image 101 wide and
        // no edge is lost.
        const auto deskBox = officeDeskNote().getSmallestIntegerContainer();
        // Cleared to transparent, so only the paper and its shadow cover the desk when this image
        // is laid over the wide view.
        juce::Image desk (juce::Image::ARGB, deskBox.getWidth(), deskBox.getHeight(), true);
        {
            juce::Graphics g (desk);
            // The box moves to the origin because this image holds the note alone. The JSON keeps
            // the full position in the wide view.
            drawNotePaper (g, officeDeskNote().withPosition (0, 0), -6.0f, juce::Colour (n.paper), 1);
        }
        writePng (desk, ui.getChildFile ("office_note_" + colour + ".png"));
        // juce::Image shares its pixels between plain copies, so without createCopy each note
        // would be painted over the previous one.
        auto closeImage = closeBase.createCopy();
        {
            juce::Graphics g (closeImage);
            drawNotePaper (g, officeCloseNote(), -2.0f, juce::Colour (n.paper), 2);
        }
        writePng (closeImage, ui.getChildFile ("office_note_" + colour + "_close.png"));
        auto o = object();
        o->setProperty ("box", box (officeDeskNote()));
        // Turns the inset box by the same -6 degrees about the same centre as the painted paper.
        // The angle is written in both places, and changing one alone would tilt the quad away
        // from the sheet. The close view repeats this with -2 degrees.
        o->setProperty ("quad", quadOf (officeDeskNote().reduced (7), juce::AffineTransform::rotation (-6.0f * juce::MathConstants<float>::pi / 180.0f,
                                                                                                   officeDeskNote().getCentreX(), officeDeskNote().getCentreY())));
        o->setProperty ("close_quad", quadOf (officeCloseNote().reduced (78), juce::AffineTransform::rotation (-2.0f * juce::MathConstants<float>::pi / 180.0f,
                                                                                                       officeCloseNote().getCentreX(), officeCloseNote().getCentreY())));
        noteJson->setProperty (colour, o.get());
    }
    writeJson (noteJson.get(), ui.getChildFile ("office_note.json"));
    manifest.add ("office", "office_wide.png");
    manifest.add ("office", "office_phone.png");
}
} // namespace artgen
