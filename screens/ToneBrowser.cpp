// The tone list on the paper: the folder scan with its fingerprint, the natural order, and the save,
// load, save-over and delete flows with their short messages.
#include "core/ToneState.h"
#include "room/VantView.h"

#include <algorithm>

namespace
{
// Saving, listing and the check for taken names must look in the same folder, so they get it here.
juce::File toneFolder()
{
    return vant::userDataFolder();
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
} // namespace

bool naturalToneOrder (const juce::String& a, const juce::String& b)
{
    // Compares the file names alone, without their folders, and digits by value: "Tone 2.xml"
    // comes before "Tone 10.xml". Two names that differ in letter case are equal, and the result
    // is false both ways, as a sort needs.
    return juce::File::createFileWithoutCheckingPath (a).getFileName().compareNatural (
               juce::File::createFileWithoutCheckingPath (b).getFileName(), false)
         < 0;
}

juce::String toneDisplayName (const juce::String& path)
{
    // Drops the last extension and nothing more: "Lead.v2.xml" shows as "Lead.v2".
    return juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
}

bool isReservedToneName (const juce::String& name)
{
    // Device names stay reserved with any extension on Windows ("Com3.old"); "COM10" is an ordinary name.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                             "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",
                                             "LPT7", "LPT8", "LPT9" };
    // Device names are matched by the part before the first dot, the window-file names by the
    // whole name. "last" is refused, while "last.one" is not.
    return devices.contains (stem) || name.equalsIgnoreCase ("last") || name.equalsIgnoreCase ("standalone-window")
        || name.equalsIgnoreCase ("plugin-window");
}

