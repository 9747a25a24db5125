// The office's descriptions, "office.json" and "office_note.json": one input written as both, the
// scene built over the folder as the office builds itself, then drawn in its wide view, with the
// phone open and with the update note on the desk and close up, so every number read reaches a box,
// a quad or the fit.
#include "FuzzSupport.h"
#include "editor/OfficeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Small stand-ins for the office's pictures, so the scene draws every view.
void writePictures (const juce::File& folder)
{
    juce::Image picture (juce::Image::ARGB, 38, 21, true);
    picture.clear (picture.getBounds(), juce::Colours::tan);
    juce::PNGImageFormat png;
    for (const char* name : { "office_wide.png", "office.png", "office_phone.png", "office_note_yellow.png",
                              "office_note_yellow_close.png", "office_note_blue.png", "office_note_pink.png" })
    {
        juce::MemoryOutputStream out;
        png.writeImageToStream (picture, out);
        folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the life of the process and never shut down: the office's fonts register objects that
    // JUCE deletes at shutdown, in a list that static destruction at exit has already freed.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
    const auto folder = vant::fuzz::scratchFolder().getChildFile ("office");
    folder.createDirectory();
    writePictures (folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = vant::fuzz::scratchFolder().getChildFile ("office");
    for (const char* name : { "office.json", "office_note.json" })
        folder.getChildFile (name).replaceWithData (data, size);

    OfficeView office;
    office.showingCheck = [] { return false; };
    office.buildScene (folder);
    office.setBounds (0, 0, 190, 105);
    juce::Image canvas (juce::Image::RGB, 190, 105, true);
    auto draw = [&] {
        juce::Graphics g (canvas);
        office.paintEntireComponent (g, false);
    };
    draw();
    office.setNote ("0.7.0 is out", "Get it from the site.", "get it", "later");
    draw();
    office.noteOpen = true;
    draw();
    office.noteOpen = false;
    office.phoneOpen = true;
    draw();
    return 0;
}
