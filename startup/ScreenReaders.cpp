// Qt's accessibility bridge made to join the accessibility bus whenever a screen reader may need it.
#include "ScreenReaders.h"

#include <QByteArray>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QtGlobal>

namespace divavadi {

bool qtFollowsScreenReaders(const QVersionNumber& qt) { return qt >= QVersionNumber(6, 8); }

void followScreenReaders()
{
    // Qt 6.8 hears the desktop's accessibility status change and joins or leaves as it says: nothing to
    // do there, and a desktop without a screen reader does not pay for the bridge.
    if (qtFollowsScreenReaders(QLibraryInfo::version())) {
        return;
    }
    // Read by Qt when the bus is found, which can be long after start-up: it stays in the environment.
    static const char* const AlwaysOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    if (!qEnvironmentVariableIsSet(AlwaysOn)) {
        qputenv(AlwaysOn, QByteArrayLiteral("1"));
    }
}

}  // namespace divavadi
