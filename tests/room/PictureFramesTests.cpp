// The picture frames: which picture each slot shows, choosing and clearing, the lit perspective warp.
#include "RoomTestSupport.h"

#include "room/PictureFrames.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"

#include <filesystem>

namespace
{
using namespace vant::test;

void writePicture (const juce::File& file, const juce::Image& image)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    if (file.hasFileExtension ("png"))
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    else
        ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
}

juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

// 3000 x 2000: 500 red columns at each side, a centre square green on its left half, blue on its right.
juce::Image wide()
{
    auto image = filled (3000, 2000, juce::Colours::red);
    image.clear ({ 500, 0, 1000, 2000 }, juce::Colour (0xff00ff00));
    image.clear ({ 1500, 0, 1000, 2000 }, juce::Colour (0xff0000ff));
    return image;
}

bool near (juce::Colour c, juce::Colour expected, int tolerance = 12)
{
    return std::abs (c.getRed() - expected.getRed()) <= tolerance && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
}

template <typename T>
std::vector<T*> findChildren (juce::Component& root)
{
    std::vector<T*> found;
    if (auto* t = dynamic_cast<T*> (&root))
        found.push_back (t);
    for (auto* child : root.getChildren())
        for (auto* t : findChildren<T> (*child))
            found.push_back (t);
    return found;
}
template <typename T>
T* findChild (juce::Component& root)
{
    const auto all = findChildren<T> (root);
    return all.empty() ? nullptr : all.front();
}

// The picture chooser's window on the desktop (JUCE's own file chooser here), or null.
juce::FileChooserDialogBox* openChooserDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)); box != nullptr && box->isVisible())
            return box;
    return nullptr;
}

// Waits for the picture pool (a loaded machine gets half a minute) and delivers its results on the
// message thread: each job posts its result before it ends.
void finishPictureJobs (VantView& view)
{
    for (int i = 0; i < 3000 && view.picturePool.getNumJobs() > 0; ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (view.picturePool.getNumJobs(), 0) << "the picture jobs never ended";
    EXPECT_TRUE (vant::test::drainMessages());
}

// The centre of a slot's room quad in view pixels.
juce::Point<int> quadCentre (const VantView& view, int slot)
{
    const auto& q = view.frameSlots[(size_t) slot].quad;
    return ((q.p0 + q.p1 + q.p2 + q.p3) / 4.0f).transformedBy (view.fitTransform).toInt();
}

class PictureFrames : public ::testing::Test
{
protected:
    TempHome home;
    juce::File frames() const { return framesFolder(); }
    juce::String defaultsText() const { return frames().getChildFile ("defaults.txt").loadFileAsString(); }
};
} // namespace

TEST_F (PictureFrames, FirstStartShowsTheBuiltInPicturesInEveryFrame)
{
    auto view = makeRoom();
    EXPECT_EQ (defaultsText(), "dddddddd");
    EXPECT_EQ (view->frameDefaults, "dddddddd");
    for (int slot = 0; slot < 8; ++slot)
    {
        const auto& picture = view->frameSlots[(size_t) slot].picture;
        ASSERT_TRUE (picture.isValid()) << slot;
        EXPECT_EQ (picture.getWidth(), 700);
        EXPECT_EQ (picture.getHeight(), 700);
    }

    // Drawn in the room: the quad's centre shows the picture's centre pixel, lit by the light map.
    const auto room = paintToImage (*view);
    for (int slot = 0; slot < 8; ++slot)
    {
        ASSERT_TRUE (view->frameSlots[(size_t) slot].hasQuad);
        const auto c = quadCentre (*view, slot);
        view->frameSlots[(size_t) slot].picture = {};
        view->frameSlots[(size_t) slot].clearDerived();
        const auto empty = paintToImage (*view);
        EXPECT_NE (room.getPixelAt (c.x, c.y), empty.getPixelAt (c.x, c.y)) << "slot " << slot;
    }
}

