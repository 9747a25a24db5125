/*
 * Turns the bytes of an outside picture into an in-memory image, or a null image when they can't
 * be used. The first bytes pick the PNG or JPEG path, and the stream is rewound so the decoder
 * sees the signature again. Both paths run the C library under an error callback that jumps back
 * to a setjmp point in the decoder, which frees the library's state and returns null. Width times
 * height is checked against the pixel limit before the image is allocated. Row pointers are then
 * collected in a short block, so that no bitmap view is alive while a jump can happen.
 */
#include "room/SafeImage.h"

#include "platform/OutsideFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace vant
{
namespace
{
// ---- PNG -----------------------------------------------------------------------------------------
struct PngReading
{
    // Borrowed from the caller, and must stay valid for the whole decode.
    juce::InputStream* in = nullptr;
    std::jmp_buf failed;
};

// libpng requires that this callback never returns; the jump lands in the setjmp branch of
// decodePng.
void pngError (png_structp png, png_const_charp)
{
    std::longjmp (static_cast<PngReading*> (png_get_error_ptr (png))->failed, 1);
}

void pngWarning (png_structp, png_const_charp) {}

void pngRead (png_structp png, png_bytep data, png_size_t length)
{
    auto* reading = static_cast<PngReading*> (png_get_io_ptr (png));
    // A short read becomes a libpng error, so a truncated file ends in the same cleanup as a
    // damaged one.
    if (reading->in->read (data, (int) length) != (int) length)
        png_error (png, "cut short");
}

// Everything that lives across setjmp is either volatile or set up before it.
juce::Image decodePng (juce::InputStream& in, juce::int64 maxPixels)
{
    PngReading reading;
    reading.in = &in;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &reading, pngError, pngWarning);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct (png);
    juce::Image image;
    std::vector<png_bytep> rows;
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }
    if (setjmp (reading.failed) != 0)
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return {};
    }
    png_set_read_fn (png, &reading, pngRead);
    // With both sides at most 65535, the 64-bit product below can't overflow. With the default
    // limit 10000 x 10000 still passes, and 10001 x 10000 does not.
    png_set_user_limits (png, 65535, 65535);
    png_read_info (png, info);
    const auto w = png_get_image_width (png, info), h = png_get_image_height (png, info);
    if (w == 0 || h == 0 || (juce::int64) w * h > maxPixels)
        png_error (png, "too large");

    // Every form becomes 8-bit BGRA, JUCE's byte order for ARGB on little-endian machines.
    png_set_expand (png);
    png_set_strip_16 (png);
    png_set_gray_to_rgb (png);
    // Only pictures without alpha get the 0xff, which makes them opaque; existing alpha is kept.
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr (png);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    // The row size reflects the conversions only after png_read_update_info. A picture 100 pixels
    // wide must give 400 bytes, since libpng writes straight into the image's rows.
    if (png_get_rowbytes (png, info) != (png_size_t) w * 4)
        png_error (png, "unexpected row size");

    image = juce::Image (juce::Image::ARGB, (int) w, (int) h, false, juce::SoftwareImageType());
    rows.resize (h);
    {
        // A software image's pixels stay where they are after the bitmap view ends, and no C++ frame
        // with a destructor may be left by the error jump.
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = bits.getLinePointer ((int) y);
    }
    png_read_image (png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel row still yields a null
    // image.
    png_read_end (png, nullptr);
    // JUCE keeps ARGB premultiplied.
    for (png_uint_32 y = 0; y < h; ++y)
        for (png_uint_32 x = 0; x < w; ++x)
            reinterpret_cast<juce::PixelARGB*> (rows[y] + 4 * x)->premultiply();
    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}

// ---- JPEG ----------------------------------------------------------------------------------------
struct JpegError
{
    // Must stay the first member: jpegFail casts the library's pointer to the manager back to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

void jpegFail (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegError*> (info->err)->failed, 1);
}

void jpegQuiet (j_common_ptr, int) {}

juce::Image decodeJpeg (juce::InputStream& in, juce::int64 maxPixels)
{
    // jpeg_mem_src doesn't copy, so this block has to outlive the decompressor.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);
    // Zeroed so that the cleanup branch can call destroy even if jpeg_create_decompress itself
    // fails.
    jpeg_decompress_struct info {};
    JpegError error {};
    // Fills in the default handlers, so the two replacements come after it. The default error_exit
    // would end the whole program.
    info.err = jpeg_std_error (&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    juce::Image image;
    std::vector<unsigned char> line;
    std::vector<juce::uint8*> rows;
    int pixelStride = 3;
    if (setjmp (error.failed) != 0)
    {
        jpeg_destroy_decompress (&info);
        return {};
    }
    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (bytes.getData()), (unsigned long) bytes.getSize());
    jpeg_read_header (&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || (juce::int64) info.image_width * info.image_height > maxPixels)
        jpegFail (reinterpret_cast<j_common_ptr> (&info));
    info.out_color_space = JCS_EXT_BGRX; // JUCE's byte order for RGB is B, G, R: the fourth byte is dropped
    jpeg_start_decompress (&info);
    image = juce::Image (juce::Image::RGB, (int) info.output_width, (int) info.output_height, false,
                         juce::SoftwareImageType());
    line.resize ((size_t) info.output_width * 4);
    rows.resize (info.output_height);
    {
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
        // Taken from the image, because the spacing of its pixels need not be the three bytes
        // copied for each.
        pixelStride = bits.pixelStride;
        for (JDIMENSION y = 0; y < info.output_height; ++y)
            rows[y] = bits.getLinePointer ((int) y);
    }
    while (info.output_scanline < info.output_height)
    {
        // Read before the call, because jpeg_read_scanlines advances output_scanline.
        const auto y = info.output_scanline;
        unsigned char* row = line.data();
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            jpegFail (reinterpret_cast<j_common_ptr> (&info));
        for (JDIMENSION x = 0; x < info.output_width; ++x)
            std::memcpy (rows[y] + (size_t) x * (size_t) pixelStride, row + 4 * x, 3);
    }
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return image;
}
} // namespace

juce::Image decodePictureSafely (juce::InputStream& in, juce::int64 maxPixels)
{
    unsigned char head[8] = {};
    const auto start = in.getPosition();
    const int got = in.read (head, 8);
    in.setPosition (start);
    // A PNG needs all eight signature bytes, while three are enough to recognise a JPEG.
    if (got == 8 && png_sig_cmp (head, 0, 8) == 0)
        return decodePng (in, maxPixels);
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff)
        return decodeJpeg (in, maxPixels);
    return {};
}

juce::Image decodePictureSafely (const juce::File& file, juce::int64 maxPixels)
{
    // A picture file of more than 256 MiB is not one the room could show anyway.
    auto in = platform::openOutsideFile (file, (juce::int64) 256 << 20);
    // No stream gives the same null image as a failed decode.
    return in != nullptr ? decodePictureSafely (*in, maxPixels) : juce::Image();
}
} // namespace vant
