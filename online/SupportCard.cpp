/*
 * Draws the support form, checks what was typed and sends it as a ticket from a worker thread. The
 * two members ticket and sending drive the display: below 1 the form shows, from 1 on the
 * confirmation does, and sending blocks a second submit until handleReply clears it. resized and
 * paint both start from geometry(), so fields, buttons and painted text stay aligned. Since button
 * text and visibility are set in resized, it is called by hand whenever either member changes.
 */
#include "online/SupportCard.h"

#include "core/SafeJson.h"
#include "engine/Version.h"

#include <juce_events/juce_events.h>

#include <limits>

namespace
{
// alpha runs from 0 to 1 and is rounded to a byte: 0.14 gives 35.7, so 36.
juce::Colour white (float alpha) { return juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)); }
constexpr const char* unreachable = "Could not reach the server. Try again in a minute.";

void styleField (juce::TextEditor& field, const juce::String& placeholder)
{
    field.setFont (juce::Font (15.0f));
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF1C1C24));
    field.setColour (juce::TextEditor::outlineColourId, white (0.14f));
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFFFB452));
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFFFB452));
    field.setIndents (10, 6);
    field.setTextToShowWhenEmpty (placeholder, white (0.35f));
}
} // namespace

void WrappingHintField::setHint (const juce::String& text, juce::Colour colour)
{
    // Kept as well as passed on, because paintOverChildren needs the colour for its own layout.
    hintColour = colour;
    setTextToShowWhenEmpty (text, colour);
}

// Replaces the base class's version without calling it, since that would draw the one-line hint on
// top. The base version also draws the outline, so this one has to do so itself.
void WrappingHintField::paintOverChildren (juce::Graphics& g)
{
    const auto hint = getTextToShowWhenEmpty();
    if (hint.isNotEmpty() && ! hasKeyboardFocus (false) && getTotalNumChars() == 0)
    {
        // The left indent is used on the right too, which keeps the wrapped hint evenly inset.
        const auto area = getLocalBounds().withTrimmedLeft (getLeftIndent()).withTrimmedTop (getTopIndent()).withTrimmedRight (getLeftIndent());
        juce::AttributedString text;
        text.append (hint, getFont(), hintColour);
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        layout.createLayout (text, (float) area.getWidth());
        layout.draw (g, area.toFloat());
    }
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}

SupportCard::SupportCard()
{
    styleField (emailField, "you@example.com - where the answer goes");
    styleField (subjectField, "A few words");
    styleField (messageField, {});
    // Has to follow styleField, whose empty placeholder would otherwise wipe out the hint.
    messageField.setHint ("What you did, what happened, what you expected - or just the question.", white (0.35f));
    messageField.setMultiLine (true, true);
    messageField.setReturnKeyStartsNewLine (true);

    dismissButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF23232C));
    dismissButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    sendButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFB452));
    sendButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF1A1208));
    // One button serves both views: it submits the form, and closes the card once a ticket number
    // is there.
    sendButton.onClick = [this] {
        if (ticket >= 1)
        {
            if (onClose)
                onClose();
        }
        else
            submit();
    };
    dismissButton.onClick = [this] { if (onClose) onClose(); };

    for (auto* c : std::initializer_list<juce::Component*> { &emailField, &subjectField, &messageField, &sendButton, &dismissButton })
        addAndMakeVisible (c);
}

SupportCard::~SupportCard()
{
    // Cancelling first aborts a blocked connection or read, so the join does not have to sit out
    // the time budgets. The join is what makes the worker's use of this and token valid.
    token.cancel();
    if (worker.joinable())
        worker.join();
}

juce::String SupportCard::buildText()
{
    // A plug-in runs inside a host and has no JUCE application object, so a null instance means
    // "vst3".
    const bool standalone = juce::JUCEApplicationBase::getInstance() != nullptr;
    return juce::String (vant::versionText()) + (standalone ? " standalone" : " vst3");
}

juce::String SupportCard::buildLine() const
{
    return "Goes with it: build " + buildText() + " on " + juce::SystemStats::getOperatingSystemName();
}

