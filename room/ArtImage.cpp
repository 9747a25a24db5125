/*
 * Climbs from the running module's file to find the art folder, and turns a picture file into a
 * juce::Image as cheaply as it can. loadArtImage drives the loading: it asks the image cache, then
 * hashes the picture file, offers that hash to the sidecar decoder, and falls back to JUCE's own
 * decoders when the sidecar yields nothing. The sidecar decoder reads a fixed header, a Zstandard
 * payload with one run of pixels per row and a closing magic, and returns a null image at the
 * first mismatch. The cancel predicate is handed down through hashing and sidecar decoding, so a
 * load can be abandoned between pieces.
 */
#include "room/ArtImage.h"

#include "platform/OutsideFile.h"

#include <zstd.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
LoadingProgressListener& progressListener()
{
    static LoadingProgressListener listener;
    return listener;
}

constexpr std::uint32_t sidecarMagic = 0x59704134u; // the bytes "4ApY"
constexpr int sidecarHeaderBytes = 32;
constexpr int sidecarOverheadBytes = 36;            // header + trailing magic
constexpr int maxSidecarSide = 32768;
// Tighter than the side limit alone: 8000 x 8000 just fits, while 32768 x 32768 would be over a
// thousand million pixels.
constexpr juce::int64 maxSidecarPixels = 64000000;
constexpr int pieceBytes = 65536;                   // reads and decompressor input, 64 KiB at a time
constexpr int windowLogLimit = 21;                  // 2 MiB: a hostile frame cannot ask for more
// An art picture or sidecar is opened only as a regular file of at most this size (the largest
// sidecar, 64,000,000 pixels of four bytes, stays below it).
constexpr juce::int64 maxArtFileBytes = (juce::int64) 512 << 20;

bool cancelled (const ArtCancel& cancel)
{
    return cancel != nullptr && cancel();
}

// Assembled byte by byte, so neither the machine's byte order nor the pointer's alignment matters:
// 34 41 70 59 (hex) gives 0x59704134.
std::uint32_t readU32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

std::uint64_t readU64 (const std::uint8_t* p) noexcept
{
    return (std::uint64_t) readU32 (p) | ((std::uint64_t) readU32 (p + 4) << 32);
}

struct DStreamDeleter
{
    void operator() (ZSTD_DStream* d) const noexcept { ZSTD_freeDStream (d); }
};

// Pulls decompressed bytes out of one zstd frame read from the stream in 64 KiB pieces.
class SidecarPayload
{
public:
    // A failed step leaves `usable` false, so isUsable() must be asked before the first read. The
    // stream and the predicate are held by reference and must outlive this object.
    SidecarPayload (juce::InputStream& source, juce::int64 payloadBytes, const ArtCancel& cancelPredicate)
        : in (source), remaining (payloadBytes), cancel (cancelPredicate), buffer ((size_t) pieceBytes)
    {
        stream.reset (ZSTD_createDStream());
        if (stream == nullptr)
            return;
        if (ZSTD_isError (ZSTD_initDStream (stream.get())))
            return;
        if (ZSTD_isError (ZSTD_DCtx_setParameter (stream.get(), ZSTD_d_windowLogMax, windowLogLimit)))
            return;
        usable = true;
    }

    bool isUsable() const noexcept { return usable; }
    bool frameEnded() const noexcept { return ended; }

    // Fills exactly `count` bytes; false when the frame ends early, the data is broken or on cancel.
    bool read (void* destination, size_t count)
    {
        ZSTD_outBuffer out { destination, count, 0 };
        while (out.pos < out.size)
        {
            // The frame is over but the caller still wants bytes. Another decompress call would
            // start looking for a new frame, so the loop stops here.
            if (ended)
                return false;
            if (input.pos == input.size && ! refill())
                return false;
            if (cancelled (cancel))
                return false;
            const size_t result = ZSTD_decompressStream (stream.get(), &out, &input);
            if (ZSTD_isError (result))
                return false;
            // Zero means that the frame is fully decoded and flushed. This may coincide with the
            // last byte wanted; read then succeeds and finish() has no decoding left to do.
            if (result == 0)
                ended = true;
        }
        return true;
    }

