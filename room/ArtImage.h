#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

// Finding the room's art on disk and loading it.
//
// Art pictures (plates, patches, film strips) lie in a resource folder beside the program. Each picture
// may have a ".zbart" sidecar beside it: the same pixels, Zstandard-compressed row runs, that load
// without PNG or JPEG decoding. A sidecar counts only while its stamp (FNV-1a over the picture file)
// matches the picture, so an edited picture makes its sidecar stale.
//
// Every function here may be called from the message thread and from the art workers at once; the only
// shared state is JUCE's ImageCache (its own lock) and the progress hook.

// Asked before every read of a long load; returning true gives up (null image, nothing cached).
// An empty predicate never cancels.
using ArtCancel = std::function<bool()>;

// Listener for the loading progress of scene building (fraction 0..1, step text). Set on the message
// thread before any loader runs; read without a lock.
using LoadingProgressListener = std::function<void (float, const juce::String&)>;
void setLoadingProgressListener (LoadingProgressListener listener);
void reportLoadingProgress (float fraction, const juce::String& step);

// Walks up from the folder of `start`, trying <level>/<subPath> and <level>/Resources/<subPath>.
// "render/ui" is accepted when it holds the file "scene.json"; any other sub-path when it holds
// "splash.png" or else "icon_256.png". An empty File when nothing is found.
juce::File findResourceFolderFrom (const juce::File& start, const juce::String& subPath);

// findResourceFolderFrom started at the module holding this code: the program file in the standalone
// program, the plug-in library in the plug-in.
juce::File findResourceFolder (const juce::String& subPath);

// FNV-1a over every byte of the stream, which must be at position 0; false on a read error, a stream
// longer than it says, or cancel.
bool computeArtStamp (juce::InputStream& in, std::uint64_t& stamp, const ArtCancel& cancel);

// The sidecar's pixels; a null image on any failure (bad header, stale stamp, broken payload, cancel).
juce::Image decodeArtSidecar (juce::InputStream& in, std::uint64_t expectedStamp, const ArtCancel& cancel);

// Opens the sidecar beside `source` (its extension replaced by ".zbart") and decodes it.
juce::Image readArtSidecar (const juce::File& source, std::uint64_t expectedStamp, const ArtCancel& cancel);

// The image-cache key of a picture: hash of the full path ^ size ^ (last-write ms * 31).
juce::int64 artCacheKey (const juce::File& file);

// Cached load: the image cache, else the sidecar, else the picture's own decoder. A null image when the
// file cannot be read or the load was cancelled; a null result is never cached.
juce::Image loadArtImage (const juce::File& file, const ArtCancel& cancel = {});

// The part of an ARGB image inside the smallest rectangle that holds every pixel with alpha above 8
// (sharing its pixels); the image unchanged when it is null, has no alpha, or has no such pixel.
juce::Image trimTransparentBorder (const juce::Image& image);
