// The room's eight picture frames: which picture each shows, choosing and clearing one, and drawing
// them in perspective, lit by the plate's light map, in the room and in the close-ups.
#include "room/FileChoosers.h"
#include "room/PictureFrames.h"
#include "room/VantView.h"

#include "room/ArtImage.h"

#include "core/SafeText.h"

namespace
{
juce::File slotFile (int slot, const char* extension)
{
    // Slot 3 with ".png" gives frame3.png in the frames folder.
    return framesFolder().getChildFile ("frame" + juce::String (slot) + extension);
}

// The number after "frame" in a close-up's name; -1 when the name is not a frame close-up of a slot.
int frameViewSlot (const juce::String& view)
{
    if (! view.startsWith ("frame"))
        return -1;
    const auto number = view.substring (5);
    // "frame5" gives 5, "frame12" gives -1 because there are eight slots, and plain "frame" gives
    // 0.
    const int slot = number.containsOnly ("0123456789") ? number.getIntValue() : 0;
    return slot >= 0 && slot < 8 ? slot : -1;
}
} // namespace

// The last step of loadFramePictureAsync, run on the message thread, where the view may be
// touched. The picture is saved first and shown only when that worked, so screen and disk agree.
void FramePictureResult::install()
{
    auto* v = view.get();
    if (v == nullptr || slot < 0 || slot > 7 || v->frameGenerations[(size_t) slot] != generation)
        return; // gone, or a newer choice or a clear came after this one
    if (! image.isValid())
    {
        v->repaint(); // did not decode: the frame keeps its picture
        return;
    }

    // Written through a temporary file, so a failed save never leaves half a picture behind.
    const auto target = slotFile (slot, ".png");
    bool saved = false;
    {
        juce::TemporaryFile temp (target);
        {
            juce::FileOutputStream out (temp.getFile(), 16384);
            saved = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
            out.flush();
            // Buffered bytes may reach the disk only at the flush, so a write error can first show
            // here. The stream's own scope then closes the file before it is moved over the
            // target.
            saved = saved && out.getStatus().wasOk();
        }
        saved = saved && temp.overwriteTargetFileWithTemporary();
    }
    if (! saved)
        return; // what is shown stays what the next start loads

    // Deleted only once the new PNG is in place, so a failed save costs nothing and a good one
    // leaves the slot with a single file.
    slotFile (slot, ".jpg").deleteFile();
    slotFile (slot, ".jpeg").deleteFile();
    auto& frame = v->frameSlots[(size_t) slot];
    frame.picture = image;
    frame.clearDerived();
    v->repaint();
}

void VantView::ensureFrameDefaults()
{
    const auto file = framesFolder().getChildFile ("defaults.txt");
    auto text = vant::readSafeTextFile (file).trim();
    // One character per slot: "d" shows the default picture, "-" leaves the frame empty. A missing
    // or damaged file fails this test and is written anew.
    if (! (text.length() == 8 && text.containsOnly ("d-")))
    {
        bool anyPicture = false;
        for (int slot = 0; slot < 8; ++slot)
            anyPicture = anyPicture || userFramePictureFile (slot) != juce::File();
        // One picture of the user's own turns the defaults off for all eight slots; with none, all
        // eight get theirs.
        text = juce::String::repeatedString (anyPicture ? "-" : "d", 8);
        file.replaceWithText (text);
    }
    frameDefaults = text;
}

void VantView::loadFramePictures()
{
    ensureFrameDefaults();
    for (int slot = 0; slot < 8; ++slot)
    {
        auto& frame = frameSlots[(size_t) slot];
        // The user's own file wins over the default, and a slot with neither is emptied.
        if (const auto file = userFramePictureFile (slot); file != juce::File())
            frame.picture = squarePicture (readFramePicture (file));
        else if (frameDefaults[slot] == 'd')
            frame.picture = defaultFramePicture (slot);
        else
            frame.picture = {};
        frame.clearDerived();
    }
}

void VantView::setupFrameSlots()
{
    loadFramePictures();
}

void VantView::chooseFramePicture (int slot)
{
    // Held in a member because the dialog runs on after this method returns. The callback has only
    // a weak reference, since the view may be gone by the time the dialog closes.
    frameChooser = makeFramePictureChooser (lastPictureFolder());
    juce::WeakReference<VantView> weak (this);
    frameChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [weak, slot] (const juce::FileChooser& chooser) {
                                   if (auto* v = weak.get())
                                       v->framePictureChosen (slot, chooser.getResult());
                               });
}

void VantView::framePictureChosen (int slot, const juce::File& result)
{
    if (result == juce::File() || ! result.existsAsFile())
        return; // cancelled
    // Stored before decoding, so the folder is remembered even if the picture turns out to be
    // unreadable.
    framesFolder().getChildFile ("last-folder.txt").replaceWithText (result.getParentDirectory().getFullPathName());
    loadFramePictureAsync (slot, result);
}

