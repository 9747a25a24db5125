/*
 * Keeps a desktop window at the editor's aspect ratio, inside the work area of its display, and
 * remembers its place between runs. The constructor restores the saved bounds or centres a default
 * size, then fits the result to the display. Moves and resizes only record pending bounds;
 * tickBounds refits the window and writes the file once the bounds have rested for 750 ms. Saved
 * and fitted rectangles describe the content without the native frame, so the frame is added for
 * comparisons with the screen and taken off again.
 */
#include "standalone/FittedDocumentWindow.h"

#include "core/SafeXml.h"
#include "editor/EditorSizing.h"
#include "room/UiClock.h"

#include <cmath>

namespace ZB::StandaloneWindow
{
namespace
{
constexpr double editorAspect = 1520.0 / 840.0;
// 70 % of 1520 x 840, so the default has exactly the editor's aspect.
constexpr int defaultWidth = 1064, defaultHeight = 588;
constexpr juce::uint32 saveDelayMs = 750;
constexpr int edgeMargin = 8; // pixels the outer frame keeps inside the work area

// Clamps an edge so the span stays inside [low, low + room]: the lower bound wins when it does not fit.
int clampEdge (int edge, int low, int room, int span)
{
    if (edge < low)
        return low;
    // With low 8, room 1904 and span 1064, an edge at 1900 moves back to 848.
    return juce::jmin (edge, low + room - span);
}

// The editor's aspect-keeping shrink, in points.
juce::Point<int> fitSizeWithin (juce::Point<int> content, juce::Point<int> available)
{
    const auto fitted = vant::fitSizeWithin (content.x, content.y, available.x, available.y);
    return { fitted.width, fitted.height };
}
} // namespace

// Guards both saving and loading. The size test comes first, so the division below cannot meet a
// zero height.
bool isUsableWindowBounds (int x, int y, int width, int height)
{
    if (width < 32 || height < 18 || width > 3040 || height > 1680)
        return false;
    // 1064 x 588 matches exactly, while 800 x 600 gives 1.33 against about 1.81 and is refused.
    if (std::abs ((double) width / (double) height - editorAspect) >= 0.02)
        return false;
    // Widening to 64 bits first keeps abs from overflowing on the smallest int.
    return std::abs ((juce::int64) x) <= 1000000 && std::abs ((juce::int64) y) <= 1000000;
}

// Returns false both for bounds that loadWindowBounds would refuse and for a failed write. Callers
// then leave their dirty flag set.
bool saveWindowBounds (const juce::File& file, juce::Rectangle<int> r)
{
    if (! isUsableWindowBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()))
        return false;
    juce::XmlElement xml ("StandaloneWindow");
    xml.setAttribute ("x", r.getX());
    xml.setAttribute ("y", r.getY());
    xml.setAttribute ("width", r.getWidth());
    xml.setAttribute ("height", r.getHeight());
    return file.replaceWithText (xml.toString(), false, false, "\r\n");
}

std::optional<juce::Rectangle<int>> loadWindowBounds (const juce::File& file)
{
    const auto xml = vant::parseSafeXmlFile (file);
    if (xml == nullptr || ! xml->hasTagName ("StandaloneWindow"))
        return std::nullopt;
    // A missing attribute reads as 0, so a file without a width or height fails the check below
    // and counts as no saved bounds.
    const juce::Rectangle<int> r (xml->getIntAttribute ("x"), xml->getIntAttribute ("y"),
                                  xml->getIntAttribute ("width"), xml->getIntAttribute ("height"));
    if (! isUsableWindowBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight()))
        return std::nullopt;
    return r;
}

// The content may take 80 % of the work area less the frame, and at most 3040 x 1680. A 1920 x
// 1040 area without a frame allows 1536 x 832; height is the tighter limit, so the result is about
// 1505 x 832. The floor of 1 keeps a tiny area from giving a zero or negative size.
juce::Point<int> maximumContentSize (juce::Rectangle<int> user, juce::BorderSize<int> frame)
{
    const int availableW = juce::jmax (1, (int) (0.8 * user.getWidth()) - frame.getLeftAndRight());
    const int availableH = juce::jmax (1, (int) (0.8 * user.getHeight()) - frame.getTopAndBottom());
    return fitSizeWithin ({ 3040, 1680 }, { availableW, availableH });
}

// Takes and returns content bounds. The size shrinks first, to the 80 % limit and then to the area
// inside the margins, because the position can only be clamped once the final outer size is known.
juce::Rectangle<int> fitWindowBounds (juce::Rectangle<int> b, juce::Rectangle<int> user, juce::BorderSize<int> frame)
{
    auto size = fitSizeWithin ({ b.getWidth(), b.getHeight() }, maximumContentSize (user, frame));
    const int roomW = juce::jmax (0, user.getWidth() - 2 * edgeMargin);
    const int roomH = juce::jmax (0, user.getHeight() - 2 * edgeMargin);
    size = fitSizeWithin (size, { roomW - frame.getLeftAndRight(), roomH - frame.getTopAndBottom() });

    const int outerW = size.x + frame.getLeftAndRight();
    const int outerH = size.y + frame.getTopAndBottom();
    const int left = clampEdge (b.getX() - frame.getLeft(), user.getX() + edgeMargin, roomW, outerW);
    const int top = clampEdge (b.getY() - frame.getTop(), user.getY() + edgeMargin, roomH, outerH);
    // Puts the frame offsets back, turning the clamped outer corner into the content's corner.
    return { left + frame.getLeft(), top + frame.getTop(), size.x, size.y };
}

