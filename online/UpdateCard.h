#pragma once

#include "core/UpdateInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Offers a downloaded and checked installer: "Install now", "Next time I open the app" or "Not yet".
// It only shows state and reports the choice; the editor acts on it.
class UpdateCard : public juce::Component
{
public:
    UpdateCard();
    ~UpdateCard() override = default;

    std::function<void()> onInstallNow;
    std::function<void()> onInstallNextTime;
    std::function<void()> onNotYet;

    void showReady (const UpdateCheck::Info& info);
    void showBusy (const juce::String& text);
    void setStatus (bool enabled, const juce::String& text);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Geometry in the card's own pixels.
    juce::Rectangle<float> panelBounds() const;
    const juce::String& statusText() const noexcept { return status; }
    bool isReady() const noexcept { return ready; }
    juce::String titleText() const;
    juce::TextButton& installNowButton() noexcept { return installNow; }
    juce::TextButton& nextTimeButton() noexcept { return nextTime; }
    juce::TextButton& notYetButton() noexcept { return notYet; }

    // How often the panel was drawn into its picture; every paint blits the picture.
    int panelRenders = 0;

private:
    void setActionsEnabled (bool enabled);
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel);

    // The panel and its texts, drawn once for each size and text: the room beneath goes on moving (a
    // mote drifting past repaints a few pixels under the card), and those repaints then cost the
    // dimming and a blit instead of the texts' layout.
    juce::Image panelPicture;
    juce::Point<int> panelPictureAt;
    juce::String panelPictureKey;

    juce::TextButton installNow { "Install now" }, nextTime { "Next time I open the app" }, notYet { "Not yet" };
    juce::String version, status;
    bool ready = false;
};
