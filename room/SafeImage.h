#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vant
{
// Decodes a PNG or JPEG from outside with Debian's libpng and libjpeg under error handlers that
// unwind properly. JUCE 7.0.5's PNG loader, built against the system libpng, returns from its error
// callback (which libpng forbids), so a damaged PNG jumps into a dead stack frame and crashes the
// program. A null image for a damaged file, any other format, or more than `maxPixels`. The image is
// ARGB (premultiplied, as JUCE keeps it) for a PNG and RGB for a JPEG. Any thread.
juce::Image decodePictureSafely (juce::InputStream& in, juce::int64 maxPixels = 100 * 1000 * 1000);
// The file only when it is a regular one (platform/OutsideFile.h).
juce::Image decodePictureSafely (const juce::File& file, juce::int64 maxPixels = 100 * 1000 * 1000);
} // namespace vant
