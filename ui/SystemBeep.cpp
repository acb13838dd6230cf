// The beep that answers a refused click.
#include "SystemBeep.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QApplication>
#endif

namespace divavadi {

void systemBeep()
{
#ifdef Q_OS_WIN
    // Type 0 is the sound scheme's default beep. Qt's Windows plugin makes the same call today; made
    // here, the sound does not hang on a detail of Qt's.
    ::MessageBeep(0);
#else
    QApplication::beep();
#endif
}

}  // namespace divavadi
