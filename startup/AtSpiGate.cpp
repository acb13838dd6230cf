// Before and beside Qt's AT-SPI adaptor: every call checked by the gate's rules before Qt sees it, the
// registry's news heard from the registry alone, and the game embedded again in a registry that restarts.
#include "AtSpiGate.h"

#include "AtSpiRules.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

namespace divavadi {

namespace {

// Where Qt's bridge serves every object, on the connection it names so (Qt 6.4 to 6.8).
const char* const ConnectionName = "a11y";
const char* const ObjectsPath = "/org/a11y/atspi/accessible";
const char* const RootPath = "/org/a11y/atspi/accessible/root";
const char* const NullPath = "/org/a11y/atspi/null";
const char* const RegistryName = "org.a11y.atspi.Registry";
const char* const RegistryPath = "/org/a11y/atspi/registry";

// An object as AT-SPI names it: the bus name that serves it and its path, (so).
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

}  // namespace divavadi

Q_DECLARE_METATYPE(divavadi::ObjectReference)

namespace divavadi {

namespace {

// The object a path names, as Qt's adaptor finds it: the application at the root, any other by the unique
// id after the prefix.
QAccessibleInterface* interfaceAt(const QString& path)
{
    if (path == QLatin1String(RootPath)) {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    const QString prefix = QString::fromLatin1(ObjectsPath) + QLatin1Char('/');
    if (!path.startsWith(prefix)) {
        return nullptr;
    }
    bool isId = false;
    const auto id = static_cast<QAccessible::Id>(path.mid(prefix.size()).toUInt(&isId));
    return isId ? QAccessible::accessibleInterface(id) : nullptr;
}

QString pathOf(QAccessibleInterface* iface)
{
    if (iface == nullptr || !iface->isValid()) {
        return QString::fromLatin1(NullPath);
    }
    if (iface->role() == QAccessible::Application) {
        return QString::fromLatin1(RootPath);
    }
    return QString::fromLatin1(ObjectsPath) + QLatin1Char('/')
        + QString::number(QAccessible::uniqueId(iface));
}

QVariant referenceTo(QAccessibleInterface* iface, const QDBusConnection& connection)
{
    return QVariant::fromValue(ObjectReference {connection.baseService(), QDBusObjectPath(pathOf(iface))});
}

// The actions Qt's adaptor offers: the object's own, and a value's increase and decrease.
QStringList actionsOf(QAccessibleInterface* iface)
{
    QStringList names;
    if (QAccessibleActionInterface* actions = iface->actionInterface()) {
        names = actions->actionNames();
    }
    if (iface->valueInterface() != nullptr) {
        for (const QString& name :
            {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()}) {
            if (!names.contains(name)) {
                names.append(name);
            }
        }
    }
    return names;
}

// The facts the rules need, and the interfaces as Qt's adaptor serves them: Component on every object,
// as Qt answers it on every one, Table on a table only (Qt's reads a cell's table interface, which is none).
AtSpiObject factsOf(QAccessibleInterface* iface)
{
    AtSpiObject object;
    object.interfaces
        = {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("org.a11y.atspi.Component")};
    object.children = iface->childCount();
    if (iface->role() == QAccessible::Application) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Application");
    }
    object.actions = static_cast<int>(actionsOf(iface).size());
    if (iface->actionInterface() != nullptr || iface->valueInterface() != nullptr) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Action");
    }
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Text");
        object.characters = text->characterCount();
        object.textSelections = text->selectionCount();
        if (iface->editableTextInterface() != nullptr) {
            object.interfaces << QStringLiteral("org.a11y.atspi.EditableText");
        }
    }
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Value");
        object.minimumValue = value->minimumValue().toDouble();
        object.maximumValue = value->maximumValue().toDouble();
    }
    if (QAccessibleTableInterface* table = iface->tableInterface()) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Table");
        object.rows = table->rowCount();
        object.columns = table->columnCount();
    }
    if (iface->tableCellInterface() != nullptr) {
        object.interfaces << QStringLiteral("org.a11y.atspi.TableCell");
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (QAccessibleSelectionInterface* selection = iface->selectionInterface()) {
        object.interfaces << QStringLiteral("org.a11y.atspi.Selection");
        object.selectedChildren = selection->selectedItemCount();
    }
#endif
    return object;
}