void SupportCard::submit()
{
    if (sending)
        return;
    const auto email = emailField.getText().trim();
    const auto subject = subjectField.getText().trim();
    const auto message = messageField.getText().trim();
    if (! email.containsChar ('@') || email.length() < 5)
        statusText = "Your email first - it is where the answer goes.";
    else if (subject.isEmpty())
        statusText = "Give it a subject - a few words.";
    else if (message.length() < 10)
        statusText = "Say a little more about it.";
    else
        statusText = {};
    if (statusText.isNotEmpty())
    {
        repaint();
        return;
    }

    sending = true;
    resized();
    repaint();

    auto* body = new juce::DynamicObject();
    body->setProperty ("email", email);
    body->setProperty ("subject", subject);
    body->setProperty ("message", message);
    body->setProperty ("build", buildText());
    body->setProperty ("os", juce::SystemStats::getOperatingSystemName());
    // The var takes shared ownership of the reference-counted object, so nothing has to delete
    // body.
    const juce::var request (body);

    if (worker.joinable())
        worker.join(); // the previous ticket's thread has already handed its reply over
    // Reset only after the join, when no earlier call can still be reading the token.
    token.cancelled.store (false);
    juce::WeakReference<SupportCard> weak (this);
    // Copied here so that the worker does not read the limits member while the message thread may
    // change it.
    const auto callLimits = limits;
    worker = std::thread ([this, request, weak, callLimits] {
        auto response = ServerApi::post ("support", request, &token, callLimits);
        // The reply is copied into the callback, which runs on the message thread. If the card has
        // been destroyed by then, weak gives null and the reply is dropped.
        juce::MessageManager::callAsync ([weak, response] {
            if (auto* card = weak.get())
                card->handleReply (response);
        });
    });
}

void SupportCard::handleReply (const ServerApi::Response& response)
{
    sending = false;
    // On success statusText is still empty from submit, so no old error shows beside the ticket
    // number.
    if (response.ok)
        ticket = vant::jsonInt (response.json["ticket"], 1, 1, std::numeric_limits<int>::max());
    else
        statusText = response.message.isNotEmpty() ? response.message : juce::String (unreachable);
    resized();
    repaint();
    if (onReplyHandled)
        onReplyHandled();
}

// In an 800 by 600 card the panel is 560 by 440 at (120, 80). The content then starts at x0 = 142
// and is iw = 516 wide and u = 404 high, and the first field row is at r = 160. The margin around
// the panel is 20 on each side until it reaches its full size.
SupportCard::Geometry SupportCard::geometry() const
{
    Geometry g {};
    const float W = (float) getWidth(), H = (float) getHeight();
    g.pw = juce::jmin (W - 40.0f, 560.0f);
    g.ph = juce::jmin (H - 40.0f, 440.0f);
    g.x = W / 2.0f - g.pw / 2.0f;
    g.y = H / 2.0f - g.ph / 2.0f;
    g.x0 = g.x + 22.0f;
    g.iw = juce::jmax (g.pw - 44.0f, 0.0f);
    g.u = juce::jmax (g.ph - 36.0f, 0.0f);
    g.head = juce::jmin (g.u, 62.0f);
    g.r = g.y + 18.0f + g.head;
    return g;
}

