// Decodes a JPEG picture held in memory into a QImage with libjpeg.
// Through libjpeg itself, not Qt's plugins: whatever is installed, a bad picture is refused with a reason.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace divavadi {

// Pictures beyond these are refused before any pixel memory is taken: the About picture is far
// smaller, and a corrupt header can claim up to 65500 x 65500.
inline constexpr int MaxJpegSide = 8192;
inline constexpr long long MaxJpegPixels = 4096LL * 4096LL;

struct JpegResult {
    QImage image;  // Format_RGB888 for colour pictures, Format_Grayscale8 for greyscale; null on failure
    QString error;  // one line saying why decoding failed; empty on success

    bool ok() const { return !image.isNull(); }
};

// Baseline and progressive JPEGs in YCbCr, RGB or greyscale decode; CMYK and YCCK are refused,
// and so is any file libjpeg warns about (a truncated file is only ever a warning to it).
JpegResult decodeJpeg(const QByteArray& bytes);

}  // namespace divavadi
