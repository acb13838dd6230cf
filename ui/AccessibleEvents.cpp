// The windows' accessibility events, on their way to Qt past the tests' ear.
#include "AccessibleEvents.h"

#include <QAccessible>

#include <utility>

namespace divavadi {

namespace {

std::function<void(QAccessibleEvent&)>& watcher()
{
    static std::function<void(QAccessibleEvent&)> watch;
    return watch;
}

}  // namespace

void sendAccessibleEvent(QAccessibleEvent& event)
{
    if (watcher()) {
        watcher()(event);
    }
    QAccessible::updateAccessibility(&event);
}

void watchAccessibleEvents(std::function<void(QAccessibleEvent&)> watch) { watcher() = std::move(watch); }

}  // namespace divavadi
