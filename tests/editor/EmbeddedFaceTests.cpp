// Text that names no face of its own (JUCE's default sans-serif) draws in the face map's embedded face
// while an editor exists, in both deliverables: the update and support cards and the clock close-up's
// buttons, compared glyph by glyph with the same text drawn in the face map's face.
#include "VantUiFixture.h"
#include "room/EmbeddedResources.h"
#include "room/PracticeClock.h"
#include "tests/common/TextMatch.h"

namespace
{
using namespace vant::test;
using ZB::Embedded::namedFont;

// The face JUCE finds by itself for a font (the machine's own sans-serif).
juce::Font systemFont (float height, int style)
{
    return juce::Font (juce::Font::getDefaultTypefaceForFont (juce::Font (height, style))).withHeight (height);
}

TEST (EmbeddedFaces, TheDefaultSansSerifIsTheFaceMapsWhileAnEditorLookExists)
{
    {
        VantLookAndFeel look;
        EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), ZB::Embedded::hanken400());
        EXPECT_EQ (juce::Font (12.0f, juce::Font::bold).getTypefacePtr(), ZB::Embedded::hanken600());
        juce::Label label;
        EXPECT_EQ (look.getLabelFont (label).getTypefacePtr(), ZB::Embedded::hanken400());
        // The face map's named faces are its own, as before.
        EXPECT_EQ (namedFont ("Consolas", 20.0f).getTypefacePtr(), ZB::Embedded::typefaceForName ("Consolas"));
        EXPECT_EQ (namedFont ("Georgia", 20.0f, juce::Font::bold).getTypefacePtr(),
                   ZB::Embedded::typefaceForName ("Georgia", juce::Font::bold));
        // A second editor look shares the one default; when it goes, the first one's stays.
        std::make_unique<VantLookAndFeel>().reset();
        EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), ZB::Embedded::hanken400());
    }
    // With no editor look left, JUCE's own default (and the machine's face) is back.
    EXPECT_NE (juce::Font (15.0f).getTypefacePtr(), ZB::Embedded::hanken400());
}

struct EmbeddedFaceCards : EditorFixture
{
    // The title's share in the face map's face, and in the machine's own face.
    struct Match
    {
        float embedded, system;
    };
    static Match match (const juce::Image& image, const juce::String& text, juce::Rectangle<float> area, float height,
                        int style, juce::Colour colour, juce::Justification j = juce::Justification::topLeft, int minAlpha = 250)
    {
        return { textMatch (image, text, area, namedFont ({}, height, style), colour, j, false, minAlpha),
                 textMatch (image, text, area, systemFont (height, style), colour, j, false, minAlpha) };
    }
};

TEST_F (EmbeddedFaceCards, CardsAndClockButtonsDrawInTheEmbeddedFaceInBothDeliverables)
{
    for (const bool plugin : { false, true })
    {
        SCOPED_TRACE (plugin ? "plug-in" : "standalone");
        auto& editor = plugin ? makePlugin() : makeStandalone();
        editor.setSize (1520, 840);

        // The update card's title (24 px bold, white).
        UpdateCheck::Info info;
        info.version = "9.9.9";
        editor.updateCard.setBounds (editor.getLocalBounds());
        editor.updateCard.showReady (info);
        const auto updateImage = paintComponent (editor.updateCard);
        const auto panel = editor.updateCard.panelBounds();
        const auto update = match (updateImage, editor.updateCard.titleText(),
                                   { panel.getX() + 28.0f, panel.getY() + 46.0f, panel.getWidth() - 56.0f, 32.0f }, 24.0f,
                                   juce::Font::bold, juce::Colours::white);
        EXPECT_GT (update.embedded, 0.97f);
        EXPECT_LT (update.system, update.embedded - 0.1f);

        // The support card's title (22 px bold, white), above its e-mail field.
        editor.office->onSupport();
        ASSERT_NE (editor.supportCard, nullptr);
        auto& support = *editor.supportCard;
        support.setBounds (editor.getLocalBounds());
        const auto supportImage = paintComponent (support);
        const auto field = support.emailField.getBounds().toFloat();
        const juce::Rectangle<float> title (field.getX() - 120.0f, field.getY() - 42.0f, field.getWidth() + 120.0f, 30.0f);
        const auto card = match (supportImage, "Tell us what happened", title, 22.0f, juce::Font::bold, juce::Colours::white);
        EXPECT_GT (card.embedded, 0.97f);
        EXPECT_LT (card.system, card.embedded - 0.1f);

        // The clock close-up's mode buttons (10.5 px, their stems only a pixel or so wide), each idle
        // one in its idle colour.
        auto& view = *editor.view;
        ASSERT_TRUE (view.hasView ("clock"));
        view.currentView = "clock";
        view.fadeIn = 1.0f;
        view.powered = true; // lit, as after the first light
        view.lightLevel = 1.0f;
        const auto clockImage = paintComponent (view);
        int labels = 0;
        for (const auto& b : view.clockButtons())
        {
            if (b.id >= 3 || b.id == view.clock.mode)
                continue; // the countdown buttons' digits are too small to compare; the selected mode is lit
            SCOPED_TRACE (clockButtonLabel (b.id));
            const auto m = match (clockImage, clockButtonLabel (b.id), b.area, 10.5f, juce::Font::plain,
                                  juce::Colour (0xff827c74), juce::Justification::centred, 200);
            EXPECT_GT (m.embedded, 0.9f);
            EXPECT_LT (m.system, m.embedded - 0.3f);
            ++labels;
        }
        EXPECT_EQ (labels, 2);
    }
}
} // namespace
