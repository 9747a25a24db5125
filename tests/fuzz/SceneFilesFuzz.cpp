// The room's scene, note, grille and sprite-index files: one input written as each, then a room built
// over the folder as the view builds itself at start.
#include "FuzzSupport.h"
#include "room/VantView.h"

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static juce::ScopedJuceInitialiser_GUI gui;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto folder = vant::fuzz::scratchFolder().getChildFile ("ui");
    folder.getChildFile ("sprites").createDirectory();
    folder.getChildFile ("close").createDirectory();
    for (const char* name : { "scene.json", "note.json", "grille_front.json", "sprites/index.json", "close/amp.json" })
        folder.getChildFile (name).replaceWithData (data, size);
    VantView view (folder);
    view.setSize (760, 420);
    return 0;
}
