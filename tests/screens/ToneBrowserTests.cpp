// The tone paper: the list's order and pages, refused and reserved names, save, load, save over and
// delete through the tone document, and the confirmation that keeps the file it was asked about.
#include "ScreenTestSupport.h"

#include "core/ToneState.h"
#include "tests/common/TempHome.h"

namespace
{
using namespace vant::test;

// Every test works on real tone files: SetUp asks ToneState for its folder and wires the view's
// save, load and delete callbacks to that folder, so a click on the paper ends in a file
// operation. Members are built in declaration order, so home exists before room and outlives it.
struct Paper : ::testing::Test
{
    void SetUp() override
    {
        // The folder is asked for here, after home has been constructed. A failed assertion in
        // SetUp makes gtest skip the test body.
        folder = vant::ToneState::presetFolder();
        ASSERT_TRUE (folder.isDirectory());
        auto& view = *room.view;
        // The paper reaches files through these callbacks. Save and delete hand back a success
        // flag that decides the message shown, which is why a test can replace one of them to play
        // a failure.
        view.onSaveTone = [this] (const juce::String& name) {
            return vant::ToneState::savePreset (room.core.engine.params, room.core.metronome, folder.getChildFile (name + ".xml"));
        };
        view.onLoadTone = [this] (const juce::File& f) { vant::ToneState::loadPreset (room.core.engine.params, room.core.metronome, f); };
        view.onDeleteFile = [] (const juce::File& f) { return f.deleteFile(); };
        room.show ("paper");
    }

    // Writes the file behind the paper's back: the list does not show it until rescanTones() runs.
    // A failed assertion leaves this helper but not the calling test.
    void writeTone (const juce::String& name)
    {
        ASSERT_TRUE (vant::ToneState::savePreset (room.core.engine.params, room.core.metronome, folder.getChildFile (name + ".xml")));
    }
    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto& path : room.view->paper.toneFiles)
            names.add (toneDisplayName (path));
        return names;
    }
    // Returns the message the paper shows afterwards, which tells a save from each kind of
    // refusal.
    juce::String save (const juce::String& typed)
    {
        // Set directly: the field itself already drops characters like "/" that the save refuses.
        room.view->nameField.clear();
        room.view->nameField.text = typed;
        room.view->saveToneFromPaper();
        return room.view->paper.paperMessage;
    }
    // The centre of a hotspot, in paper units.
    juce::Point<float> spot (int id)
    {
        // Looks through the hotspots offered at this moment, so asking for one that the current
        // page or an open question hides is itself a failure.
        for (const auto& s : room.view->paperHotspots())
            if (s.id == id)
                return s.area.getCentre();
        // This failure is not fatal: the caller still goes on and clicks at the origin.
        ADD_FAILURE() << "no hotspot " << id;
        return {};
    }
    void clickSpot (int id) { room.view->clickPaper (spot (id), false); }

    TempHome home;
    juce::File folder;
    RoomWithCore room;
};

TEST_F (Paper, NaturalOrderAndPages)
{
    // Comparing character by character without regard to case would give 1, 10, 2. The expected
    // order needs the digits read as a number, 2 before 10.
    for (auto name : { "Song 2", "song 10", "Song 1" })
        writeTone (name);
    room.view->rescanTones();
    EXPECT_EQ (listed().joinIntoString (","), "Song 1,Song 2,song 10");
    EXPECT_TRUE (naturalToneOrder ("/z/b2.xml", "/a/b10.xml")); // by file name, not folder

    // Three songs and ten tones make 13. The first two pages hold twelve of them, which leaves
    // index 12, "Tone 9", alone on the last page.
    for (int i = 0; i < 10; ++i)
        writeTone ("Tone " + juce::String (i));
    room.view->rescanTones();
    ASSERT_EQ (room.view->paper.toneFiles.size(), 13);
    // Pages count from zero, so two steps forward go from 0 to 2. The hotspot is looked up again
    // for the second click.
    clickSpot (-16);
    clickSpot (-16);
    EXPECT_EQ (room.view->paper.tonePage, 2);
    EXPECT_TRUE (room.view->paperHotspots().size() > 0);
    // Deleting the only tone of page 2 moves back to page 1.
    ASSERT_TRUE (juce::File (room.view->paper.toneFiles[12]).deleteFile());
    // Twelve tones no longer reach page 2, so the rescan has to pull the page number back or the
    // paper would show an empty page.
    room.view->rescanTones();
    EXPECT_EQ (room.view->paper.tonePage, 1);
}

