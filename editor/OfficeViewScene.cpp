/*
 * Loads the office scene's pictures and geometry from an artwork folder, and runs the animation
 * timer only while the view is on screen. buildScene fills the pictures, note entries, phone boxes
 * and design size, using the box and quad readers to turn JSON arrays into geometry and tolerate
 * malformed ones. fitTransform then maps art pixels to the component, and is the identity without
 * a positive design size.
 */
#include "editor/OfficeView.h"

#include "online/SiteSettings.h"
#include "platform/Launch.h"
#include "room/ArtImage.h"
#include "room/RoomHelpers.h"

namespace
{
// A coordinate of the office's art files, clamped as the room's are (the art is a few thousand
// pixels across); 0 for anything that is not a number.
float officeCoordinate (const juce::var& v)
{
    constexpr double limit = 1 << 16;
    return (float) vant::jsonNumber (v, 0.0, -limit, limit);
}
} // namespace

// Corners [left, top, right, bottom] become position and size: [100, 50, 300, 150] gives 200 x 100
// at (100, 50). Fewer than four values give an empty rectangle.
juce::Rectangle<float> readBox (const juce::var& value)
{
    const auto* a = value.getArray();
    if (a == nullptr || a->size() < 4)
        return {};
    auto n = [a] (int i) { return officeCoordinate (a->getReference (i)); };
    return { n (0), n (1), n (2) - n (0), n (3) - n (1) };
}

// Leaves the caller's points as they were unless the array holds exactly four entries; a malformed
// corner keeps its old value while the others are still read.
void readQuad (const juce::var& value, OfficeQuad& points)
{
    const auto* a = value.getArray();
    if (a == nullptr || a->size() != 4)
        return;
    for (int i = 0; i < 4; ++i)
    {
        const auto* p = a->getReference (i).getArray();
        if (p != nullptr && p->size() >= 2)
            points[(size_t) i] = { officeCoordinate (p->getReference (0)), officeCoordinate (p->getReference (1)) };
    }
}

OfficeView::OfficeView()
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    note.clear();
    openLink = [] (const juce::String& url) { return vant::platform::openUrl (url); };
    siteAddress = [] { return siteBaseUrl(); };
    supportAddress = [] { return vant::online::supportEmailAddress(); };
    activity = std::make_unique<ZB::VisualActivity> (this, [this] { updateAnimationTimer(); });
    updateAnimationTimer();
}

OfficeView::~OfficeView()
{
    stopTimer();
    // The watcher's callback captures this, so it goes while the rest of the view still exists.
    activity.reset();
}

void OfficeView::updateAnimationTimer()
{
    if (! onScreen())
    {
        stopTimer();
        return;
    }
    // Starting a running timer again would reset its countdown, so repeated calls leave it alone;
    // the repaint on a start replaces the stale frame.
    if (! isTimerRunning())
    {
        startTimer (frameMs);
        repaint();
    }
}

void OfficeView::buildScene (const juce::File& uiFolder)
{
    widePicture = loadArtImage (uiFolder.getChildFile ("office_wide.png"));
    fallbackPicture = loadArtImage (uiFolder.getChildFile ("office.png"));
    phonePicture = loadArtImage (uiFolder.getChildFile ("office_phone.png"));

    noteEntries.clear();
    const auto notes = ZB::RoomHelpers::parseJsonFile (uiFolder.getChildFile ("office_note.json"));
    if (notes.isObject())
    {
        for (const char* colour : { "yellow", "blue", "pink" })
        {
            const auto described = notes[colour];
            const auto* box = described["box"].getArray();
            // A colour without a usable box gets no entry at all, whereas missing quads leave the
            // entry's default points.
            if (box == nullptr || box->size() < 4)
                continue;
            auto n = [box] (int i) { return ZB::RoomHelpers::artInt (box->getReference (i)); };
            OfficeNoteEntry entry;
            entry.box = { n (0), n (1), n (2) - n (0), n (3) - n (1) };
            readQuad (described["quad"], entry.quad);
            readQuad (described["close_quad"], entry.closeQuad);
            entry.deskImage = loadArtImage (uiFolder.getChildFile ("office_note_" + juce::String (colour) + ".png"));
            entry.closeImage = loadArtImage (uiFolder.getChildFile ("office_note_" + juce::String (colour) + "_close.png"));
            noteEntries[colour] = std::move (entry);
        }
    }

    const auto descriptionFile = uiFolder.getChildFile ("office.json");
    const auto office = ZB::RoomHelpers::parseJsonFile (descriptionFile);
    phoneBox = readBox (office["wide"]["phone_box"]);
    const auto phone = office["phone"];
    phoneBody = readBox (phone["body"]);
    phoneKeys.clear();
    if (auto* keys = phone["keys"].getDynamicObject())
        for (const auto& member : keys->getProperties())
            phoneKeys.push_back ({ member.name.toString(), readBox (member.value["row"]), readBox (member.value["key"]) });
    redLamp = readBox (phone["lamps"]["red"]);
    greenLamp = readBox (phone["lamps"]["green"]);
    // Without a usable "res" the previous design size stays, unlike the boxes, which become empty.
    if (const auto* res = office["res"].getArray(); res != nullptr && res->size() >= 2)
        designSize = { officeCoordinate (res->getReference (0)), officeCoordinate (res->getReference (1)) };

    notice = descriptionFile.existsAsFile() ? juce::String() : "office.json missing from " + uiFolder.getFullPathName();
}

juce::AffineTransform OfficeView::fitTransform() const
{
    const float w = designSize.x, h = designSize.y;
    if (! (w > 0.0f) || ! (h > 0.0f))
        return {};
    const float W = (float) getWidth(), H = (float) getHeight();
    // The larger ratio covers the whole view and crops the overflow evenly: 2000 x 1000 art in a
    // 1000 x 600 view scales by 0.6 to 1200 x 600 and shifts left by 100.
    const float s = juce::jmax (H / h, W / w);
    return juce::AffineTransform::scale (s).translated ((W - s * w) / 2.0f, (H - s * h) / 2.0f);
}
