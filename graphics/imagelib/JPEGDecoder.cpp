#include "graphics/imagelib/JPEGDecoder.h"

#include "core/diag/Logger.h"

#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace kx::misc::imagelib {

namespace {

constexpr size_t SourceBufferSize = 4096;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr manager;
    CJPEGDecoder* decoder;
    bool anyRead;
    JOCTET buffer[SourceBufferSize];
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void OnOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    KX_LOG("texman", diag::LogTrace, "jpeg: %s", text);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = src->decoder->Fill(src->buffer, SourceBufferSize);
    if (n == 0) {
        if (!src->anyRead)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file cut short: let the library finish the image as if it had ended here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->anyRead = true;
    src->manager.next_input_byte = src->buffer;
    src->manager.bytes_in_buffer = n;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = &cinfo->src[0];
    size_t n = size_t(count);
    while (n > src->bytes_in_buffer) {
        n -= src->bytes_in_buffer;
        FillInput(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

void Prepare(jpeg_decompress_struct& cinfo, JpegError& error, JpegSource& source, CJPEGDecoder* decoder)
{
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.output_message = OnOutputMessage;
    source.decoder = decoder;
    source.anyRead = false;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
}

} // namespace

bool CJPEGDecoder::SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height)
{
    SetSource(bytes, count);
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    Prepare(cinfo, error, source, this);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    // Refused as a PNG's are (and as the decode refuses them): a side no device takes would be declared with its
    // size and fail at the upload, far from its file.
    if (cinfo.image_width > MaxImageSide || cinfo.image_height > MaxImageSide)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_calc_output_dimensions(&cinfo);
    width = cinfo.output_width;
    height = cinfo.output_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool CJPEGDecoder::DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image)
{
    SetSource(bytes, count);
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    Prepare(cinfo, error, source, this);
    uint32_t* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_RGB;
    if (cinfo.image_width > MaxImageSide || cinfo.image_height > MaxImageSide)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    const uint32_t width = cinfo.output_width;
    const uint32_t height = cinfo.output_height;
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, width * 3, 1);
    pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    if (!pixels)
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    while (cinfo.output_scanline < height) {
        const uint32_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        const JSAMPLE* in = row[0];
        uint32_t* out = pixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    image.width = width;
    image.height = height;
    image.pixels.reset(pixels);
    return true;
}

} // namespace kx::misc::imagelib