void SupportCard::resized()
{
    const auto g = geometry();
    const bool form = ticket < 1;
    for (auto* f : std::initializer_list<juce::TextEditor*> { &emailField, &subjectField, &messageField })
        f->setVisible (form);
    const float fieldW = juce::jmax (g.iw - 120.0f, 0.0f);
    emailField.setBounds (juce::Rectangle<float> (g.x0 + 120.0f, g.r, fieldW, 30.0f).toNearestInt());
    subjectField.setBounds (juce::Rectangle<float> (g.x0 + 120.0f, g.r + 40.0f, fieldW, 30.0f).toNearestInt());
    // Equals r + 80 while head has its full 62, that is, two rows of 40 below the email field: 240
    // in the 800 by 600 card. The 98 taken off the panel's bottom leaves room for the buttons and
    // the build line.
    const float messageTop = g.y + g.head + 98.0f;
    messageField.setBounds (juce::Rectangle<float> (g.x0 + 120.0f, messageTop, fieldW,
                                                    juce::jmax (0.0f, g.y + g.ph - 98.0f - messageTop)).toNearestInt());

    const float b = juce::jmin (g.iw, 110.0f);
    const float L = juce::jmin (g.u, 58.0f);
    const float top = g.y + 18.0f + g.u - L;
    const float h = juce::jmax (L - 22.0f, 0.0f);
    const float right = g.x0 + g.iw;
    sendButton.setBounds (juce::Rectangle<float> (right - b, top, b, h).toNearestInt());
    sendButton.setButtonText (ticket >= 1 ? "Done" : (sending ? "Sending..." : "Send"));

    dismissButton.setVisible (form);
    // Widths are handed out from the right: Send first, then the gap, then the dismiss button with
    // what is left. With iw = 180 they get 110, 10 and 60, so they never overlap or go negative.
    float left = g.iw - b;
    const float gap = juce::jmin (left, 10.0f);
    left -= gap;
    const float dw = juce::jmin (left, 110.0f);
    dismissButton.setBounds (juce::Rectangle<float> (right - b - gap - dw, top, dw, h).toNearestInt());
}

void SupportCard::paint (juce::Graphics& gr)
{
    const auto g = geometry();
    gr.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (0.45f * 255.0f)));
    const juce::Rectangle<float> panel (g.x, g.y, g.pw, g.ph);
    gr.setColour (juce::Colour (0xF0121218));
    gr.fillRoundedRectangle (panel, 14.0f);
    gr.setColour (white (0.16f));
    gr.drawRoundedRectangle (panel, 14.0f, 1.0f);

    float top = g.y + 18.0f;
    const float bottom = g.y + 18.0f + g.u;
    // Hands out strips from the top down and cuts them at the content's bottom. With u = 40 the
    // heading gets 16, the space 4 and the title 20 of its 30; later strips have height 0.
    auto take = [&] (float wanted) {
        const float h = juce::jmax (0.0f, juce::jmin (wanted, bottom - top));
        juce::Rectangle<float> r (g.x0, top, g.iw, h);
        top += h;
        return r;
    };
    gr.setColour (juce::Colour (0xFFFFB452));
    gr.setFont (juce::Font (12.0f, juce::Font::bold));
    gr.drawText ("SUPPORT", take (16.0f), juce::Justification::topLeft);
    take (4.0f);
    gr.setColour (juce::Colours::white);
    gr.setFont (juce::Font (22.0f, juce::Font::bold));
    gr.drawText (ticket >= 1 ? "Sent - ticket #" + juce::String (ticket) : juce::String ("Tell us what happened"),
                 take (30.0f), juce::Justification::topLeft);
    take (6.0f);

    gr.setColour (white (0.82f));
    gr.setFont (juce::Font (14.0f));
    if (ticket < 1)
    {
        const std::pair<const char*, juce::TextEditor*> labels[] = {
            { "Your email", &emailField }, { "Subject", &subjectField }, { "What happened", &messageField }
        };
        for (const auto& [text, field] : labels)
            gr.drawText (text, juce::Rectangle<float> (g.x0, (float) field->getY(), 112.0f, 30.0f),
                         juce::Justification::centredLeft);
    }
    else
    {
        gr.drawFittedText ("The answer comes to " + emailField.getText().trim()
                               + ". The build details went with the ticket, so there is nothing else to send.",
                           take (44.0f).toNearestInt(), juce::Justification::topLeft, 3);
    }

    if (statusText.isNotEmpty())
    {
        const float m = juce::jmin (g.u, 58.0f);
        gr.setColour (juce::Colour (0xFFFF5A28));
        gr.setFont (juce::Font (13.0f));
        gr.drawFittedText (statusText,
                           juce::Rectangle<float> (g.x0, g.y + 18.0f + g.u - m, g.iw, juce::jmax (m - 36.0f, 0.0f)).toNearestInt(),
                           juce::Justification::centredLeft, 2);
    }
    const float lineH = juce::jmin (14.0f, g.u);
    gr.setColour (white (0.5f));
    gr.setFont (juce::Font (12.0f));
    gr.drawText (buildLine(), juce::Rectangle<float> (g.x0, bottom - lineH, g.iw, lineH), juce::Justification::centredLeft);
}