void VantView::loadFramePictureAsync (int slot, const juce::File& file)
{
    if (slot < 0 || slot > 7)
        return;
    // Each request takes a new number and install() compares it. If A is chosen and then B, A
    // carries 1 and B carries 2, so A is dropped even when it finishes last.
    const int generation = ++frameGenerations[(size_t) slot];
    juce::WeakReference<VantView> weak (this);
    // Reading and squaring happen on the pool's thread. The job only passes the weak reference
    // along; it is resolved in install(), on the message thread.
    picturePool.addJob ([weak, slot, generation, file] {
        FramePictureResult result { weak, slot, generation, squarePicture (readFramePicture (file)) };
        juce::MessageManager::callAsync ([result]() mutable { result.install(); });
    });
}

void VantView::clearFramePicture (int slot)
{
    if (slot < 0 || slot > 7)
        return;
    ++frameGenerations[(size_t) slot]; // a load in flight for this slot is dropped
    for (const char* ext : { ".jpg", ".png", ".jpeg" })
        slotFile (slot, ext).deleteFile();
    if (frameDefaults.length() == 8 && frameDefaults[slot] == 'd')
    {
        // Empty after restarts too.
        frameDefaults = frameDefaults.substring (0, slot) + "-" + frameDefaults.substring (slot + 1);
        framesFolder().getChildFile ("defaults.txt").replaceWithText (frameDefaults);
    }
    auto& frame = frameSlots[(size_t) slot];
    frame.picture = {};
    frame.clearDerived();
    repaint();
}

const juce::Image& VantView::roomLightMap()
{
    if (! roomLightImage.isValid() && roomLightFile.existsAsFile())
        roomLightImage = loadArtImage (roomLightFile); // a failed load is tried again next time
    return roomLightImage;
}

juce::Image VantView::viewLightMap (const juce::String& view)
{
    if (auto found = viewLightImages.find (view); found != viewLightImages.end())
        return found->second;
    const auto file = viewLightFiles.find (view);
    if (file == viewLightFiles.end())
        return {};
    // A view with no light file returned above without an entry, so only real load attempts are
    // remembered.
    return viewLightImages[view] = loadArtImage (file->second); // kept even when empty: not retried
}

void VantView::paintRoomFrames (juce::Graphics& g)
{
    if (zoom > 0.999f)
        return;
    const auto& light = roomLightMap();
    for (auto& frame : frameSlots)
    {
        if (! frame.hasQuad || ! frame.picture.isValid())
            continue;
        FrameWarp::update (frame.roomImage, frame.roomBounds, frame.roomTransform, frame.plateWarps["room"], frame.picture,
                           frame.quad, fitTransform, light);
        if (! frame.roomImage.isValid())
            continue;
        // The pictures keep 12 percent of their strength in the dark room; at light level 0.5 they
        // are drawn at 0.56.
        blitImage (g, frame.roomImage, frame.roomBounds.getX(), frame.roomBounds.getY(), 0.12f + 0.88f * lightLevel);
    }
}

void VantView::paintCloseUpFrames (juce::Graphics& g)
{
    if (currentView.isEmpty() || zoom < 0.02f)
        return;
    const auto view = currentView;
    const bool frameView = view.startsWith ("frame");
    const int ownSlot = frameViewSlot (view);
    SceneQuad ownQuad;
    if (frameView)
    {
        // A frame's own close-up with no valid slot or quad draws no pictures at all. Past this
        // point ownSlot is a valid index whenever frameView is true.
        if (ownSlot < 0)
            return;
        ownQuad = objectQuad (view);
        if (ownQuad.p0 == ownQuad.p2)
            return;
    }

    const float opacity = zoom * (view == "above" ? lightLevel : 1.0f);
    // Listed quads take precedence, also in a frame's own close-up; the branch at the end serves a
    // frame view without a list.
    if (auto shown = viewFrameQuads.find (view); shown != viewFrameQuads.end())
    {
        const auto light = viewLightMap (view);
        for (const auto& [slot, quad] : shown->second)
        {
            if (slot < 0 || slot > 7 || ! frameSlots[(size_t) slot].picture.isValid())
                continue;
            auto& frame = frameSlots[(size_t) slot];
            // Kept per view, because one frame can appear in several close-ups with a different
            // quad in each.
            auto& record = frame.screenWarps[view];
            FrameWarp::update (record.image, record.bounds, record.transform, frame.plateWarps[view], frame.picture, quad,
                               fitTransform, light);
            if (record.image.isValid())
                blitImage (g, record.image, record.bounds.getX(), record.bounds.getY(), opacity);
        }
    }
    else if (frameView && frameSlots[(size_t) ownSlot].picture.isValid())
    {
        auto& frame = frameSlots[(size_t) ownSlot];
        FrameWarp::update (frame.viewImage, frame.viewBounds, frame.viewTransform, frame.plateWarps[view], frame.picture,
                           ownQuad, fitTransform, viewLightMap (view));
        if (frame.viewImage.isValid())
            blitImage (g, frame.viewImage, frame.viewBounds.getX(), frame.viewBounds.getY(), opacity);
    }
}
