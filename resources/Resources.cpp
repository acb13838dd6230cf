// Registration of the icons compiled from icons.qrc.
#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated qInitResources_icons() where it is used; inside the namespace that
// would name a function that does not exist, so the call is made at global scope.
static void initIconsResource() { Q_INIT_RESOURCE(icons); }

void divavadi::initResources() { initIconsResource(); }