TEST_F (PictureFrames, AnyPictureFileMeansNoBuiltInPictures)
{
    writePicture (frames().getChildFile ("frame3.jpg"), filled (64, 64, juce::Colours::white));
    auto view = makeRoom();
    EXPECT_EQ (defaultsText(), "--------");
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (view->frameSlots[(size_t) slot].picture.isValid(), slot == 3) << slot;

    // A defaults file with a line end is trimmed and kept; one with four characters is rebuilt.
    frames().getChildFile ("defaults.txt").replaceWithText ("d-d-d-d-\n");
    view->ensureFrameDefaults();
    EXPECT_EQ (view->frameDefaults, "d-d-d-d-");
    EXPECT_TRUE (defaultsText().startsWith ("d-d-d-d-")); // kept as it was
    frames().getChildFile ("defaults.txt").replaceWithText ("dddd");
    view->ensureFrameDefaults();
    EXPECT_EQ (defaultsText(), "--------");

    // .jpg is looked for before .png.
    writePicture (frames().getChildFile ("frame2.png"), filled (64, 64, juce::Colours::blue));
    writePicture (frames().getChildFile ("frame2.jpg"), filled (64, 64, juce::Colours::yellow));
    EXPECT_EQ (userFramePictureFile (2).getFileName(), "frame2.jpg");
    view->loadFramePictures();
    EXPECT_TRUE (near (view->frameSlots[2].picture.getPixelAt (32, 32), juce::Colours::yellow));
}

TEST_F (PictureFrames, AChoiceIsSquaredSavedAsPngAndReplacesOtherFiles)
{
    auto view = makeRoom();
    writePicture (frames().getChildFile ("frame2.jpg"), filled (64, 64, juce::Colours::yellow));
    writePicture (frames().getChildFile ("frame2.jpeg"), filled (64, 64, juce::Colours::yellow));
    const auto chosen = home.path().getChildFile ("Shots/wide.png");
    chosen.getParentDirectory().createDirectory();
    writePicture (chosen, wide());

    view->framePictureChosen (2, chosen);
    EXPECT_EQ (frames().getChildFile ("last-folder.txt").loadFileAsString(), chosen.getParentDirectory().getFullPathName());
    EXPECT_EQ (lastPictureFolder(), chosen.getParentDirectory());
    finishPictureJobs (*view);

    const auto saved = juce::ImageFileFormat::loadFrom (frames().getChildFile ("frame2.png"));
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved.getWidth(), 700);
    EXPECT_EQ (saved.getHeight(), 700);
    EXPECT_FALSE (frames().getChildFile ("frame2.jpg").exists());
    EXPECT_FALSE (frames().getChildFile ("frame2.jpeg").exists());
    for (const auto& image : { saved, view->frameSlots[2].picture })
    {
        // The centre 2000 x 2000: green left, blue right, none of the red sides.
        EXPECT_TRUE (near (image.getPixelAt (1, 350), juce::Colour (0xff00ff00)));
        EXPECT_TRUE (near (image.getPixelAt (340, 10), juce::Colour (0xff00ff00)));
        EXPECT_TRUE (near (image.getPixelAt (360, 690), juce::Colour (0xff0000ff)));
        EXPECT_TRUE (near (image.getPixelAt (698, 350), juce::Colour (0xff0000ff)));
    }

    // Smaller pictures are only cropped: 400 x 600 keeps its centre 400 x 400.
    auto tall = filled (400, 600, juce::Colours::red);
    tall.clear ({ 0, 100, 400, 400 }, juce::Colours::white);
    const auto square = squarePicture (tall);
    EXPECT_EQ (square.getWidth(), 400);
    EXPECT_EQ (square.getHeight(), 400);
    EXPECT_TRUE (near (square.getPixelAt (200, 0), juce::Colours::white));
    EXPECT_TRUE (near (square.getPixelAt (200, 399), juce::Colours::white));

    // A remembered folder that was deleted falls back to the Pictures folder (or none).
    chosen.getParentDirectory().deleteRecursively();
    EXPECT_NE (lastPictureFolder(), chosen.getParentDirectory());
}

TEST_F (PictureFrames, OnlyTheLastOfTwoQuickChoicesIsShownAndSaved)
{
    auto view = makeRoom();
    const auto first = home.path().getChildFile ("first.png"), second = home.path().getChildFile ("second.jpg");
    writePicture (first, filled (800, 800, juce::Colours::red));
    writePicture (second, filled (300, 300, juce::Colours::blue));

    view->loadFramePictureAsync (5, first);
    view->loadFramePictureAsync (5, second);
    finishPictureJobs (*view);
    EXPECT_TRUE (near (view->frameSlots[5].picture.getPixelAt (10, 10), juce::Colours::blue));
    EXPECT_EQ (view->frameSlots[5].picture.getWidth(), 300);
    const auto saved = juce::ImageFileFormat::loadFrom (frames().getChildFile ("frame5.png"));
    ASSERT_TRUE (saved.isValid());
    EXPECT_TRUE (near (saved.getPixelAt (10, 10), juce::Colours::blue));

    // The first finishing late changes nothing: its generation is old.
    FramePictureResult late { view.get(), 5, view->frameGenerations[5] - 1, filled (700, 700, juce::Colours::red) };
    late.install();
    EXPECT_TRUE (near (view->frameSlots[5].picture.getPixelAt (10, 10), juce::Colours::blue));
    EXPECT_TRUE (near (juce::ImageFileFormat::loadFrom (frames().getChildFile ("frame5.png")).getPixelAt (10, 10), juce::Colours::blue));

    // A clear in flight drops the load; clearing turns the slot's "d" into "-" for good.
    view->loadFramePictureAsync (5, first);
    view->clearFramePicture (5);
    finishPictureJobs (*view);
    EXPECT_FALSE (view->frameSlots[5].picture.isValid());
    EXPECT_FALSE (frames().getChildFile ("frame5.png").exists());
    EXPECT_EQ (defaultsText(), "ddddd-dd");
    view->clearFramePicture (5); // a "-" slot: the file stays as it is
    EXPECT_EQ (defaultsText(), "ddddd-dd");
    view->loadFramePictures();
    EXPECT_FALSE (view->frameSlots[5].picture.isValid());
    EXPECT_TRUE (view->frameSlots[4].picture.isValid());
}

