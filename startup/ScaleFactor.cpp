// Qt's scale settings (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) and the desktop's DPI
// checked before the application object reads them.
#include "ScaleFactor.h"

#include "OneLine.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Whether Qt takes QT_SCREEN_SCALE_FACTORS over the desktop's DPI on every screen of SCREENS. Qt reads each
// entry that holds a number above 0 ("NAME=2" or, by its place among those entries, "2"), gives its factor
// to the screen so named or placed if there is one (the last one given wins), and only once some screen has
// been given a factor other than 1 does a screen's factor take the DPI's place, on that screen alone. A
// factor under 1 counts as 1, as some Qt 6 releases clamp it (6.4 applies it): the DPI is then checked, and
// the screen's factor still wins. "1" on every screen is scaling switched off, not the DPI replaced.
bool replacesTheDesktopDpi(const QString& text, const QStringList& screens)
{
    std::vector<bool> given(std::size_t(screens.size()), false);
    bool used = false;
    std::size_t place = 0;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        bool ok = false;
        const double factor = entry.mid(equals + 1).toDouble(&ok);
        if (!ok || !(factor > 0)) {
            continue;
        }
        const qsizetype screen = equals < 0 ? qsizetype(place) : screens.indexOf(entry.left(equals));
        ++place;
        if (screen >= 0 && screen < screens.size()) {
            given[std::size_t(screen)] = true;
            used = used || !qFuzzyCompare(std::max(factor, 1.0), 1.0);
        }
    }
    return used && std::all_of(given.begin(), given.end(), [](bool isGiven) { return isGiven; });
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

std::vector<DroppedSetting> unusableScaleSettings(const char* scaleFactor, const char* screenScaleFactors,
    const char* fontDpi, const std::optional<DesktopDpi>& desktop)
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

    // Screens' factors on every screen, and else the font resolution, replace the desktop's DPI.
    bool desktopReplaced = false;
    if (isGiven(screenScaleFactors)) {
        const std::optional<std::vector<double>> factors
            = readScreenScales(QString::fromLocal8Bit(screenScaleFactors));
        if (!factors) {
            drop(
                "QT_SCREEN_SCALE_FACTORS", screenScaleFactors, "each screen's factor is a number " + range());
        } else {
            desktopReplaced = desktop
                && replacesTheDesktopDpi(QString::fromLocal8Bit(screenScaleFactors), desktop->screens);
            for (const double factor : *factors) {
                if (!timesGlobal(factor)) {
                    drop("QT_SCREEN_SCALE_FACTORS", screenScaleFactors,
                        combined(scaleFactor, global * factor));
                    desktopReplaced = false;
                    break;
                }
            }
        }
    }

    const auto checkDpi = [&](const char* name, const char* value, std::optional<int> dpi) {
        if (!dpi) {
            drop(name, value,
                QStringLiteral("the font resolution is a whole number from %1 to %2")
                    .arg(LeastDpi)
                    .arg(MostDpi)
                    .toUtf8());
            return false;
        }
        if (!timesGlobal(double(*dpi) / BaseDpi)) {
            drop(name, value, combined(scaleFactor, global * *dpi / BaseDpi));
            return false;
        }
        return true;
    };
    if (isGiven(fontDpi) && checkDpi("QT_FONT_DPI", fontDpi, readDpi(fontDpi))) {
        desktopReplaced = true;
    }
    if (desktop && !desktopReplaced) {
        // As Qt's X11 plugin reads Xft.dpi: a decimal whole number, used when above 0.
        bool ok = false;
        const int dpi = desktop->value.toInt(&ok);
        if (ok && dpi > 0) {
            checkDpi(desktop->name, desktop->value.constData(),
                dpi >= LeastDpi && dpi <= MostDpi ? std::optional<int>(dpi) : std::nullopt);
        }
    }
    return dropped;
}

void dropUnusableScaleSettings(const CommandLine& commandLine)
{
    const std::optional<DesktopDpi> desktop = desktopDpi(commandLine);
    const std::vector<DroppedSetting> dropped = unusableScaleSettings(std::getenv("QT_SCALE_FACTOR"),
        std::getenv("QT_SCREEN_SCALE_FACTORS"), std::getenv("QT_FONT_DPI"), desktop);
    for (const DroppedSetting& setting : dropped) {
        std::fprintf(stderr, "%s\n", setting.line.constData());
        qunsetenv(setting.name);
    }
    for (const DroppedSetting& setting : dropped) {
        // Qt puts QT_FONT_DPI in the platform's place, so the desktop's value is not read.
        if (desktop && std::strcmp(setting.name, desktop->name) == 0) {
            qputenv("QT_FONT_DPI", QByteArray::number(BaseDpi));
        }
    }
    std::fflush(stderr);
}

}  // namespace divavadi
