// Qt's scale settings (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) checked before the
// application object reads them.
#include "ScaleFactor.h"

#include "OneLine.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace divavadi {

namespace {

bool isGiven(const char* value) { return value != nullptr && *value != '\0'; }

bool isUsableScale(double factor)
{
    return std::isfinite(factor) && factor >= LeastScale && factor <= MostScale;
}

// Read as Qt reads it, so that what passes here is what Qt applies.
std::optional<double> readScale(const QString& text)
{
    bool ok = false;
    const double factor = text.toDouble(&ok);
    return ok && isUsableScale(factor) ? std::optional<double>(factor) : std::nullopt;
}

// The factors of every screen named or counted, each after its last '='; empty entries, which Qt
// skips, are skipped. Nothing when any factor cannot be used.
std::optional<std::vector<double>> readScreenScales(const QString& text)
{
    std::vector<double> factors;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.isEmpty()) {
            continue;
        }
        const std::optional<double> factor = readScale(entry.mid(entry.lastIndexOf(QLatin1Char('=')) + 1));
        if (!factor) {
            return std::nullopt;
        }
        factors.push_back(*factor);
    }
    return factors;
}

// Qt reads it as a C integer, 0x60 and 0140 included.
std::optional<int> readDpi(const char* value)
{
    bool ok = false;
    const int dpi = QByteArray(value).toInt(&ok, 0);
    return ok && dpi >= LeastDpi && dpi <= MostDpi ? std::optional<int>(dpi) : std::nullopt;
}

QByteArray shown(const char* name, const char* value)
{
    return QByteArray(name) + '=' + oneLine(QString::fromLocal8Bit(value));
}

QByteArray range() { return QStringLiteral("from %1 to %2").arg(LeastScale).arg(MostScale).toUtf8(); }

QByteArray combined(const char* scaleFactor, double scale)
{
    return "with " + shown("QT_SCALE_FACTOR", scaleFactor) + " the windows would be drawn at "
        + QByteArray::number(scale, 'g', 3) + ", and the scale is a number " + range();
}

}  // namespace

std::vector<DroppedSetting> unusableScaleSettings(
    const char* scaleFactor, const char* screenScaleFactors, const char* fontDpi)
{
    std::vector<DroppedSetting> dropped;
    const auto drop = [&dropped](const char* name, const char* value, const QByteArray& why) {
        dropped.push_back({name, "divavadi: " + shown(name, value) + " is ignored: " + why});
    };

    double global = 1;
    if (isGiven(scaleFactor)) {
        if (const std::optional<double> factor = readScale(QString::fromLocal8Bit(scaleFactor))) {
            global = *factor;
        } else {
            drop("QT_SCALE_FACTOR", scaleFactor, "the scale factor is a number " + range());
            scaleFactor = nullptr;
        }
    }
    // The global factor multiplies each screen's, be it set or taken from the resolution.
    const auto timesGlobal = [global](double factor) { return isUsableScale(global * factor); };

    if (isGiven(screenScaleFactors)) {
        const std::optional<std::vector<double>> factors
            = readScreenScales(QString::fromLocal8Bit(screenScaleFactors));
        if (!factors) {
            drop(
                "QT_SCREEN_SCALE_FACTORS", screenScaleFactors, "each screen's factor is a number " + range());
        } else {
            for (const double factor : *factors) {
                if (!timesGlobal(factor)) {
                    drop("QT_SCREEN_SCALE_FACTORS", screenScaleFactors,
                        combined(scaleFactor, global * factor));
                    break;
                }
            }
        }
    }

    if (isGiven(fontDpi)) {
        if (const std::optional<int> dpi = readDpi(fontDpi); !dpi) {
            drop("QT_FONT_DPI", fontDpi,
                QStringLiteral("the font resolution is a whole number from %1 to %2")
                    .arg(LeastDpi)
                    .arg(MostDpi)
                    .toUtf8());
        } else if (!timesGlobal(double(*dpi) / BaseDpi)) {
            drop("QT_FONT_DPI", fontDpi, combined(scaleFactor, global * *dpi / BaseDpi));
        }
    }
    return dropped;
}

void dropUnusableScaleSettings()
{
    const std::vector<DroppedSetting> dropped = unusableScaleSettings(
        std::getenv("QT_SCALE_FACTOR"), std::getenv("QT_SCREEN_SCALE_FACTORS"), std::getenv("QT_FONT_DPI"));
    for (const DroppedSetting& setting : dropped) {
        std::fprintf(stderr, "%s\n", setting.line.constData());
        qunsetenv(setting.name);
    }
    std::fflush(stderr);
}

}  // namespace divavadi