TEST_F (PictureFrames, OversizedOrBrokenChoicesLeaveTheFrameAsItWas)
{
    auto view = makeRoom();
    const auto before = view->frameSlots[1].picture;
    ASSERT_TRUE (before.isValid());

    const auto bomb = home.path().getChildFile ("bomb.png");
    const juce::uint8 bytes[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40, 8, 2, 0, 0, 0, 0x5a, 0x2b, 0x6b, 0x37 };
    ASSERT_TRUE (bomb.replaceWithData (bytes, sizeof (bytes)));
    const auto big = home.path().getChildFile ("big.png");
    writePicture (big, filled (64, 64, juce::Colours::red));
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 65u * 1024u * 1024u);
    const auto broken = home.path().getChildFile ("broken.jpg");
    ASSERT_TRUE (broken.replaceWithText ("not a picture"));

    for (const auto& file : { bomb, big, broken })
    {
        view->framePictureChosen (1, file);
        finishPictureJobs (*view);
        EXPECT_TRUE (view->frameSlots[1].picture == before) << file.getFileName();
        EXPECT_FALSE (frames().getChildFile ("frame1.png").exists()) << file.getFileName();
    }

    // At start a refused file leaves its slot empty.
    bomb.copyFileTo (frames().getChildFile ("frame1.png"));
    view->loadFramePictures();
    EXPECT_FALSE (view->frameSlots[1].picture.isValid());
}

TEST (FrameWarp, LightMapGainOnAWhitePicture)
{
    // A 100 x 100 plate area lit by four light values; the picture is white.
    juce::Image light (juce::Image::RGB, 100, 100, false);
    light.clear ({ 0, 0, 50, 50 }, juce::Colour (255, 184, 0));
    light.clear ({ 50, 0, 50, 50 }, juce::Colour (184, 184, 184));
    light.clear ({ 0, 50, 50, 50 }, juce::Colour (92, 92, 92));
    light.clear ({ 50, 50, 50, 50 }, juce::Colour (212, 230, 20));
    const auto white = filled (50, 50, juce::Colours::white);
    auto grey = filled (50, 50, juce::Colour (100, 100, 100));
    const SceneQuad quad { { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 } };

    FrameWarp warp;
    warp.render (white, quad, {}, light);
    ASSERT_TRUE (warp.image.isValid());
    EXPECT_EQ (warp.bounds, juce::Rectangle<int> (10, 10, 80, 80));
    auto at = [&] (int x, int y) { return warp.image.getPixelAt (x - warp.bounds.getX(), y - warp.bounds.getY()); };
    EXPECT_EQ (at (20, 20), juce::Colour (255, 255, 0));   // 1.15 clamps at 255; 184 is neutral
    EXPECT_EQ (at (80, 20), juce::Colour (255, 255, 255));
    EXPECT_EQ (at (20, 80), juce::Colour (127, 127, 127)); // 92 halves it (0.501 x 255, truncated)
    EXPECT_EQ (at (80, 80).getAlpha(), 255);

    FrameWarp dim;
    dim.render (grey, quad, {}, light);
    const auto lit = dim.image.getPixelAt (70, 70); // plate (80, 80): 212 and above brighten by 15 %
    EXPECT_EQ (lit.getRed(), 115);
    EXPECT_EQ (lit.getGreen(), 115);
    EXPECT_EQ (lit.getBlue(), 10);

    // Without a light map: unlit, clipped to the 1900 x 1050 plate.
    FrameWarp plain;
    plain.render (grey, { { 1800, 1000 }, { 2000, 1000 }, { 2000, 1100 }, { 1800, 1100 } }, {}, {});
    EXPECT_EQ (plain.bounds, juce::Rectangle<int> (1800, 1000, 100, 50));
    EXPECT_EQ (plain.image.getPixelAt (5, 5), juce::Colour (100, 100, 100));

    // A changed view transform redraws the plate warp through it, without warping again.
    juce::Image screen;
    juce::Rectangle<int> bounds;
    juce::AffineTransform transform;
    FrameWarp plate;
    FrameWarp::update (screen, bounds, transform, plate, white, quad, juce::AffineTransform::scale (2.0f), light);
    EXPECT_EQ (bounds, juce::Rectangle<int> (20, 20, 160, 160));
    EXPECT_EQ (screen.getPixelAt (150, 20), juce::Colour (255, 255, 255));
    const auto* warped = plate.image.getPixelData();
    FrameWarp::update (screen, bounds, transform, plate, white, quad, juce::AffineTransform::scale (0.5f), light);
    EXPECT_EQ (plate.image.getPixelData(), warped);
    EXPECT_EQ (bounds, juce::Rectangle<int> (5, 5, 40, 40));
}

