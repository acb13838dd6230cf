// Tests of the JPEG decoder: the About picture, small fixtures, pictures at the size limits, broken input.
#include "JpegDecoder.h"
#include "Resources.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QtTest>

#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

using divavadi::decodeJpeg;
using divavadi::JpegResult;
using divavadi::MaxJpegPixels;
using divavadi::MaxJpegSide;

namespace {

const char* const AboutPicture = ":/divavadi/about.jpg";

QByteArray readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot open %s", qPrintable(path));
    }
    return file.readAll();
}

// Offset of the segment that starts with `marker` (0xFFxx) among the segments before the scan data.
int segmentOffset(const QByteArray& jpeg, unsigned char marker)
{
    int at = 2;  // after the start-of-image marker
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        if (static_cast<unsigned char>(jpeg[at + 1]) == marker) {
            return at;
        }
        const int length
            = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
    }
    qFatal("marker 0xFF%02X not found", marker);
    return -1;
}

// The baseline frame header holds the height, then the width, each as two big-endian bytes.
QByteArray withDimensions(QByteArray jpeg, int width, int height)
{
    const int sof = segmentOffset(jpeg, 0xC0);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

QByteArray randomBytes(int count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(byte(generator));
    }
    return bytes;
}

// The headers of `jpeg` up to and including its first scan header, then random entropy-coded data.
QByteArray withRandomScanData(const QByteArray& jpeg, int count, unsigned seed)
{
    const int sos = segmentOffset(jpeg, 0xDA);
    const int length
        = (static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]);
    return jpeg.left(sos + 2 + length) + randomBytes(count, seed) + QByteArray("\xFF\xD9", 2);
}

QByteArray cutTo(const QByteArray& bytes, double fraction)
{
    return bytes.left(static_cast<qsizetype>(static_cast<double>(bytes.size()) * fraction));
}

// libjpeg's compressor writing into memory; the caller sets the picture up between the two calls.
class MemoryEncoder {
public:
    MemoryEncoder(int width, int height, int components)
    {
        cinfo.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &out_, &outSize_);
        cinfo.image_width = static_cast<JDIMENSION>(width);
        cinfo.image_height = static_cast<JDIMENSION>(height);
        cinfo.input_components = components;
        cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
        jpeg_set_defaults(&cinfo);
    }
    MemoryEncoder(const MemoryEncoder&) = delete;
    MemoryEncoder& operator=(const MemoryEncoder&) = delete;
    ~MemoryEncoder()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(out_);
    }

    QByteArray finish()
    {
        jpeg_finish_compress(&cinfo);
        return {reinterpret_cast<const char*>(out_), static_cast<qsizetype>(outSize_)};
    }

    jpeg_compress_struct cinfo {};

private:
    jpeg_error_mgr errors_ {};
    unsigned char* out_ = nullptr;
    unsigned long outSize_ = 0;
};

// A 16 x 16 progressive JPEG whose every component is sent one coefficient at a time, each in
// eleven successive-approximation steps (point transform 10 down to 0): 704 scans per component.
QByteArray encodeWithAllScans(int components)
{
    constexpr int side = 16;
    constexpr int maxPointTransform = 10;
    MemoryEncoder encoder(side, side, components);
    jpeg_compress_struct& cinfo = encoder.cinfo;

    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < components; ++c) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            for (int al = maxPointTransform; al >= 0; --al) {
                const int ah = al == maxPointTransform ? 0 : al + 1;
                scans.push_back(jpeg_scan_info {1, {c, 0, 0, 0}, k, k, ah, al});
            }
        }
    }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());

    std::vector<unsigned char> pixels(static_cast<std::size_t>(side * side * components));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>(i * 7);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(cinfo.next_scanline) * side * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    return encoder.finish();
}

// A greyscale baseline picture of that size, one row at a time so that only the output is held: dark,
// with a light band along the right and bottom edges, so that a decode cut short shows.
QByteArray encodeGrey(int width, int height)
{
    MemoryEncoder encoder(width, height, 1);
    jpeg_compress_struct& cinfo = encoder.cinfo;
    jpeg_set_quality(&cinfo, 50, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width));
    while (cinfo.next_scanline < cinfo.image_height) {
        const bool bottom = static_cast<int>(cinfo.next_scanline) >= height - 8;
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x)] = bottom || x >= width - 8 ? 200 : 60;
        }
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&cinfo, &rows, 1);
    }
    return encoder.finish();
}

bool hasColor(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() != c.green() || c.green() != c.blue()) {
                return true;
            }
        }
    }
    return false;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

}  // namespace