// Brings the list up to date with the folder at little cost. Names, sizes and times make a
// fingerprint, and while that is unchanged nothing but the scan time moves. A changed folder is
// listed again, yet page and hover are touched only if the paths differ, so saving over a tone
// keeps the reader's place.
void VantView::rescanTones()
{
    auto& p = paper;
    const auto folder = toneFolder();
    juce::StringArray lines;
    // A missing folder counts as an empty one. The "|" is taken out of names because it separates
    // the fields.
    if (folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            lines.add (f.getFileName().removeCharacters ("|") + "|" + juce::String (f.getSize()) + "|"
                       + juce::String (f.getLastModificationTime().toMilliseconds()));
    // The order in which a folder lists its files is not fixed. Sorting stops a mere reordering
    // from looking like a change.
    lines.sort (false);
    // The closing line break makes an empty folder's fingerprint differ from the empty string the
    // state starts with, so the first scan does its work.
    const auto fingerprint = lines.joinIntoString ("\n") + "\n";
    const auto now = ZB::UiClock::nowMs();
    if (fingerprint == p.toneFingerprint)
    {
        p.lastToneScanMs = now;
        return;
    }
    p.toneFingerprint = fingerprint;

    juce::StringArray listed;
    for (const auto& f : vant::ToneState::listPresets (folder))
        listed.add (f.getFullPathName());
    std::stable_sort (listed.begin(), listed.end(), naturalToneOrder);
    if (listed != p.toneFiles)
    {
        p.toneFiles = listed;
        // A selected tone that has gone gives way to the first in the list, or to none when the
        // list is empty.
        if (! p.toneFiles.contains (p.selectedTone))
            p.selectedTone = p.toneFiles.isEmpty() ? juce::String() : p.toneFiles[0];
        // The last page is (size - 1) / 6: 13 tones give pages 0 to 2. An empty list gives page 0,
        // as the division cannot fall below it.
        p.tonePage = juce::jlimit (0, juce::jmax (0, (p.toneFiles.size() - 1) / 6), p.tonePage);
        // The rows may have moved under the mouse, so the old hotspot no longer holds.
        p.paperHover = -1;
        p.paperHovering = false;
        repaint();
    }
    p.lastToneScanMs = now;
}

// Replaces the message on show and starts its 1.8 seconds afresh.
void VantView::showPaperMessage (const juce::String& text)
{
    paper.paperMessage = text;
    paper.paperMessageUntilMs = ZB::UiClock::nowMs() + 1800;
}

// Creates a new tone and never saves over one: a name that is already taken is refused, and
// updating goes through startToneAction. Each refusal leaves the typed name in the field to be
// corrected.
void VantView::saveToneFromPaper()
{
    auto& p = paper;
    const auto name = nameField.text.trim();
    if (name.isEmpty())
    {
        showPaperMessage ("Write a name first.");
        p.nameFieldFocused = true;
        return;
    }
    // createLegalFileName drops the characters a file name may not have, so a changed result means
    // the name could not be used as typed.
    if (juce::File::createLegalFileName (name) != name || name.endsWithChar ('.') || name.endsWithChar (' '))
    {
        showPaperMessage ("Please use a different file name.");
        return;
    }
    if (isReservedToneName (name))
    {
        showPaperMessage ("That name is reserved. Choose another.");
        return;
    }
    // Scanned again here so that a tone added by another program since the last scan counts as
    // taken.
    rescanTones();
    bool exists = false;
    for (const auto& path : p.toneFiles)
        exists = exists || toneDisplayName (path).equalsIgnoreCase (name);
    // An unlisted file of that name (another letter case, not a tone) would be overwritten: refuse it too.
    const auto wanted = name + ".xml";
    if (const auto folder = toneFolder(); folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            exists = exists || f.getFileName().equalsIgnoreCase (wanted);
    if (exists)
    {
        showPaperMessage ("That name already exists. Choose another.");
        p.nameFieldFocused = true;
        return;
    }
    if (! onSaveTone)
        return;
    onSaveTone (name);
    rescanTones();
    // Success is judged by the list: the name was absent before the save, so finding it now means
    // the file was written and is a tone. It is then selected, marked as playing and its page
    // opened; index 7 is on page 1.
    for (int i = 0; i < p.toneFiles.size(); ++i)
        if (toneDisplayName (p.toneFiles[i]).equalsIgnoreCase (name))
        {
            p.selectedTone = p.playingTone = p.toneFiles[i];
            p.tonePage = i / 6;
            p.nameFieldFocused = false;
            nameField.clear();
            showPaperMessage ("Saved " + quoted (name) + ".");
            return;
        }
    showPaperMessage ("Could not save. Check the disk has free space.");
}

// Selects the row even if its file can no longer be loaded. An index past the end gives an empty
// path, which clears the selection and loads nothing.
void VantView::clickToneRow (int index)
{
    auto& p = paper;
    const auto path = p.toneFiles[index];
    p.selectedTone = path;
    p.nameFieldFocused = false;
    if (onLoadTone && path.isNotEmpty() && juce::File (path).existsAsFile())
    {
        onLoadTone (juce::File (path));
        p.playingTone = path;
        showPaperMessage ("Loaded " + quoted (toneDisplayName (path)) + ".");
    }
}

// Starts an action that waits for confirmation: 2 to save over, 3 to delete. No file is touched
// until runPendingToneAction.
void VantView::startToneAction (int action, int index)
{
    auto& p = paper;
    p.selectedTone = p.toneFiles[index];
    p.pendingToneAction = action;
    p.pendingToneIndex = index;
    p.pendingToneName = toneDisplayName (p.selectedTone);
    p.pendingToneFile = p.selectedTone; // the confirmation acts on this file, whatever a rescan moves
    p.nameFieldFocused = false;
}

void VantView::cancelToneAction()
{
    paper.pendingToneAction = 0;
    paper.pendingToneIndex = -1;
    paper.pendingToneName.clear();
    paper.pendingToneFile.clear();
}

void VantView::runPendingToneAction (const juce::String& file)
{
    auto& p = paper;
    const auto path = file; // may name the pending state cleared below
    const int action = p.pendingToneAction;
    const auto name = p.pendingToneName;
    // Cleared before anything can fail, so each way out leaves no action waiting. The action and
    // name were copied above for that reason.
    cancelToneAction();
    if (path.isEmpty() || ! juce::File (path).existsAsFile())
    {
        rescanTones();
        showPaperMessage ("That sound is no longer available.");
        return;
    }
    // The save goes by the name noted when the action began, while the path is used to mark the
    // tone as playing.
    if (action == 2 && onSaveTone)
    {
        if (! onSaveTone (name))
            showPaperMessage ("Could not save. Check the disk has free space.");
        else
        {
            p.playingTone = path;
            showPaperMessage ("Updated " + quoted (name) + ".");
        }
    }
    else if (action == 3 && onDeleteFile)
    {
        if (onDeleteFile (juce::File (path)))
        {
            // The deleted tone no longer counts as the one playing. The selection is put right by
            // the rescan below, which finds the path gone.
            if (p.playingTone.equalsIgnoreCase (path))
                p.playingTone.clear();
            showPaperMessage ("Deleted " + quoted (name) + ".");
        }
        else
            showPaperMessage ("Could not delete " + quoted (name) + ".");
    }
    rescanTones();
}