// The frames with the built-in pictures and with chosen ones, in the room and close up, to look at.
// The frames in the room and in a close-up (pictures for a person to look at): a chosen picture shows
// squared in its frame, the room's other frames keep theirs, a cleared frame shows the wall.
TEST_F (PictureFrames, RendersDefaultAndChosenPicturesToPng)
{
    auto view = makeRoom();
    const auto folder = roomRendersFolder();
    auto paint = [&] (const juce::String& name) {
        auto image = paintToImage (*view);
        writePng (image, folder.getChildFile (name + ".png"));
        return image;
    };
    // The view pixel at (u, v) of a picture quad given in plate pixels.
    auto at = [&] (const juce::Image& image, const SceneQuad& q, double u, double v) {
        const auto& fit = view->fitTransform;
        const QuadTransform t (q.p0.transformedBy (fit), q.p1.transformedBy (fit), q.p2.transformedBy (fit), q.p3.transformedBy (fit));
        const auto p = t.fromUnitSquare (u, v).toInt();
        return image.getPixelAt (p.x, p.y);
    };
    const auto defaultRoom = paint ("frames_default_room");
    view->currentView = "frame3";
    paint ("frames_default_frame3");

    // A chosen picture: a sunset gradient with a dark guitar-body shape, wider than tall.
    juce::Image chosen (juce::Image::RGB, 1200, 800, true);
    {
        juce::Graphics g (chosen);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffb347), 0, 0, juce::Colour (0xff6a1b9a), 0, 800, false));
        g.fillAll();
        g.setColour (juce::Colour (0xff1b1b1b));
        g.fillEllipse (420, 300, 360, 420);
        g.fillRect (570, 60, 60, 300);
    }
    const auto file = home.path().getChildFile ("chosen.png");
    writePicture (file, chosen);
    view->loadFramePictureAsync (3, file);
    view->loadFramePictureAsync (0, file);
    finishPictureJobs (*view);
    EXPECT_EQ (view->frameSlots[3].picture.getWidth(), 700);

    // In the close-up: the squared centre of the picture (its 800 x 800 middle), the body dark in the
    // middle below the neck, the sky orange at the top left.
    const auto close = paint ("frames_chosen_frame3");
    const auto closeQuad = view->objectQuad ("frame3");
    const auto body = at (close, closeQuad, 0.5, 0.64), sky = at (close, closeQuad, 0.12, 0.08);
    EXPECT_LT (body.getBrightness(), 0.2f) << body.toDisplayString (false);
    EXPECT_GT (sky.getRed(), sky.getBlue() + 60) << sky.toDisplayString (false);

    view->currentView.clear();
    view->clearFramePicture (6);
    const auto room = paint ("frames_chosen_room");
    EXPECT_FALSE (view->frameSlots[6].picture.isValid());
    for (int slot : { 0, 3 })
    {
        const auto& q = view->frameSlots[(size_t) slot].quad;
        EXPECT_LT (at (room, q, 0.5, 0.64).getBrightness(), 0.2f) << slot;
        const auto top = at (room, q, 0.12, 0.08);
        EXPECT_GT (top.getRed(), top.getBlue() + 40) << slot << " " << top.toDisplayString (false);
    }
    for (int slot : { 1, 2, 4, 5, 7 }) // untouched: their built-in pictures as before
    {
        const auto& q = view->frameSlots[(size_t) slot].quad;
        EXPECT_EQ (at (room, q, 0.5, 0.5), at (defaultRoom, q, 0.5, 0.5)) << slot;
    }
    const auto& cleared = view->frameSlots[6].quad;
    EXPECT_NE (at (room, cleared, 0.5, 0.5), at (defaultRoom, cleared, 0.5, 0.5));
}