TEST_F (Paper, RefusedReservedAndDuplicateNames)
{
    struct Case
    {
        const char* name;
        const char* message;
    };
    // The rows run in order and share one folder: "Clean" and "clean" are refused because the
    // padded "  Clean " row was saved before them. "Com3.old" shows that an extension does not
    // free a reserved name, while "COM10" and "console" merely begin like one and are accepted.
    const Case cases[] = {
        { "con", "That name is reserved. Choose another." },
        { "Com3.old", "That name is reserved. Choose another." },
        { "LAST", "That name is reserved. Choose another." },
        { "a/b", "Please use a different file name." },
        { "a:b", "Please use a different file name." },
        { "x?", "Please use a different file name." },
        { "end.", "Please use a different file name." },
        { "   ", "Write a name first." },
        { "COM10", "Saved \"COM10\"." },
        { "console", "Saved \"console\"." },
        { "  Clean ", "Saved \"Clean\"." },
        { "Clean", "That name already exists. Choose another." },
        { "clean", "That name already exists. Choose another." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (save (c.name), c.message) << c.name;
    // Checks the disk as well as the message: the trimmed name became the file name, and a refused
    // name left nothing behind.
    EXPECT_TRUE (folder.getChildFile ("Clean.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("con.xml").exists());

    // A file of that name that is not listed (another case, not a tone) is not overwritten.
    folder.getChildFile ("NOTES.XML").replaceWithText ("not a tone");
    // Where the file system tells case apart, "notes.xml" does not exist here, so the refusal
    // depends on a comparison that ignores case.
    EXPECT_EQ (save ("notes"), "That name already exists. Choose another.");
    EXPECT_EQ (folder.getChildFile ("NOTES.XML").loadFileAsString(), "not a tone");
}

TEST_F (Paper, SaveLoadSaveOverAndDelete)
{
    auto& view = *room.view;
    auto& params = room.core.engine.params;
    params.dist = 0.3f;
    EXPECT_EQ (save ("Crunch"), "Saved \"Crunch\".");
    const auto crunch = folder.getChildFile ("Crunch.xml").getFullPathName();
    // A fresh save becomes the playing tone, kept as a full path, and the field is emptied and
    // loses focus.
    EXPECT_EQ (view.paper.playingTone, crunch);
    EXPECT_FALSE (view.paper.nameFieldFocused);
    EXPECT_TRUE (view.nameField.text.isEmpty());

    // Moved away from the saved 0.3 so that the load has something to bring back. The same trick
    // with 0.1 further down proves that the update stored 0.6.
    params.dist = 0.9f;
    clickSpot (0);
    EXPECT_NEAR (params.dist.load(), 0.3f, 1.0e-4f);
    EXPECT_EQ (view.paper.paperMessage, "Loaded \"Crunch\".");

    params.dist = 0.6f;
    // Asks to save over the tone in the first row. Action 2 is that question and 0 means none is
    // open; nothing is written until -17 confirms.
    clickSpot (-1000);
    EXPECT_EQ (view.paper.pendingToneAction, 2);
    // Only confirm and cancel answer while a question is open.
    ASSERT_EQ (view.paperHotspots().size(), 2u);
    clickSpot (-17);
    EXPECT_EQ (view.paper.paperMessage, "Updated \"Crunch\".");
    params.dist = 0.1f;
    clickSpot (0);
    EXPECT_NEAR (params.dist.load(), 0.6f, 1.0e-4f);

    clickSpot (-2000);
    // Escape drops the question without deleting. The next click on -2000 can find its hotspot
    // only because the question is closed and the tone is still listed.
    view.keyPressed (keyCode (juce::KeyPress::escapeKey));
    EXPECT_EQ (view.paper.pendingToneAction, 0);
    clickSpot (-2000);
    clickSpot (-17);
    EXPECT_EQ (view.paper.paperMessage, "Deleted \"Crunch\".");
    EXPECT_FALSE (juce::File (crunch).exists());
    EXPECT_TRUE (view.paper.toneFiles.isEmpty());
    EXPECT_TRUE (view.paper.playingTone.isEmpty());
}

TEST_F (Paper, AFailedDeleteSaysSoAndKeepsTheTone)
{
    auto& view = *room.view;
    writeTone ("Keep");
    view.rescanTones();
    // Replaces the fixture's callback with one that reports failure and leaves the file alone.
    view.onDeleteFile = [] (const juce::File&) { return false; };
    clickSpot (-2000);
    clickSpot (-17);
    EXPECT_EQ (view.paper.paperMessage, "Could not delete \"Keep\".");
    EXPECT_EQ (listed().joinIntoString (","), "Keep");
}

TEST_F (Paper, TheConfirmationActsOnTheFileItWasAskedAbout)
{
    auto& view = *room.view;
    writeTone ("B");
    view.rescanTones();
    clickSpot (-2000); // "Delete "B"?"
    // Another tone appears before B and the list moves under the open question.
    writeTone ("A");
    view.rescanTones();
    ASSERT_EQ (listed().joinIntoString (","), "A,B");
    // B has moved from row 0 to row 1 since the question was asked. Confirming by row would delete
    // A, so the question has to remember the file itself.
    clickSpot (-17);
    EXPECT_EQ (view.paper.paperMessage, "Deleted \"B\".");
    EXPECT_TRUE (folder.getChildFile ("A.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("B.xml").exists());

    // B deleted elsewhere while its question is open: the rescan moves the selection to A, and
    // confirming must not delete A.
    writeTone ("B");
    view.rescanTones();
    // Delete hotspots count down from -2000 by row, so -2001 is B, the second row.
    clickSpot (-2001);
    ASSERT_EQ (view.paper.pendingToneName, "B");
    folder.getChildFile ("B.xml").deleteFile();
    view.rescanTones();
    EXPECT_EQ (toneDisplayName (view.paper.selectedTone), "A");
    clickSpot (-17);
    EXPECT_EQ (view.paper.paperMessage, "That sound is no longer available.");
    EXPECT_TRUE (folder.getChildFile ("A.xml").existsAsFile());
    EXPECT_EQ (listed().joinIntoString (","), "A");
}

TEST_F (Paper, CacheKeyPartsAreSeparated)
{
    auto& view = *room.view;
    // Joined without a separator, "ab" with "c" and "a" with "bc" both give "abc", and two
    // different states of the paper would share one cache key.
    view.paper.selectedTone = "ab";
    view.paper.playingTone = "c";
    const auto first = view.paperCacheKey();
    view.paper.selectedTone = "a";
    view.paper.playingTone = "bc";
    EXPECT_NE (view.paperCacheKey(), first);
}
} // namespace