    // After the last row: the frame must end without giving another byte, and every payload byte must
    // have been fed and used.
    bool finish()
    {
        while (! ended)
        {
            // A one-byte output serves as a probe: if anything lands in it, the payload holds more
            // than the rows asked for.
            std::uint8_t extra = 0;
            ZSTD_outBuffer out { &extra, 1, 0 };
            if (input.pos == input.size && ! refill())
                return false;
            if (cancelled (cancel))
                return false;
            const size_t result = ZSTD_decompressStream (stream.get(), &out, &input);
            if (ZSTD_isError (result) || out.pos != 0)
                return false;
            if (result == 0)
                ended = true;
        }
        // Leftover input, such as a second frame behind the first, fails here. Success also means
        // that the source stands exactly at the trailing magic.
        return input.pos == input.size && remaining == 0;
    }

private:
    bool refill()
    {
        if (remaining <= 0 || cancelled (cancel))
            return false;
        // Never asks for more than the payload has left, so the trailing magic stays in the stream
        // for the caller. A payload of 100,000 bytes is requested as 65,536 and then 34,464 if the
        // reads come back full; a short read only lowers `remaining` by what arrived.
        const int want = (int) juce::jmin ((juce::int64) pieceBytes, remaining);
        const int got = in.read (buffer.data(), want);
        if (got <= 0)
            return false;
        remaining -= got;
        input = { buffer.data(), (size_t) got, 0 };
        return true;
    }

    juce::InputStream& in;
    juce::int64 remaining;
    const ArtCancel& cancel;
    std::vector<std::uint8_t> buffer;
    std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream;
    ZSTD_inBuffer input { nullptr, 0, 0 };
    bool usable = false, ended = false;
};

// The file of the shared object or program that holds this code.
juce::File thisModuleFile()
{
    // A shared library (the plug-in) is named by its absolute path; the main program may be named as it
    // was started, so a relative name falls back to the program file.
    Dl_info info {};
    // The address of this very function is the probe, so dladdr names the object containing it and
    // not the host program that loaded it.
    if (dladdr (reinterpret_cast<const void*> (&thisModuleFile), &info) != 0 && info.dli_fname != nullptr
        && juce::File::isAbsolutePath (info.dli_fname))
    {
        const juce::File f (info.dli_fname);
        if (f.existsAsFile())
            return f;
    }
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}
} // namespace

void setLoadingProgressListener (LoadingProgressListener listener)
{
    progressListener() = std::move (listener);
}

void reportLoadingProgress (float fraction, const juce::String& step)
{
    // Without a listener the report is simply dropped, so callers need not check for one.
    if (auto& listener = progressListener())
        listener (fraction, step);
}

juce::File findResourceFolderFrom (const juce::File& start, const juce::String& subPath)
{
    // `start` is treated as a file: if a folder is passed, the search begins in its parent and not
    // in the folder itself.
    auto level = start.getParentDirectory();
    for (;;)
    {
        if (! level.exists())
            return {};
        // The nearest level wins, and within a level the plain path beats Resources. From
        // /opt/app/bin/prog, "render/ui" is tried as /opt/app/bin/render/ui,
        // /opt/app/bin/Resources/render/ui, then /opt/app/render/ui and so on. A folder lacking
        // its marker file does not end the search.
        for (const char* prefix : { "", "Resources/" })
        {
            const auto candidate = level.getChildFile (juce::String (prefix) + subPath);
            const bool accepted = subPath == "render/ui"
                                      ? candidate.getChildFile ("scene.json").existsAsFile()
                                      : (candidate.getChildFile ("splash.png").existsAsFile()
                                         || candidate.getChildFile ("icon_256.png").existsAsFile());
            if (accepted)
                return candidate;
        }
        const auto parent = level.getParentDirectory();
        // The file system's root is its own parent, which is what ends the climb.
        if (parent == level)
            return {};
        level = parent;
    }
}