// The frame close-up's clicks as a user makes them, through the view's own mouse handling: on the
// picture a left click opens the picture chooser (and choosing a file there puts it in the frame), a
// right click or a Ctrl-click takes the picture out and deletes its file; beside the picture nothing
// happens to any frame.
TEST_F (PictureFrames, CloseUpClicksChooseOrClearThroughTheMouse)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display for the chooser";
    // The test drives JUCE's own chooser window; with a desktop chooser program installed (zenity,
    // kdialog) the chooser would be that program, outside this process.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the chooser is a desktop program here";
    for (int slot = 0; slot < 8; ++slot)
        writePicture (frames().getChildFile ("frame" + juce::String (slot) + ".png"), filled (64, 64, juce::Colours::white));
    auto view = makeRoom();
    view->currentView = "frame3";
    view->zoom = 1.0f;
    const auto q = view->objectQuad ("frame3");
    const auto centre = ((q.p0 + q.p1 + q.p2 + q.p3) / 4.0f).transformedBy (view->fitTransform);
    ASSERT_TRUE (view->hitsObjectQuad ("frame3", centre));
    auto fileOf = [&] (int slot) { return frames().getChildFile ("frame" + juce::String (slot) + ".png"); };

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool clears;
    };
    const Case cases[] = {
        { "right click", juce::ModifierKeys::rightButtonModifier, true },
        { "Ctrl-click", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), true },
        { "left click", juce::ModifierKeys::leftButtonModifier, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writePicture (fileOf (3), filled (64, 64, juce::Colours::white));
        view->loadFramePictures();
        view->frameChooser.reset();
        view->currentView = "frame3";
        click (*view, centre, c.mods);
        EXPECT_EQ (view->currentView, "frame3");
        EXPECT_EQ (view->frameChooser != nullptr, ! c.clears);
        EXPECT_EQ (fileOf (3).existsAsFile(), ! c.clears);
        EXPECT_EQ (view->frameSlots[3].picture.isValid(), ! c.clears);
        for (int other : { 2, 4 })
            EXPECT_TRUE (fileOf (other).existsAsFile() && view->frameSlots[(size_t) other].picture.isValid()) << other;
    }

    // The left click's chooser is the picture chooser, on screen: the file chosen in it is squared,
    // saved as the frame's picture and shown.
    auto* dialog = openChooserDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "A picture for the frame");
    auto* browser = findChild<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    const auto chosen = home.path().getChildFile ("Shots/blue.png");
    chosen.getParentDirectory().createDirectory();
    writePicture (chosen, filled (300, 200, juce::Colours::blue));
    browser->setFileName (chosen.getFullPathName());
    juce::TextButton* open = nullptr;
    for (auto* b : findChildren<juce::TextButton> (*dialog))
        if (b->getButtonText() == "Open")
            open = b;
    ASSERT_NE (open, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return open->isEnabled(); }, 20000));
    open->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] {
        return view->frameSlots[3].picture.isValid() && near (view->frameSlots[3].picture.getPixelAt (10, 10), juce::Colours::blue);
    }, 20000));
    EXPECT_EQ (openChooserDialog(), nullptr);
    EXPECT_EQ (view->frameSlots[3].picture.getWidth(), 200);
    EXPECT_TRUE (near (juce::ImageFileFormat::loadFrom (fileOf (3)).getPixelAt (10, 10), juce::Colours::blue));
    EXPECT_EQ (frames().getChildFile ("last-folder.txt").loadFileAsString(), chosen.getParentDirectory().getFullPathName());

    // Beside the picture but inside the close-up: no chooser and every picture stays.
    view->frameChooser.reset();
    const auto bounds = view->objectBounds ("frame3").transformedBy (view->fitTransform);
    juce::Point<float> beside;
    bool found = false;
    for (float t = 0.0f; t <= 1.0f && ! found; t += 0.01f)
    {
        beside = { bounds.getX() + 4.0f, bounds.getY() + t * bounds.getHeight() };
        found = ! view->hitsObjectQuad ("frame3", beside) && view->isNearObject ("frame3", beside);
    }
    ASSERT_TRUE (found) << "the close-up's frame lies around its picture";
    click (*view, beside, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (view->frameChooser, nullptr);
    EXPECT_TRUE (fileOf (3).existsAsFile());
    EXPECT_TRUE (view->frameSlots[3].picture.isValid());
}