class JpegDecoderTest : public QObject {
    Q_OBJECT

private slots:
    // The game's own picture comes from the resources library, as the About window reaches it.
    void initTestCase() { divavadi::initResources(); }
    void decodesAcceptedFiles_data();
    void decodesAcceptedFiles();
    void decodedColors_data();
    void decodedColors();
    void agreesWithQtsOwnReader_data();
    void agreesWithQtsOwnReader();
    void refusesBrokenInput_data();
    void refusesBrokenInput();
    void acceptsManyScansUpToTheLimit();
    void sizeLimitsAreExact_data();
    void sizeLimitsAreExact();
};

void JpegDecoderTest::decodesAcceptedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("color");

    QTest::newRow("About picture, baseline")
        << AboutPicture << QSize(249, 162) << QImage::Format_RGB888 << true;
    QTest::newRow("progressive colour")
        << ":/fixtures/progressive.jpg" << QSize(16, 16) << QImage::Format_RGB888 << true;
    QTest::newRow("greyscale") << ":/fixtures/grey.jpg" << QSize(16, 16) << QImage::Format_Grayscale8
                               << false;
}

void JpegDecoderTest::decodesAcceptedFiles()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(bool, color);

    const JpegResult result = decodeJpeg(readResource(path));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.image.size(), size);
    QCOMPARE(result.image.format(), format);
    QCOMPARE(hasColor(result.image), color);
}

void JpegDecoderTest::decodedColors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");

    // Centres of flat areas the drawing scripts paint, away from edges where JPEG smears colour.
    QTest::newRow("About: red tile") << AboutPicture << QPoint(35, 35) << QColor("#d23c3c");
    QTest::newRow("About: teal tile") << AboutPicture << QPoint(131, 35) << QColor("#2f9e8f");
    QTest::newRow("About: blank cell") << AboutPicture << QPoint(131, 131) << QColor("#4a3322");
    QTest::newRow("About: sun") << AboutPicture << QPoint(205, 48) << QColor("#ffd84a");
    QTest::newRow("About: hills") << AboutPicture << QPoint(235, 150) << QColor("#2d5a3a");
    QTest::newRow("progressive: red half")
        << ":/fixtures/progressive.jpg" << QPoint(2, 8) << QColor("#e02020");
    QTest::newRow("progressive: blue half")
        << ":/fixtures/progressive.jpg" << QPoint(13, 8) << QColor("#2040e0");
    QTest::newRow("greyscale: dark top") << ":/fixtures/grey.jpg" << QPoint(8, 0) << QColor("#202020");
    QTest::newRow("greyscale: light bottom") << ":/fixtures/grey.jpg" << QPoint(8, 15) << QColor("#e0e0e0");
}

void JpegDecoderTest::decodedColors()
{
    QFETCH(QString, path);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);

    const JpegResult result = decodeJpeg(readResource(path));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QColor actual = result.image.pixelColor(at);
    constexpr int tolerance = 16;
    QVERIFY2(std::abs(actual.red() - expected.red()) <= tolerance
            && std::abs(actual.green() - expected.green()) <= tolerance
            && std::abs(actual.blue() - expected.blue()) <= tolerance,
        qPrintable(QStringLiteral("got %1, expected about %2").arg(actual.name(), expected.name())));
}

void JpegDecoderTest::agreesWithQtsOwnReader_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("About picture") << AboutPicture;
    QTest::newRow("progressive colour") << ":/fixtures/progressive.jpg";
    QTest::newRow("greyscale") << ":/fixtures/grey.jpg";
}

