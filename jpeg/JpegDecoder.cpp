// JPEG decoding on libjpeg's decompressor, with its errors and warnings turned into a message.
#include "JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace divavadi {
namespace {

// A progressive file is decoded once per scan; a crafted one with thousands of tiny scans
// would keep the decoder busy for minutes, while real encoders write about ten.
constexpr int MaxJpegScans = 1000;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that libjpeg's pointer to it also points to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 100];
};

// Everything libjpeg and the decoder touch after setjmp lives here, in the caller's frame, so
// none of it is an automatic variable of the function that calls setjmp (those become
// indeterminate after a longjmp) and none of it has a destructor a longjmp would skip.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    unsigned char* pixels;  // malloc'd, rows of width * channels bytes
    int width;
    int height;
    int channels;
};

ErrorManager* errorsOf(j_common_ptr cinfo) { return reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void bail(ErrorManager* errors) { std::longjmp(errors->jump, 1); }

[[noreturn]] void onError(j_common_ptr cinfo)
{
    // libjpeg's own error_exit ends the process.
    ErrorManager* errors = errorsOf(cinfo);
    char text[JMSG_LENGTH_MAX] = {};
    errors->base.format_message(cinfo, text);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    bail(errors);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) {
        return;  // trace output
    }
    // A warning means corrupt or missing data, which libjpeg would paint grey and carry on with;
    // a half-grey picture is no better than none.
    ++cinfo->err->num_warnings;
    onError(cinfo);
}

void onProgress(j_common_ptr cinfo)
{
    auto* decompressor = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompressor->input_scan_number > MaxJpegScans) {
        ErrorManager* errors = errorsOf(cinfo);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", MaxJpegScans);
        bail(errors);
    }
}

// Decodes into state->pixels; on failure returns false with state->errors.message set and
// nothing left allocated. Only plain C data may be live in here: libjpeg longjmps through it.
bool decodeRaw(DecodeState* state, const unsigned char* data, unsigned long size)
{
    j_decompress_ptr cinfo = &state->cinfo;
    cinfo->err = jpeg_std_error(&state->errors.base);
    state->errors.base.error_exit = onError;
    state->errors.base.emit_message = onMessage;
    ErrorManager* errors = &state->errors;
    char* message = errors->message;
    const std::size_t messageSize = sizeof errors->message;

    if (setjmp(errors->jump) != 0) {
        // Harmless also before jpeg_create_decompress: cinfo starts zeroed, so there is nothing to free.
        jpeg_destroy_decompress(cinfo);
        std::free(state->pixels);
        state->pixels = nullptr;
        return false;
    }

    jpeg_create_decompress(cinfo);
    state->progress.progress_monitor = onProgress;
    cinfo->progress = &state->progress;
    jpeg_mem_src(cinfo, data, size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(message, messageSize, "no picture in the data");
        bail(errors);
    }

    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo->out_color_space = JCS_GRAYSCALE;
        state->channels = 1;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo->out_color_space = JCS_RGB;
        state->channels = 3;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        std::snprintf(message, messageSize, "CMYK pictures are not supported");
        bail(errors);
    default:
        std::snprintf(
            message, messageSize, "unsupported colour space with %d components", cinfo->num_components);
        bail(errors);
    }

    const unsigned long long width = cinfo->image_width;
    const unsigned long long height = cinfo->image_height;
    if (width > MaxJpegSide || height > MaxJpegSide || width * height > MaxJpegPixels) {
        std::snprintf(message, messageSize,
            "%llu x %llu pixels is too large (at most %d per side, %lld in all)", width, height, MaxJpegSide,
            MaxJpegPixels);
        bail(errors);
    }

    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != width || cinfo->output_height != height
        || cinfo->output_components != state->channels) {
        std::snprintf(message, messageSize, "unexpected output layout");
        bail(errors);
    }
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(state->channels);
    state->pixels = static_cast<unsigned char*>(std::malloc(stride * static_cast<std::size_t>(height)));
    if (state->pixels == nullptr) {
        std::snprintf(message, messageSize, "out of memory for %llu x %llu pixels", width, height);
        bail(errors);
    }
    state->width = static_cast<int>(width);
    state->height = static_cast<int>(height);

    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = state->pixels + static_cast<std::size_t>(cinfo->output_scanline) * stride;
        // The memory source never suspends, so no rows means the decoder is stuck.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            std::snprintf(message, messageSize, "the decoder returned no rows");
            bail(errors);
        }
    }
    // Reads on to the end marker, so a file cut short after its last row still warns here.
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

JpegResult decodeJpeg(const QByteArray& bytes)
{
    JpegResult result;
    DecodeState state {};
    if (!decodeRaw(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<unsigned long>(bytes.size()))) {
        result.error
            = QStringLiteral("Cannot decode the JPEG picture: ") + QString::fromLatin1(state.errors.message);
        return result;
    }
    const std::unique_ptr<unsigned char, FreeDeleter> pixels(state.pixels);

    QImage image(
        state.width, state.height, state.channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) {
        result.error = QStringLiteral("Cannot decode the JPEG picture: out of memory for %1 x %2 pixels")
                           .arg(state.width)
                           .arg(state.height);
        return result;
    }
    // QImage pads its rows to four bytes; the decoded rows are packed.
    const auto stride = static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.channels);
    for (int y = 0; y < state.height; ++y) {
        std::memcpy(image.scanLine(y), pixels.get() + static_cast<std::size_t>(y) * stride, stride);
    }
    result.image = std::move(image);
    return result;
}

}  // namespace divavadi
