// QT_SCALE_FACTOR checked before the application object reads it.
#include "ScaleFactor.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace divavadi {

void dropUnusableScaleFactor()
{
    const char* value = std::getenv("QT_SCALE_FACTOR");
    if (value == nullptr || *value == '\0') {
        return;
    }
    // Read as Qt reads it, so that what passes here is what Qt applies.
    bool ok = false;
    const double factor = QByteArray(value).toDouble(&ok);
    if (ok && std::isfinite(factor) && factor >= LeastScaleFactor && factor <= MostScaleFactor) {
        return;
    }
    // One line, whatever the value holds.
    QByteArray shown(value);
    for (char& byte : shown) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) {
            byte = '?';
        }
    }
    std::fprintf(stderr,
        "divavadi: QT_SCALE_FACTOR=%s is ignored: the scale factor is a number from %g to %g\n",
        shown.constData(), LeastScaleFactor, MostScaleFactor);
    std::fflush(stderr);
    // Qt's own call, which Windows has too, under the lock Qt reads the environment with.
    qunsetenv("QT_SCALE_FACTOR");
}

}  // namespace divavadi