// Properties.GetAll, which Qt's adaptor reads as a Get of a second argument that is not there: each
// property read as Qt's adaptor reads it for a Get.
QVariantMap allProperties(QAccessibleInterface* iface, const QString& interface,
    const QDBusConnection& connection, const QVariant& applicationId)
{
    QVariantMap all;
    const QString name = interface.mid(interface.lastIndexOf(QLatin1Char('.')) + 1);
    if (name == QLatin1String("Accessible")) {
        all[QStringLiteral("Name")] = iface->text(QAccessible::Name);
        all[QStringLiteral("Description")] = iface->text(QAccessible::Description);
        QAccessibleInterface* parent = iface->parent();
        all[QStringLiteral("Parent")] = parent != nullptr
            ? referenceTo(parent, connection)
            : QVariant::fromValue(ObjectReference {connection.baseService(), QDBusObjectPath(NullPath)});
        all[QStringLiteral("ChildCount")] = iface->childCount();
    } else if (name == QLatin1String("Application")) {
        all[QStringLiteral("ToolkitName")] = QStringLiteral("Qt");
        all[QStringLiteral("Version")] = QString::fromLatin1(qVersion());
        if (applicationId.isValid()) {
            all[QStringLiteral("Id")] = applicationId;
        }
    } else if (name == QLatin1String("Action")) {
        all[QStringLiteral("NActions")] = static_cast<int>(actionsOf(iface).size());
    } else if (name == QLatin1String("Text")) {
        all[QStringLiteral("CharacterCount")] = iface->textInterface()->characterCount();
        all[QStringLiteral("CaretOffset")] = iface->textInterface()->cursorPosition();
    } else if (name == QLatin1String("Value")) {
        QAccessibleValueInterface* value = iface->valueInterface();
        all[QStringLiteral("MinimumValue")] = value->minimumValue().toDouble();
        all[QStringLiteral("MaximumValue")] = value->maximumValue().toDouble();
        all[QStringLiteral("MinimumIncrement")] = value->minimumStepSize().toDouble();
        all[QStringLiteral("CurrentValue")] = value->currentValue().toDouble();
    } else if (name == QLatin1String("Table")) {
        QAccessibleTableInterface* table = iface->tableInterface();
        all[QStringLiteral("NRows")] = table->rowCount();
        all[QStringLiteral("NColumns")] = table->columnCount();
        all[QStringLiteral("NSelectedRows")] = table->selectedRowCount();
        all[QStringLiteral("NSelectedColumns")] = table->selectedColumnCount();
        all[QStringLiteral("Caption")] = referenceTo(table->caption(), connection);
        all[QStringLiteral("Summary")] = referenceTo(table->summary(), connection);
    } else if (name == QLatin1String("TableCell")) {
        QAccessibleTableCellInterface* cell = iface->tableCellInterface();
        all[QStringLiteral("ColumnSpan")] = cell->columnExtent();
        all[QStringLiteral("RowSpan")] = cell->rowExtent();
        all[QStringLiteral("Position")] = QPoint(cell->rowIndex(), cell->columnIndex());
        all[QStringLiteral("Table")] = referenceTo(cell->table(), connection);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    } else if (name == QLatin1String("Selection")) {
        all[QStringLiteral("NSelectedChildren")] = iface->selectionInterface()->selectedItemCount();
#endif
    }
    return all;
}

AtSpiCall callOf(const QDBusMessage& message)
{
    return {message.interface(), message.member(), message.signature(), message.arguments()};
}

