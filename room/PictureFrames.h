#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantView;

// Files and pictures of the room's eight picture frames. The frames folder is "frames" in the data
// folder; it holds "frame<slot>.png" (or a user's own .jpg/.jpeg), "defaults.txt" (eight "d" or "-":
// show the built-in picture in a slot without a file, or leave it empty) and "last-folder.txt".

// The frames folder, created when missing (an empty File without a data folder).
juce::File framesFolder();
// The first of frame<slot>.jpg, .png, .jpeg in the frames folder that is a file; an empty File if none.
juce::File userFramePictureFile (int slot);
// The built-in picture of a slot (embedded "donut<slot>_jpg"), squared; null when missing or broken.
juce::Image defaultFramePicture (int slot);
// The centre square of the image scaled to at most 700 x 700 (high quality); null stays null.
juce::Image squarePicture (const juce::Image& image);
// The folder remembered in "last-folder.txt" when it still exists, else the user's Pictures folder,
// else an empty File.
juce::File lastPictureFolder();

// Limits on a picture file before it is decoded: a file that breaks them counts as one that does not
// decode. They keep a small file declaring huge dimensions from allocating gigabytes.
namespace FramePictureLimits
{
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
constexpr int maxSide = 16384;
constexpr juce::int64 maxPixels = 100 * 1000 * 1000;
} // namespace FramePictureLimits

// Width and height from a PNG (IHDR) or JPEG (start-of-frame) header; false for anything else or a
// header that ends early. Reads only the header.
bool readPictureHeaderSize (juce::InputStream& in, int& width, int& height);
// The picture in the file, decoded only when the file and its declared size are within the limits;
// null otherwise or when it does not decode. Safe on any thread.
juce::Image readFramePicture (const juce::File& file);

// The result of one chosen picture's decoding, handed from the picture pool's job to the message
// thread. The job creates it and posts it; the message thread installs it and then frees it. It holds
// nothing of the view but a weak reference, so a closed view simply drops it.
struct FramePictureResult
{
    juce::WeakReference<VantView> view;
    int slot = 0;
    int generation = 0;
    juce::Image image;

    // Saves the picture as the slot's PNG and shows it, unless the view is gone or a newer choice or
    // a clear of the slot came after this one. Message thread.
    void install();
};
