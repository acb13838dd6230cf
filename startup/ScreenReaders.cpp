// Qt's accessibility bridge made to join the accessibility bus whenever there is one.
#include "ScreenReaders.h"

#include <QByteArray>
#include <QtGlobal>

namespace divavadi {

void followScreenReaders()
{
    // Read by Qt when the bus is found, which can be long after start-up: it stays in the environment.
    static const char* const AlwaysOn = "QT_LINUX_ACCESSIBILITY_ALWAYS_ON";
    if (!qEnvironmentVariableIsSet(AlwaysOn)) {
        qputenv(AlwaysOn, QByteArrayLiteral("1"));
    }
}

}  // namespace divavadi
