// Renders the room and every close-up to PNG files in the build folder ("room-renders") for a reviewer
// to look at. Software rendering only; no display needed.
#include "RoomTestSupport.h"

namespace
{
using namespace vant::test;

void write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST (RoomRender, RoomAndEveryCloseUpToPng)
{
    const auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("room-renders");
    folder.createDirectory();
    auto view = makeRoom();
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    for (auto& [id, strip] : view->knobStrips)
    {
        sliders.push_back (makeSlider (0, 1, 0, 0.3 + 0.4 * (double) (sliders.size() % 3) / 2.0));
        strip.slider = sliders.back().get();
    }
    for (const juce::String id : { "eq_100", "eq_200", "eq_400", "eq_800", "eq_1K6", "eq_3K2", "eq_LEVEL" })
    {
        sliders.push_back (makeSlider (-12, 12, 0, (double) (sliders.size() % 5) * 5 - 10));
        view->bindSlider (id, sliders.back().get());
    }
    for (size_t i = 0; i < view->pedalLights.size(); ++i)
        view->pedalLights[i] = 0.9f;
    view->outputLevel = 0.4f;
    view->cableLevel = 0.8f;
    view->lampLevel = 0.9f;
    view->travelPhase = 0.5f;
    view->sceneSeconds = view->glowSeconds = 12.0f;

    juce::StringArray views { "" };
    for (const auto& [name, file] : view->plateFiles)
        if (! name.endsWith ("_light"))
            views.add (name);
    for (const auto& v : views)
    {
        view->currentView = v;
        const auto image = paintToImage (*view);
        write (image, folder.getChildFile ((v.isEmpty() ? juce::String ("room") : v) + ".png"));
    }
    view->currentView.clear();
    view->setPowered (false);
    view->lightLevel = 0.0f;
    write (paintToImage (*view), folder.getChildFile ("room_dark.png"));
    view->lightLevel = 0.5f;
    write (paintToImage (*view), folder.getChildFile ("room_half.png"));
    view->setPowered (true);
    view->lightLevel = 1.0f;
    view->fadeIn = 0.4f;
    write (paintToImage (*view), folder.getChildFile ("room_fading_in.png"));
    EXPECT_TRUE (folder.getChildFile ("room.png").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("gate.png").existsAsFile());
}
} // namespace