ContentConstrainer::ContentConstrainer (FittedDocumentWindow& owner) : window (&owner)
{
    setFixedAspectRatio (editorAspect);
    // The order is top, left, bottom, right. The top amount exceeds any allowed height, so the
    // window cannot go above the top of the screen, where its title bar would be out of reach. On
    // the other sides a strip of 16 or 24 pixels must stay visible.
    setMinimumOnscreenAmounts (0x10000, 16, 24, 16);
}

void ContentConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                      bool stretchingBottom, bool stretchingRight)
{
    // The aspect and size limits belong to the content, so the frame comes off before the base rules
    // run and goes back on afterwards.
    const auto frame = window->frameBorder();
    auto inner = frame.subtractedFrom (bounds);
    juce::ComponentBoundsConstrainer::checkBounds (inner, frame.subtractedFrom (previous), frame.subtractedFrom (limits),
                                                   stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
    bounds = frame.addedTo (inner);
}

FittedDocumentWindow::FittedDocumentWindow (const juce::String& title, const juce::File& file)
    : juce::DocumentWindow (title, juce::Colour (0xff0b0a0c), juce::DocumentWindow::allButtons, true),
      stateFile (file),
      constrainer (*this)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setConstrainer (&constrainer);

    const auto saved = loadWindowBounds (stateFile);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Without saved bounds the window opens on the display under the mouse pointer.
    const auto* display = saved ? displays.getDisplayForRect (*saved)
                                : displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    const auto user = display != nullptr ? display->userArea : juce::Rectangle<int>();

    if (saved)
        setBounds (*saved);
    else if (user.isEmpty())
        setBounds (0, 0, defaultWidth, defaultHeight);
    else
        setBounds (user.getX() + user.getWidth() / 2 - defaultWidth / 2,
                   user.getY() + user.getHeight() / 2 - defaultHeight / 2, defaultWidth, defaultHeight);

    // Done while initialised is still unset, so the moves and resizes made during construction are
    // not recorded one by one.
    applyDisplayLimits (user, frameBorder());

    // Every start writes the file once, at the first tick 750 ms after the last change.
    initialised = true;
    markBoundsChanged();
    startTimer (500);
}

// Writes a pending change at once, without waiting for the 750 ms to pass.
FittedDocumentWindow::~FittedDocumentWindow()
{
    stopTimer();
    if (boundsDirty && saveWindowBounds (stateFile, pendingBounds))
        boundsDirty = false;
    // The constrainer is a member and is destroyed before the base window, which must not keep a
    // pointer to it.
    setConstrainer (nullptr);
}

// Gives an empty border while there is no native window or its frame size is not known yet. A
// later refit picks up the real frame.
juce::BorderSize<int> FittedDocumentWindow::frameBorder() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

bool FittedDocumentWindow::isMinimisedOrFullScreen() const
{
    if (auto* peer = getPeer())
        if (peer->isMinimised())
            return true;
    return isFullScreen();
}

void FittedDocumentWindow::applyDisplayLimits (juce::Rectangle<int> user, juce::BorderSize<int> frame)
{
    // With no usable work area, the limits and the bounds stay as they are.
    if (user.getWidth() <= 0 || user.getHeight() <= 0)
        return;
    const auto maximum = maximumContentSize (user, frame);
    // The minimum is normally 570 x 315 but never exceeds the maximum, so the limits stay
    // consistent on a small display.
    constrainer.setSizeLimits (juce::jmin (maximum.x, 570), juce::jmin (maximum.y, 315), maximum.x, maximum.y);

    const auto fitted = fitWindowBounds (getBounds(), user, frame);
    if (fitted != getBounds())
        setBounds (fitted);
}

void FittedDocumentWindow::refitToDisplay()
{
    // Fitting a full-screen window to 80 % of the display would undo the full-screen state.
    if (isMinimisedOrFullScreen())
        return;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        applyDisplayLimits (display->userArea, frameBorder());
}

// Skips minimised and full-screen states, so pendingBounds keeps the last normal position and that
// is what gets saved. Each change restarts the delay, so a long drag leads to one write after it
// ends.
void FittedDocumentWindow::markBoundsChanged()
{
    if (! initialised || isMinimisedOrFullScreen())
        return;
    pendingBounds = getBounds();
    boundsDirty = true;
    changeTime = ZB::UiClock::nowMs();
}

void FittedDocumentWindow::resized()
{
    juce::DocumentWindow::resized();
    markBoundsChanged();
}

void FittedDocumentWindow::moved()
{
    juce::DocumentWindow::moved();
    markBoundsChanged();
}

void FittedDocumentWindow::tickBounds()
{
    // A window dragged off its display is pulled back once the user lets go.
    if (! juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
        refitToDisplay();
    // A refused or failed save leaves boundsDirty set, and the next tick tries again.
    if (boundsDirty && ZB::UiClock::nowMs() - changeTime >= saveDelayMs
        && saveWindowBounds (stateFile, pendingBounds))
        boundsDirty = false;
}
} // namespace ZB::StandaloneWindow
