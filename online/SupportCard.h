#pragma once

#include "online/ServerApi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

// Lets the user send a support ticket: an e-mail address for the answer, a subject and a description.
//
// Hand-off: submit() (message thread) starts `worker`, which posts the ticket and hands a copy of the
// Response back to the message thread with callAsync and a weak reference to the card. The card owns
// the thread and its cancel token: its destructor cancels the call in flight and joins the thread, so
// no thread outlives the card (or the plug-in library that holds its code).
// A multi-line text field whose hint, shown while it is empty and unfocused, wraps over the field's
// lines (JUCE's own hint is one line, cut off with an ellipsis).
class WrappingHintField : public juce::TextEditor
{
public:
    void setHint (const juce::String& text, juce::Colour colour);
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::Colour hintColour;
};

class SupportCard : public juce::Component
{
public:
    SupportCard();
    ~SupportCard() override;

    std::function<void()> onClose;

    void submit();
    juce::String buildLine() const;
    static juce::String buildText(); // "0.6.5 standalone" or "0.6.5 vst3"

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String statusText;
    int ticket = 0;
    bool sending = false;

    juce::TextEditor emailField, subjectField;
    WrappingHintField messageField;
    juce::TextButton sendButton { "Send" }, dismissButton { "Not now" };

    ServerApi::Limits limits; // the product's 12 s budget; tests shorten it

    // Called with each reply after the card has taken it (tests wait on it).
    std::function<void()> onReplyHandled;

private:
    struct Geometry
    {
        float x, y, pw, ph, x0, iw, u, head, r;
    };
    Geometry geometry() const;
    void handleReply (const ServerApi::Response& response);

    ServerApi::CancelToken token;
    std::thread worker;
    JUCE_DECLARE_WEAK_REFERENCEABLE (SupportCard)
};