juce::File findResourceFolder (const juce::String& subPath)
{
    return findResourceFolderFrom (thisModuleFile(), subPath);
}

bool computeArtStamp (juce::InputStream& in, std::uint64_t& stamp, const ArtCancel& cancel)
{
    // A stream of unknown length reports a negative total and is refused, as is one already partly
    // read, whose hash would cover only the rest.
    const auto total = in.getTotalLength();
    if (total < 0 || in.getPosition() != 0)
        return false;

    // Xor first, then multiply, wrapping modulo 2^64. Sidecars store the result, so any change to
    // this arithmetic makes the existing ones stale. An empty stream yields the starting value
    // itself.
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::vector<std::uint8_t> buffer ((size_t) pieceBytes);
    auto remaining = total;
    while (remaining > 0)
    {
        if (cancelled (cancel))
            return false;
        const int got = in.read (buffer.data(), (int) juce::jmin ((juce::int64) pieceBytes, remaining));
        if (got <= 0)
            return false;
        for (int i = 0; i < got; ++i)
        {
            h ^= buffer[(size_t) i];
            h *= 0x100000001b3ull;
        }
        remaining -= got;
    }

    if (cancelled (cancel))
        return false;
    std::uint8_t extra = 0;
    if (in.read (&extra, 1) > 0)
        return false;

    // Written only on success; after a failure the caller's value is untouched.
    stamp = h;
    return true;
}

juce::Image decodeArtSidecar (juce::InputStream& in, std::uint64_t expectedStamp, const ArtCancel& cancel)
{
    const auto total = in.getTotalLength();
    if (total < sidecarOverheadBytes)
        return {};

    // Little-endian layout: magic at 0, stamp at 4 (eight bytes), width at 12, height at 16,
    // format at 20, payload length at 24 (eight bytes).
    std::uint8_t header[sidecarHeaderBytes];
    if (cancelled (cancel) || in.read (header, sidecarHeaderBytes) != sidecarHeaderBytes)
        return {};

    // Values of 0x80000000 and above turn negative here and fall to the lower-bound checks below.
    const auto width = (std::int32_t) readU32 (header + 12);
    const auto height = (std::int32_t) readU32 (header + 16);
    const auto format = (std::int32_t) readU32 (header + 20);
    const auto payload = (std::int64_t) readU64 (header + 24);

    // All header checks come before the image is allocated, so a stale sidecar costs only a
    // 32-byte read.
    if (readU32 (header) != sidecarMagic || readU64 (header + 4) != expectedStamp)
        return {};
    if (width < 1 || width > maxSidecarSide || height < 1 || height > maxSidecarSide)
        return {};
    if ((juce::int64) width * (juce::int64) height > maxSidecarPixels)
        return {};
    if (format != 1 && format != 2)
        return {};
    // Compared against total - 36 so a huge payload length cannot overflow the sum.
    if (payload <= 0 || payload != total - sidecarOverheadBytes)
        return {};

    if (cancelled (cancel))
        return {};

    const auto pixelFormat = format == 1 ? juce::Image::RGB : juce::Image::ARGB;
    // The image must start cleared, because pixels outside a row's run are never written: they
    // stay transparent in ARGB and black in RGB.
    juce::Image image (pixelFormat, width, height, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        const int stride = format == 1 ? 3 : 4;
        // Runs are copied straight into the bitmap, so a pixel must take as many bytes in memory
        // as in the file. Where it does not, the sidecar is refused and loadArtImage uses the
        // picture itself.
        if (bits.pixelStride != stride)
            return {};

        SidecarPayload data (in, payload, cancel);
        if (! data.isUsable())
            return {};

        for (int y = 0; y < height; ++y)
        {
            // Each row opens with eight bytes: the first column of its run and the number of
            // pixels. A count of zero has no pixel bytes after it.
            std::uint8_t run[8];
            if (! data.read (run, sizeof (run)))
                return {};
            const auto first = (std::int32_t) readU32 (run);
            const auto count = (std::int32_t) readU32 (run + 4);
            // Subtracting avoids the overflow that first + count could have. With width 100 and
            // first 90, a count of 10 passes and 11 fails; first 100 is allowed only with count 0.
            if (first < 0 || count < 0 || first > width || count > width - first)
                return {};
            if (count > 0 && ! data.read (bits.getPixelPointer (first, y), (size_t) count * (size_t) stride))
                return {};
        }

        if (! data.finish())
            return {};
    }

    std::uint8_t tail[4];
    if (in.read (tail, 4) != 4 || readU32 (tail) != sidecarMagic)
        return {};
    if (in.getPosition() != total || cancelled (cancel))
        return {};
    return image;
}

