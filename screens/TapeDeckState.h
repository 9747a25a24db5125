#pragma once

#include "core/SongList.h"
#include "core/TapeSong.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

// One hit and paint rectangle of the tape deck's screen (screen pixels of the 1840 x 520 panel):
// ids 1 to 5 the setting boxes SPEED, LOOP, RAMP, UP TO, LEVEL; 10 to 15 the recent list's rows.
struct TapeDeckBox
{
    float x = 0, y = 0, w = 0, h = 0;
    int id = 0;

    bool contains (juce::Point<float> p) const noexcept { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// The tape deck's screen state, held by the room view and used only on the message thread. Times are
// JUCE millisecond-counter values compared as unsigned differences. The deck's drag mode is the room
// view's own tapeDragMode (0 none, 1 new A-B section, 2 moving A, 3 moving B, 4 recent scroll bar).
struct TapeDeckState
{
    bool recordingAllowed = true;          // takes can be recorded here (the standalone program)

    juce::Image screenImage;               // the rendered screen, ARGB 1840 x 520
    juce::String screenKey;                // the state key screenImage was rendered for
    // The screen in cells of 230 x 130 pixels (8 across, 4 down, row by row), each with a version
    // that moves on with every render that changes a pixel of the cell: the room's repaint policy
    // repaints a cell's box when its version moved (a playing song changes about five of them).
    static constexpr int cellColumns = 8, cellRows = 4, cellWidth = 230, cellHeight = 130;
    std::vector<juce::uint32> cellVersions = std::vector<juce::uint32> ((size_t) (cellColumns * cellRows), 0u);
    // The cells' view boxes for the few quads the screen is drawn into, by the quad's view corners
    // (worked out again only when the quad or the view's fit moves).
    struct CellBoxes
    {
        std::array<juce::Point<float>, 4> corners;
        std::vector<juce::Rectangle<int>> boxes;
    };
    std::vector<CellBoxes> cellBoxes;

    int entryBox = 0;                      // box whose number is being typed, 0 for none
    juce::String entryDigits;              // digits typed so far (at most 3)
    double dragAnchor = 0.0;               // song seconds where a new-section drag started
    float reelAngle = 0.0f;                // radians, only grows
    juce::String pressedButton;            // the deck button pressed last
    float pressFlash = 0.0f;               // its highlight, 0 .. 1
    std::array<juce::Image, 2> reelSprites; // cut from the plate once: the first hub, every further hub

    std::vector<ZB::Tape::SongEntry> recentCache;
    juce::uint32 recentReadTime = 0;       // 0 forces a new read
    std::uint32_t recentListWrites = 0;    // ZB::Tape::songListWrites at that read: a write since reads again
    int recentTopRow = 0;                  // as stored; read through recentScrollOffset
    bool recentSelectMode = false;
    std::set<juce::String> recentSelection; // file paths
    juce::String pendingRemoveFile;
    juce::String pendingFile;              // file being opened from a row or the take panel

    juce::String takeMessage;
    juce::String takeMessageSeen;
    juce::uint32 takeMessageTime = 0;
    int takeButtonIndex = -1;
    juce::uint32 takeButtonTime = 0;
    int lastListedTake = 0;
    juce::uint32 deletedCheckTime = 0;

    ZB::Tape::SongPtr takeSong;            // the take in the player for playback
    ZB::Tape::SongPtr displacedSong;       // the song that playback replaced
    ZB::Tape::SongEntry displacedSettings; // its loop points and settings
};

namespace TapeColours
{
inline constexpr juce::uint32 background = 0xff090603, amber = 0xffffaa3c, dim = 0xff96602a, dark = 0xff503216,
                              cream = 0xffffe6b4, warning = 0xffff5a28, recordRed = 0xffff4a32, dullRed = 0xff8a2a1c;
}

// "m:ss" with whole minutes unlimited; negative seconds read 0:00.
juce::String formatTapeTime (double seconds);
// The REC blink: on for 450 ms, off for 450 ms, by the millisecond counter.
inline bool takeBlinkPhaseOn (juce::uint32 ms) noexcept { return (ms / 450u) % 2u == 0u; }
// The deck's monospace face ("Consolas", resolved to the embedded face).
juce::Font tapeFont (float height, bool bold);
// The recent list row's second line, e.g. "0:12 - end   85% +2% to 100%" or "your take   1:35".
juce::String recentDetailText (const ZB::Tape::SongEntry& e);
void drawRecentPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool lit);
void drawTickBox (juce::Graphics& g, juce::Rectangle<float> r, bool ticked, juce::Colour colour, juce::Colour tickColour);
