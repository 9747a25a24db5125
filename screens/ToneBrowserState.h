#pragma once

#include <juce_graphics/juce_graphics.h>

// The tone paper's state, held by the room view (its name field is the view's nameField). Message
// thread only.
struct ToneBrowserState
{
    // The list and the flows.
    juce::StringArray toneFiles;       // full paths, natural order
    juce::String toneFingerprint;      // the folder at the last rebuild
    juce::uint32 lastToneScanMs = 0;
    int tonePage = 0;                  // six tones a page
    juce::String selectedTone, playingTone;
    bool nameFieldFocused = false;
    int pendingToneAction = 0;         // 0 none, 2 save over, 3 delete (waiting for confirmation)
    int pendingToneIndex = -1;
    juce::String pendingToneName;
    juce::String pendingToneFile;      // the file the pending action was started on
    juce::String paperMessage;
    juce::uint32 paperMessageUntilMs = 0;

    // Drawing, hover and the name field's editing.
    int paperHover = -1;               // hotspot id under the mouse
    bool paperHovering = false;
    bool caretVisible = true;
    int caretBlinkTicks = 0;
    bool selectingName = false;        // a drag extends the name field's selection
    float nameScroll = 0.0f;           // paper units
    juce::Image paperImage;            // 630 x 891 ARGB
    juce::String paperImageKey;
    juce::Image paperWarped;
    juce::Rectangle<int> paperWarpedBounds;
};

// True when a's file name comes before b's in natural, case-insensitive order.
bool naturalToneOrder (const juce::String& a, const juce::String& b);
// The file name without its extension.
juce::String toneDisplayName (const juce::String& path);
// True when a name may not be saved as a tone because it is a device or window-file name.
bool isReservedToneName (const juce::String& name);
