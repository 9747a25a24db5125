#pragma once

// Test-only writer of ".zbart" sidecars (the product only reads them). It builds the file from parts so
// each test can break exactly one of them.

#include <juce_graphics/juce_graphics.h>

#include <zstd.h>

#include <cstdint>
#include <vector>

namespace vant::test
{
using Bytes = std::vector<std::uint8_t>;

inline void putU32 (Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back ((std::uint8_t) (v >> (8 * i)));
}

inline void putU64 (Bytes& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back ((std::uint8_t) (v >> (8 * i)));
}

inline std::uint64_t fnv1a (const void* data, size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        h ^= static_cast<const std::uint8_t*> (data)[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The decompressed payload of an image: one row record per row, each row's run trimmed of fully
// transparent pixels at both ends (ARGB) or kept whole (RGB). Pixels as the image holds them in memory.
inline Bytes rowRecords (const juce::Image& image)
{
    Bytes out;
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
    const bool alpha = image.getFormat() == juce::Image::ARGB;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int first = 0, last = image.getWidth();
        if (alpha)
        {
            while (first < last && bits.getPixelColour (first, y).getAlpha() == 0)
                ++first;
            while (last > first && bits.getPixelColour (last - 1, y).getAlpha() == 0)
                --last;
        }
        putU32 (out, (std::uint32_t) first);
        putU32 (out, (std::uint32_t) (last - first));
        const auto* p = bits.getPixelPointer (first, y);
        out.insert (out.end(), p, p + (size_t) (last - first) * (size_t) bits.pixelStride);
    }
    return out;
}

// One zstd frame. The window must stay within 2^21 for the product's streaming reader; windowLog
// lets a test ask for a larger one.
inline Bytes compressFrame (const Bytes& raw, int level = 3, int windowLog = 21)
{
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter (c, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter (c, ZSTD_c_windowLog, windowLog);
    ZSTD_CCtx_setPledgedSrcSize (c, raw.size());
    Bytes out (ZSTD_compressBound (raw.size()));
    const size_t n = ZSTD_compress2 (c, out.data(), out.size(), raw.data(), raw.size());
    ZSTD_freeCCtx (c);
    if (ZSTD_isError (n))
        return {};
    out.resize (n);
    return out;
}

struct SidecarParts
{
    std::uint32_t magic = 0x59704134u, trailingMagic = 0x59704134u;
    std::uint64_t stamp = 0;
    std::int32_t width = 0, height = 0, format = 2;
    Bytes payload;                   // the compressed frame(s)
    bool overrideLength = false;
    std::int64_t length = 0;         // written instead of payload.size() when overrideLength
    Bytes extra;                     // bytes after the trailing magic
};

inline Bytes buildSidecar (const SidecarParts& p)
{
    Bytes b;
    putU32 (b, p.magic);
    putU64 (b, p.stamp);
    putU32 (b, (std::uint32_t) p.width);
    putU32 (b, (std::uint32_t) p.height);
    putU32 (b, (std::uint32_t) p.format);
    putU64 (b, (std::uint64_t) (p.overrideLength ? p.length : (std::int64_t) p.payload.size()));
    b.insert (b.end(), p.payload.begin(), p.payload.end());
    putU32 (b, p.trailingMagic);
    b.insert (b.end(), p.extra.begin(), p.extra.end());
    return b;
}

// The parts of a valid sidecar for `image`, stamped for a source file with `sourceBytes`.
inline SidecarParts partsFor (const juce::Image& image, const juce::MemoryBlock& sourceBytes, int level = 3)
{
    SidecarParts p;
    p.stamp = fnv1a (sourceBytes.getData(), sourceBytes.getSize());
    p.width = image.getWidth();
    p.height = image.getHeight();
    p.format = image.getFormat() == juce::Image::RGB ? 1 : 2;
    p.payload = compressFrame (rowRecords (image), level);
    return p;
}

inline void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace vant::test
