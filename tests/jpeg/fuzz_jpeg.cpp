// libFuzzer entry point: any bytes must decode within the size limits or fail with a reason.
#include "JpegDecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Decodes the fuzzer's bytes and checks the result from both sides: a success needs an allowed
// size, a known format and no error text, a failure needs an error text and a null image. Anything
// else aborts, which libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // fromRawData makes no copy, so bytes must not outlive this call's data.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const divavadi::JpegResult result = divavadi::decodeJpeg(bytes);
    if (result.ok()) {
        const QImage& image = result.image;
        const bool withinLimits = image.width() > 0 && image.height() > 0
            && image.width() <= divavadi::MaxJpegSide && image.height() <= divavadi::MaxJpegSide
            && static_cast<long long>(image.width()) * image.height() <= divavadi::MaxJpegPixels;
        const bool knownFormat
            = image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Grayscale8;
        if (!withinLimits || !knownFormat || !result.error.isEmpty()) {
            std::abort();
        }
    } else if (result.error.isEmpty() || !result.image.isNull()) {
        std::abort();
    }
    return 0;
}
