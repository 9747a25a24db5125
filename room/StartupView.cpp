/*
 * Shows the loading screen while the artwork is read. queueArtwork lists the files and hands them
 * to the loader; from then on each timer tick calls advance, which polls the loader, picks up the
 * boot and splash pictures once they are done and eases the shown progress toward its target.
 * paint only reads that state, so it can draw at any stage, with or without the pictures. Finished
 * artwork carries the bar to 0.8; the rest of the way needs the target raised from elsewhere.
 */
#include "room/StartupView.h"

#include "engine/Version.h"
#include "room/ArtImage.h"
#include "room/EmbeddedResources.h"
#include "room/UiClock.h"

#include <cmath>

StartupView::StartupView()
{
    setOpaque (true);
    // Set before the timer starts, so the first tick measures its time from here.
    lastTick = ZB::UiClock::nowHiResMs();
    startTimer (16);
}

StartupView::~StartupView()
{
    stopTimer();
}

// Works once: later calls return at once, as the loader already exists.
void StartupView::queueArtwork (const juce::File& uiFolder)
{
    if (artLoader != nullptr)
        return;
    artLoader = std::make_unique<ZB::ArtLoader>();

    const auto boot = uiFolder.getChildFile ("boot.jpg");
    bootPath = boot.getFullPathName();
    // For a/b/ui the root is a, and a/assets/splash.png is preferred to a/app/assets/splash.png.
    // With neither, splashPath stays empty and paint writes the product name instead.
    const auto root = uiFolder.getParentDirectory().getParentDirectory();
    for (auto candidate : { root.getChildFile ("assets/splash.png"), root.getChildFile ("app/assets/splash.png") })
        if (candidate.existsAsFile())
        {
            splashPath = candidate.getFullPathName();
            break;
        }

    // The two pictures this screen shows are queued first. Duplicates are kept out because the
    // list's size is the total that progress is measured against.
    artFiles.clear();
    artFiles.add (bootPath);
    if (splashPath.isNotEmpty())
        artFiles.addIfNotAlreadyThere (splashPath);
    for (const auto& f : uiFolder.findChildFiles (juce::File::findFiles, true, "*.png"))
        artFiles.addIfNotAlreadyThere (f.getFullPathName());

    for (const auto& path : artFiles)
        artLoader->queue (path, false);
    stepText = "the artwork";
}

void StartupView::timerCallback()
{
    const double now = ZB::UiClock::nowHiResMs();
    const double dt = (now - lastTick) / 1000.0;
    lastTick = now;
    advance (dt);
}

void StartupView::advance (double dtSeconds)
{
    // Once the count equals the list's size this block no longer runs, so that pass is the last
    // one that can pick up the two pictures.
    if (artLoader != nullptr && loadedCount != artFiles.size())
    {
        loadedCount = artLoader->finishedCount();
        if (! bootImage.isValid() && artLoader->isDone (bootPath))
            bootImage = loadArtImage (juce::File (bootPath));
        if (! splashImage.isValid() && splashPath.isNotEmpty() && artLoader->isDone (splashPath))
            splashImage = trimTransparentBorder (loadArtImage (juce::File (splashPath)));
        // The step text stays as it is: queueArtwork named this step, and once the last picture is in,
        // the owner may already have named its next one before this tick sees it.
        const int n = artFiles.size() < 2 ? 1 : artFiles.size();
        // 30 of 120 files give 30 * 0.8 / 120 = 0.2. The outer jmax keeps a higher target already
        // set from being pulled back.
        targetProgress = juce::jmax (targetProgress, juce::jlimit (0.0f, 1.0f, (float) loadedCount * 0.8f / (float) n));
    }

    // A stalled tick counts as 50 ms at most, so the bar does not leap afterwards.
    const double dt = juce::jlimit (0.001, 0.05, dtSeconds);
    // Closes a share of the gap, but no faster than 0.7 a second. At 16 ms the share is about
    // 0.175 and the cap 0.0112, so a gap of 0.5 moves at the cap and one of 0.05 eases by about
    // 0.0087.
    const float step = juce::jmin ((targetProgress - shownProgress) * (float) (1.0 - std::exp (-12.0 * dt)), (float) (0.7 * dt));
    shownProgress = juce::jmin (shownProgress + step, targetProgress);
    glowPhase += (float) (5.4 * dt);
    repaint();
}

void StartupView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (0xff090909));
    if (bootImage.isValid())
    {
        g.setOpacity (0.55f);
        g.drawImageWithin (bootImage, 0, 0, getWidth(), getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        // The opacity would otherwise carry over and dim the splash picture too.
        g.setOpacity (1.0f);
    }

    const float x = 0.29f * w, d = 0.42f * w;
    float e, y;
    if (splashImage.isValid())
    {
        // The height that keeps the picture's proportions at 42% of the width: 800 x 200 in a 1000
        // pixel window gives 105.
        e = (float) splashImage.getHeight() * 0.42f * w / (float) juce::jmax (1, splashImage.getWidth());
        y = 0.5f * h - 0.55f * e;
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (splashImage, { x, y, d, e }, juce::RectanglePlacement::centred);
    }
    else
    {
        e = 0.084f * w;
        y = 0.5f * h - 0.55f * e;
        g.setColour (juce::Colour (0xffdac7a5));
        g.setFont (28.0f);
        g.drawText (vant::productName(), juce::Rectangle<float> (x, y, d, e), juce::Justification::centred, true);
    }

    // The bar's centre line, a fifth of the title's height below it but at least 18 pixels.
    const float l = juce::jmax (0.2f * e, 18.0f) + y + e;
    g.setColour (juce::Colour (0xff3a3a3e));
    g.fillRect (x, l - 1.5f, d, 3.0f);

    const float o = w * shownProgress * 0.42f;
    if (o > 2.0f)
    {
        juce::ColourGradient bar (juce::Colour (0xffffad52), x, l, juce::Colour (0xffffd08a), x + o, l, false);
        bar.addColour (0.55, juce::Colour (0xffe8a070));
        g.setGradientFill (bar);
        g.fillRect (x, l - 1.5f, o, 3.0f);
        g.setColour (juce::Colour (0x38ff5a28));
        g.fillRect (x, l - 6.0f, o, 12.0f);
        // The glow at the bar's tip breathes between 9 and 15 pixels.
        const float r = 12.0f + 3.0f * std::sin (glowPhase);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe0b0), x + o, l, juce::Colour (0x00ffe0b0), x + o + r, l, true));
        g.fillEllipse (x + o - r, l - r, 2 * r, 2 * r);
    }

    const juce::Rectangle<float> line (x, l + 10.0f, d, 22.0f);
    // A message takes the place of the step line. That line goes at 0.995 and not at 1, since the
    // easing only creeps up on its target.
    if (messageText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffe8b878));
        g.setFont (13.0f);
        g.drawText (messageText, line, juce::Justification::centred, true);
    }
    else if (stepText.isNotEmpty() && shownProgress < 0.995f)
    {
        g.setColour (juce::Colour (0xcc8a8a8e));
        g.setFont (ZB::Embedded::namedFont ("Georgia", juce::jmax (0.018f * h, 12.0f), juce::Font::italic));
        g.drawText ("loading " + stepText, line, juce::Justification::centred, true);
    }
}