juce::Image readArtSidecar (const juce::File& source, std::uint64_t expectedStamp, const ArtCancel& cancel)
{
    // plate.png and plate.jpg would share the name plate.zbart; the stamp decides which of them it
    // serves.
    auto raw = vant::platform::openOutsideFile (source.withFileExtension ("zbart"), maxArtFileBytes);
    if (raw == nullptr)
        return {};
    juce::BufferedInputStream in (*raw, pieceBytes);
    return decodeArtSidecar (in, expectedStamp, cancel);
}

juce::int64 artCacheKey (const juce::File& file)
{
    const auto size = file.getSize();
    const auto written = file.getLastModificationTime().toMilliseconds();
    return file.getFullPathName().hashCode64() ^ size ^ (written * 31);
}

juce::Image loadArtImage (const juce::File& file, const ArtCancel& cancel)
{
    if (cancelled (cancel))
        return {};

    // Taken before the file is read. If the picture is replaced during the load, the image is
    // stored under the old key, and a later lookup with a changed size or time misses it.
    const auto key = artCacheKey (file);
    auto cached = juce::ImageCache::getFromHashCode (key);
    if (cached.isValid())
        return cached;

    std::uint64_t stamp = 0;
    {
        auto in = vant::platform::openOutsideFile (file, maxArtFileBytes);
        if (in == nullptr)
            return {};
        if (! computeArtStamp (*in, stamp, cancel))
            return {};
    }

    // Any sidecar failure just leads to the normal decoder. Cancelling gives a null image as well,
    // so the predicate is asked again before that slower path starts.
    auto image = readArtSidecar (file, stamp, cancel);
    if (! cancelled (cancel) && ! image.isValid())
        if (auto raw = vant::platform::openOutsideFile (file, maxArtFileBytes))
        {
            juce::BufferedInputStream in (*raw, pieceBytes); // the decoders read a few bytes at a time
            image = juce::ImageFileFormat::loadFrom (in);
        }

    // The picture decoder cannot be interrupted; a cancel during it is noticed here, and the
    // decoded image is dropped without being cached.
    if (cancelled (cancel) || ! image.isValid())
        return {};
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::Image trimTransparentBorder (const juce::Image& image)
{
    if (! image.isValid() || ! image.hasAlphaChannel())
        return image;

    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    // The corners start inside out, so the first visible pixel sets all four, and x1 still at -1
    // means that none was found.
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bits.getPixelColour (x, y).getAlpha() > 8)
            {
                x0 = juce::jmin (x0, x);
                y0 = juce::jmin (y0, y);
                x1 = juce::jmax (x1, x);
                y1 = juce::jmax (y1, y);
            }

    if (x1 < 0)
        return image;
    // Both corners are inclusive, hence the + 1: columns 10 to 19 make a width of 10.
    return image.getClippedImage ({ x0, y0, x1 - x0 + 1, y1 - y0 + 1 });
}
