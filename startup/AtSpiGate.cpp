// A gate before Qt's AT-SPI adaptor: a text range past the text's ends is answered as an empty one.
#include "AtSpiGate.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace divavadi {

namespace {

// Where Qt's bridge serves every object, on the connection it names so (Qt 6.4 to 6.8).
const char* const ConnectionName = "a11y";
const char* const ObjectsPath = "/org/a11y/atspi/accessible";

// The object a path names, as Qt's adaptor finds it: its unique id after the last slash.
QAccessibleInterface* interfaceAt(const QString& path)
{
    bool isId = false;
    const auto id
        = static_cast<QAccessible::Id>(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUInt(&isId));
    return isId ? QAccessible::accessibleInterface(id) : nullptr;
}

// Offsets a text has: 0 to its length; -1 as the end means the length, as AT-SPI has it.
bool rangeInside(QAccessibleInterface* iface, int start, int end)
{
    QAccessibleTextInterface* text = iface != nullptr ? iface->textInterface() : nullptr;
    if (text == nullptr) {
        return true;
    }
    const int length = text->characterCount();
    if (end == -1) {
        end = length;
    }
    return start >= 0 && start <= end && end <= length;
}

class AtSpiGate : public QDBusVirtualObject {
public:
    explicit AtSpiGate(QDBusVirtualObject* qtAdaptor) : QDBusVirtualObject(qtAdaptor), qtAdaptor_(qtAdaptor)
    {
    }

    QString introspect(const QString& path) const override
    {
        return qtAdaptor_ ? qtAdaptor_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (qtAdaptor_ == nullptr) {
            return false;
        }
        if (message.member() == QLatin1String("GetRangeExtents")
            && message.interface() == QLatin1String("org.a11y.atspi.Text") && message.arguments().size() >= 2
            && !rangeInside(interfaceAt(message.path()), message.arguments().at(0).toInt(),
                message.arguments().at(1).toInt())) {
            // What Qt answers for an empty range.
            connection.send(message.createReply(QVariantList {-1, -1, 0, 0}));
            return true;
        }
        return qtAdaptor_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> qtAdaptor_;
};

// Puts the gate in the adaptor's place, once Qt has registered it; at most once a connection.
void closeGate()
{
    QDBusConnection bus(QString::fromLatin1(ConnectionName));
    if (!bus.isConnected()) {
        return;
    }
    const QString path = QString::fromLatin1(ObjectsPath);
    auto* qtAdaptor = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
    if (qtAdaptor == nullptr || dynamic_cast<AtSpiGate*>(qtAdaptor) != nullptr) {
        return;
    }
    bus.unregisterObject(path, QDBusConnection::UnregisterTree);
    auto* gate = new AtSpiGate(qtAdaptor);
    if (!bus.registerVirtualObject(path, gate, QDBusConnection::SubPath)) {
        // Never without an adaptor: Qt's own goes back.
        delete gate;
        bus.registerVirtualObject(path, qtAdaptor, QDBusConnection::SubPath);
    }
}

// Qt activates its bridge when it finds the bus, then registers its adaptor in the same call: the gate
// follows once that call has returned.
class ActivationWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active) {
            QTimer::singleShot(0, closeGate);
        }
    }
};

}  // namespace

void guardAtSpiCalls()
{
    static ActivationWatch watch;
    static const bool installed = [] {
        QAccessible::installActivationObserver(&watch);
        return true;
    }();
    Q_UNUSED(installed);
    QTimer::singleShot(0, closeGate);
}

}  // namespace divavadi