// Every pixel, not just a few spots: a row or channel mix-up anywhere shows here.
void JpegDecoderTest::agreesWithQtsOwnReader()
{
    QFETCH(QString, path);
    const QByteArray bytes = readResource(path);
    // Qt's JPEG plugin comes with Qt Gui itself, so a missing one is a broken setup, not a skip.
    QImage reference;
    QVERIFY2(reference.loadFromData(bytes, "JPEG"), "Qt's own JPEG reader cannot read the file");

    const JpegResult result = decodeJpeg(bytes);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.image.size(), reference.size());
    // Both run libjpeg; the margin is for a Qt that picks a faster IDCT, which moves a pixel a step or two.
    const int difference = largestChannelDifference(result.image, reference);
    QVERIFY2(difference <= 3, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

void JpegDecoderTest::refusesBrokenInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expectedInError");  // empty: any reason will do

    const QByteArray about = readResource(AboutPicture);
    const QByteArray progressive = readResource(":/fixtures/progressive.jpg");
    const QString cutShort = QStringLiteral("Premature end of JPEG file");
    const QString tooLarge = QStringLiteral("too large");

    QTest::newRow("empty") << QByteArray() << QStringLiteral("Empty input");
    QTest::newRow("start-of-image marker only") << QByteArray("\xFF\xD8\xFF", 3) << cutShort;
    QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1A\n", 8) << QStringLiteral("Not a JPEG file");
    QTest::newRow("cut to 10%") << cutTo(about, 0.1) << cutShort;
    QTest::newRow("cut to 50%") << cutTo(about, 0.5) << cutShort;
    QTest::newRow("cut to 90%") << cutTo(about, 0.9) << cutShort;
    // Every row is there; only the end-of-image marker is missing.
    QTest::newRow("last 2 bytes removed") << about.chopped(2) << cutShort;
    QTest::newRow("progressive cut to 50%") << cutTo(progressive, 0.5) << cutShort;
    QTest::newRow("random bytes") << randomBytes(4096, 15) << QString();
    QTest::newRow("random scan data") << withRandomScanData(about, 3000, 15) << QString();
    QTest::newRow("claims 65500 x 65500")
        << withDimensions(about, 65500, 65500) << QStringLiteral("65500 x 65500");
    QTest::newRow("width over 8192") << withDimensions(about, 8193, 16) << tooLarge;
    QTest::newRow("height over 8192") << withDimensions(about, 16, 8193) << tooLarge;
    QTest::newRow("4097 x 4097, too many pixels") << withDimensions(about, 4097, 4097) << tooLarge;
    QTest::newRow("zero height") << withDimensions(about, 249, 0) << QString();
    QTest::newRow("CMYK") << readResource(":/fixtures/cmyk.jpg") << QStringLiteral("CMYK");
    QTest::newRow("2112 scans") << encodeWithAllScans(3) << QStringLiteral("more than 1000 scans");
}

void JpegDecoderTest::refusesBrokenInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expectedInError);

    const JpegResult result = decodeJpeg(bytes);
    QVERIFY(!result.ok());
    QVERIFY(result.image.isNull());
    QVERIFY(!result.error.isEmpty());
    QVERIFY2(!result.error.contains(QLatin1Char('\n')), qPrintable(result.error));
    QVERIFY2(result.error.contains(expectedInError), qPrintable(result.error));
}

// 704 scans is a legal progression for one component and stays under the scan limit.
void JpegDecoderTest::acceptsManyScansUpToTheLimit()
{
    const JpegResult result = decodeJpeg(encodeWithAllScans(1));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.image.size(), QSize(16, 16));
    QCOMPARE(result.image.format(), QImage::Format_Grayscale8);
}

void JpegDecoderTest::sizeLimitsAreExact_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");

    static_assert(MaxJpegSide == 8192 && MaxJpegPixels == 8192LL * 2048LL);
    QTest::newRow("8192 wide") << 8192 << 16 << true;
    QTest::newRow("8192 high") << 16 << 8192 << true;
    QTest::newRow("8192 x 2048: the side and the pixel count at their limits") << 8192 << 2048 << true;
    QTest::newRow("4096 x 4096: the pixel count at its limit") << 4096 << 4096 << true;
    QTest::newRow("8193 wide") << 8193 << 16 << false;
    QTest::newRow("8193 high") << 16 << 8193 << false;
    QTest::newRow("8192 x 2049: one row of pixels too many") << 8192 << 2049 << false;
    QTest::newRow("4097 x 4096: one column of pixels too many") << 4097 << 4096 << false;
}

// Real pictures, not edited headers: the limits let through every picture up to them and none beyond.
void JpegDecoderTest::sizeLimitsAreExact()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);

    const JpegResult result = decodeJpeg(encodeGrey(width, height));
    if (!accepted) {
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QStringLiteral("%1 x %2 pixels is too large").arg(width).arg(height)),
            qPrintable(result.error));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.image.size(), QSize(width, height));
    QCOMPARE(result.image.format(), QImage::Format_Grayscale8);
    // Every row came out: the light corner is there, the dark start is not washed over.
    QVERIFY2(std::abs(qGray(result.image.pixel(width - 1, height - 1)) - 200) <= 8,
        qPrintable(QString::number(qGray(result.image.pixel(width - 1, height - 1)))));
    QVERIFY2(std::abs(qGray(result.image.pixel(0, 0)) - 60) <= 8,
        qPrintable(QString::number(qGray(result.image.pixel(0, 0)))));
}

QTEST_GUILESS_MAIN(JpegDecoderTest)
#include "JpegDecoderTest.moc"