class AtSpiGate : public QDBusVirtualObject {
public:
    explicit AtSpiGate(QDBusVirtualObject* qtAdaptor) : QDBusVirtualObject(qtAdaptor), qtAdaptor_(qtAdaptor)
    {
        qDBusRegisterMetaType<ObjectReference>();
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
        QAccessibleInterface* iface = interfaceAt(message.path());
        if (iface == nullptr || !iface->isValid()) {
            connection.send(message.createErrorReply(
                QDBusError::UnknownObject, QStringLiteral("No object at path \"%1\"").arg(message.path())));
            return true;
        }
        const AtSpiCall call = callOf(message);
        const AtSpiRuling ruling = ruleOnAtSpiCall(call, factsOf(iface));
        switch (ruling.verdict) {
        case AtSpiRuling::Verdict::ToBus:
            return false;
        case AtSpiRuling::Verdict::Refuse:
            connection.send(message.createErrorReply(ruling.error, ruling.message));
            return true;
        case AtSpiRuling::Verdict::AnswerGetAll:
            connection.send(message.createReply(QVariant::fromValue(
                allProperties(iface, call.arguments.at(0).toString(), connection, applicationId_))));
            return true;
        case AtSpiRuling::Verdict::AnswerSetValue:
            iface->valueInterface()->setCurrentValue(call.arguments.at(0).toDouble());
            connection.send(message.createReply());
            return true;
        case AtSpiRuling::Verdict::Pass:
            break;
        }
        if (call.interface == QLatin1String("org.freedesktop.DBus.Properties")
            && call.member == QLatin1String("Set")
            && call.arguments.at(1).toString() == QLatin1String("Id")) {
            applicationId_ = call.arguments.at(2).value<QDBusVariant>().variant();
        }
        return qtAdaptor_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> qtAdaptor_;
    // The id the registry gave the application, which Qt's adaptor keeps to itself.
    QVariant applicationId_;
};

// Qt's adaptor asks the registry which events clients listen for whenever the registry says a listener
// came or went, with a call that holds the game until the registry answers (25 s when it does not), and
// hears that news only in the form at-spi2-core 2.46 sends (2.56 adds the event's properties, so Qt 6.8
// never heard of a screen reader started after the game). This hears it in every form but from the bus
// name that owns the registry's, asks the registry without waiting, one question at a time however much
// news comes, and has Qt's adaptor ask again only when the registry has just answered with an event no
// client listened for before, or with the first or the last listener: what Qt keeps of the answer.
// It also embeds the game again in a registry that starts after the game, which knows nothing of it.
class RegistryNews : public QObject {
    Q_OBJECT
public:
    RegistryNews(QDBusConnection bus, QObject* qtAdaptor)
        : QObject(qtAdaptor), bus_(bus), qtAdaptor_(qtAdaptor)
    {
        qDBusRegisterMetaType<ObjectReference>();
        // Qt's own slots, which block on the registry for each piece of news, give way to this one.
        const struct {
            const char* signal;
            const char* qtSlot;
        } news[] = {
            {"EventListenerRegistered", SLOT(eventListenerRegistered(QString, QString))},
            {"EventListenerDeregistered", SLOT(eventListenerDeregistered(QString, QString))},
        };
        for (const auto& piece : news) {
            const QString signal = QString::fromLatin1(piece.signal);
            bus.disconnect(QString::fromLatin1(RegistryName), QString::fromLatin1(RegistryPath),
                QString::fromLatin1(RegistryName), signal, qtAdaptor, piece.qtSlot);
            bus.connect(QString::fromLatin1(RegistryName), QString::fromLatin1(RegistryPath),
                QString::fromLatin1(RegistryName), signal, this, SLOT(heard(QDBusMessage)));
        }
        auto* watcher = new QDBusServiceWatcher(
            QString::fromLatin1(RegistryName), bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &RegistryNews::registryStarted);
        heard(QDBusMessage());
    }

public slots:
    void heard(const QDBusMessage& /*news*/)
    {
        if (asking_) {
            askAgain_ = true;
            return;
        }
        asking_ = true;
        askAgain_ = false;
        const QDBusMessage question = QDBusMessage::createMethodCall(QString::fromLatin1(RegistryName),
            QString::fromLatin1(RegistryPath), QString::fromLatin1(RegistryName),
            QStringLiteral("GetRegisteredEvents"));
        auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(question), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, &RegistryNews::answered);
    }

private slots:
    void answered(QDBusPendingCallWatcher* answer)
    {
        answer->deleteLater();
        asking_ = false;
        const QDBusMessage reply = answer->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && newsForQt(reply)) {
            QMetaObject::invokeMethod(qtAdaptor_, "eventListenerRegistered", Qt::DirectConnection,
                Q_ARG(QString, QString()), Q_ARG(QString, QString()));
        }
        if (askAgain_) {
            heard(QDBusMessage());
        }
    }

    // A registry that starts after the game (once one was killed, D-Bus starts the next when a client
    // asks for it) knows of no application: the game embeds itself in it as Qt's bridge did at start.
    void registryStarted()
    {
        const ObjectReference root {bus_.baseService(), QDBusObjectPath(RootPath)};
        QDBusMessage embed = QDBusMessage::createMethodCall(QString::fromLatin1(RegistryName),
            QString::fromLatin1(RootPath), QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
        embed.setArguments({QVariant::fromValue(root)});
        bus_.asyncCall(embed);
        known_.clear();
        anyListener_ = false;
        heard(QDBusMessage());
    }

private:
    // Whether the registry's answer, a(ss) of a listener's bus name and its event, holds what Qt's adaptor
    // would keep: an event it did not have, or listeners where there were none or none where there were.
    bool newsForQt(const QDBusMessage& reply)
    {
        if (reply.arguments().isEmpty() || !reply.arguments().at(0).canConvert<QDBusArgument>()) {
            return true;
        }
        const auto listeners = reply.arguments().at(0).value<QDBusArgument>();
        if (listeners.currentSignature() != QLatin1String("a(ss)")) {
            return true;
        }
        bool news = false;
        bool any = false;
        listeners.beginArray();
        while (!listeners.atEnd()) {
            QString listener;
            QString event;
            listeners.beginStructure();
            listeners >> listener >> event;
            listeners.endStructure();
            any = true;
            if (!known_.contains(event)) {
                known_.insert(event);
                news = true;
            }
        }
        listeners.endArray();
        news = news || any != anyListener_;
        anyListener_ = any;
        return news;
    }

    QDBusConnection bus_;
    QObject* qtAdaptor_;
    bool asking_ = false;
    bool askAgain_ = false;
    QSet<QString> known_;
    bool anyListener_ = false;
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
    new RegistryNews(bus, qtAdaptor);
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
