// Before and beside Qt's AT-SPI adaptor: text calls with an offset outside their text refused, and the
// registry's news of listeners heard in every form.
#include "AtSpiGate.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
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

// Where a text call's offsets are among its arguments: one offset, or a start and an end; and whether
// the offset must stand on a character, short of the text's end.
struct TextCall {
    const char* member = nullptr;
    int first = 0;
    bool range = false;
    bool onCharacter = false;
};
constexpr TextCall TextCalls[] = {
    {"GetRangeExtents", 0, true},
    {"GetText", 0, true},
    {"AddSelection", 0, true},
    {"SetSelection", 1, true},
    {"ScrollSubstringTo", 0, true},
    {"ScrollSubstringToPoint", 0, true},
    // Qt's word and sentence at the text's end look for a next boundary for ever.
    {"GetStringAtOffset", 0, false, true},
    {"GetTextAtOffset", 0, false, true},
    {"GetTextBeforeOffset", 0, false},
    {"GetTextAfterOffset", 0, false},
    {"GetCharacterAtOffset", 0, false},
    {"GetCharacterExtents", 0, false},
    {"GetAttributeRun", 0, false},
    {"GetAttributes", 0, false},
    {"GetAttributeValue", 0, false},
    {"SetCaretOffset", 0, false},
};

// Whether a text call's offsets lie in its text: 0 to its length; an end of -1 is the length, as AT-SPI
// has it. Qt's adaptor passes them on unchecked, and its widgets' texts loop on some.
bool offsetsInside(const QDBusMessage& message)
{
    if (message.interface() != QLatin1String("org.a11y.atspi.Text")) {
        return true;
    }
    for (const TextCall& call : TextCalls) {
        if (message.member() != QLatin1String(call.member)) {
            continue;
        }
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < call.first + (call.range ? 2 : 1)) {
            return true;
        }
        QAccessibleInterface* iface = interfaceAt(message.path());
        QAccessibleTextInterface* text = iface != nullptr ? iface->textInterface() : nullptr;
        if (text == nullptr) {
            return true;
        }
        const int length = text->characterCount();
        const int start = arguments.at(call.first).toInt();
        if (!call.range) {
            return start >= 0 && (call.onCharacter ? start < length : start <= length);
        }
        int end = arguments.at(call.first + 1).toInt();
        if (end == -1) {
            end = length;
        }
        return start >= 0 && start <= end && end <= length;
    }
    return true;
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
        if (!offsetsInside(message)) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("The offsets are outside the text.")));
            return true;
        }
        return qtAdaptor_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> qtAdaptor_;
};

// Qt's adaptor sends the events a client listens for, and asks the registry again whenever a client
// registers a listener; but it hears the registry's news only with a bus and a path, while at-spi2-core
// 2.56 adds the event's properties, so Qt 6.8 never heard of a screen reader started after the game and
// sent it nothing. This hears the news whatever its arguments and has Qt's adaptor ask again.
class ListenerNews : public QObject {
    Q_OBJECT
public:
    ListenerNews(QDBusConnection bus, QObject* qtAdaptor) : QObject(qtAdaptor), qtAdaptor_(qtAdaptor)
    {
        for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"}) {
            bus.connect(QString(), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QString::fromLatin1(signal), this,
                SLOT(heard(QDBusMessage)));
        }
    }

public slots:
    void heard(const QDBusMessage& /*news*/)
    {
        QMetaObject::invokeMethod(qtAdaptor_, "eventListenerRegistered", Qt::DirectConnection,
            Q_ARG(QString, QString()), Q_ARG(QString, QString()));
    }

private:
    QObject* qtAdaptor_;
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
    new ListenerNews(bus, qtAdaptor);
}

// Qt activates its bridge when it finds the bus, then registers its adaptor in the same call: the gate
// follows once that call has returned, from the event loop.
class GateKeeper : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit GateKeeper(QObject* parent) : QObject(parent) { QAccessible::installActivationObserver(this); }
    ~GateKeeper() override { QAccessible::removeActivationObserver(this); }
    GateKeeper(const GateKeeper&) = delete;
    GateKeeper& operator=(const GateKeeper&) = delete;

    void accessibilityActiveChanged(bool active) override
    {
        if (active) {
            closeSoon();
        }
    }
    void closeSoon() { QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection); }

public slots:
    void close() { closeGate(); }
};

}  // namespace

void guardAtSpiCalls()
{
    static QPointer<GateKeeper> keeper;
    if (keeper == nullptr) {
        keeper = new GateKeeper(QCoreApplication::instance());
    }
    keeper->closeSoon();
}

}  // namespace divavadi

#include "AtSpiGate.moc"
