// The compiled-in window icons: each path the windows use holds a PNG of the size its name gives.
#include "Resources.h"

#include <QFile>
#include <QObject>
#include <QTest>

namespace {

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    }
    return value;
}

}  // namespace

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void iconIsPngOfItsSize_data();
    void iconIsPngOfItsSize();
};

void ResourcesTest::initTestCase() { divavadi::initResources(); }

void ResourcesTest::iconIsPngOfItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64}) {
        QTest::addRow("%d", size) << QStringLiteral(":/divavadi/icons/divavadi-%1.png").arg(size) << size;
    }
}

void ResourcesTest::iconIsPngOfItsSize()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + " is not in the resources"));
    const QByteArray bytes = file.readAll();
    // Signature, then the IHDR chunk: length, "IHDR", width and height as 32-bit big-endian numbers.
    QVERIFY(bytes.size() > 24);
    QCOMPARE(bytes.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QCOMPARE(bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(bigEndian32(bytes, 16), quint32(size));
    QCOMPARE(bigEndian32(bytes, 20), quint32(size));
}

QTEST_GUILESS_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
