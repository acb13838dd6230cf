// Registration of the compiled-in files, and the program icon built from them.
#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated qInitResources_NAME() where it is used; inside the namespace that
// would name a function that does not exist, so the calls are made at global scope.
static bool registerResources()
{
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(about);
    return true;
}

void divavadi::initResources()
{
    static const bool registered = registerResources();
    Q_UNUSED(registered);
}

QIcon divavadi::programIcon()
{
    initResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        icon.addFile(QStringLiteral(":/divavadi/icons/divavadi-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
