/*
 * Offers the application to other programs over D-Bus. AutomationServer::Register exports one
 * CTarkelObj with two adaptors: one carries the calls, the other answers property requests and
 * refuses wrong ones with a D-Bus error. The wrapper's methods note their caller before passing
 * the request to AutomationService, and property access goes through the same methods. A bus
 * watcher tells the service when a noted client has left.
 */
#include "control/frame/automation_server.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include "platform/log/logger.h"
#include "ui/text/qt_strings.h"

CTarkelObj::CTarkelObj(AutomationService& service, const QDBusConnection& connection)
    : service_(service), watcher_(new QDBusServiceWatcher(this)) {
    watcher_->setConnection(connection);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // The watch is dropped along with the client: it was set on the caller's unique bus name,
    // which the bus does not give out again, so old entries would only pile up.
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& client) {
        watcher_->removeWatchedService(client);
        service_.ClientLeft(ui::std_text(client));
    });
}

// Outside a D-Bus call there is no message to read a sender from, so direct calls are not counted.
// QtDBus keeps the call's context on the exported object and not on its adaptors, which is why the
// adaptors ask through object_.
void CTarkelObj::NoteCaller() {
    if (!calledFromDBus()) return;
    const QString client = message().service();
    // The service decides whether the client needs a watch; a true result adds one, so that
    // ClientLeft is called when the client goes.
    if (service_.ClientCalled(ui::std_text(client))) watcher_->addWatchedService(client);
}

TarkelWrapperAdaptor::TarkelWrapperAdaptor(CTarkelObj* object) : QDBusAbstractAdaptor(object), object_(object) {}

bool TarkelWrapperAdaptor::AppVisible() const {
    object_->NoteCaller();
    return object_->Service().AppVisible();
}

void TarkelWrapperAdaptor::SetAppVisible(bool visible) {
    object_->NoteCaller();
    object_->Service().SetAppVisible(visible);
}

int TarkelWrapperAdaptor::AppState() const {
    object_->NoteCaller();
    return object_->Service().AppState();
}

bool TarkelWrapperAdaptor::LoadFile(const QString& path) {
    object_->NoteCaller();
    return object_->Service().LoadFile(ui::std_text(path));
}

bool TarkelWrapperAdaptor::isFileLoaded(const QString& path) {
    object_->NoteCaller();
    return object_->Service().IsFileLoaded(ui::std_text(path));
}

bool TarkelWrapperAdaptor::CloseFile(const QString& path) {
    object_->NoteCaller();
    return object_->Service().CloseFile(ui::std_text(path));
}

bool TarkelWrapperAdaptor::CloseAllFiles() {
    object_->NoteCaller();
    return object_->Service().CloseAllFiles();
}

TarkelPropertiesAdaptor::TarkelPropertiesAdaptor(CTarkelObj* object, TarkelWrapperAdaptor* wrapper)
    : QDBusAbstractAdaptor(object), object_(object), wrapper_(wrapper) {}

// D-Bus lets a caller leave the interface name empty, so that is accepted too. On false the
// refusal has already been made, and the caller has only to return.
bool TarkelPropertiesAdaptor::OurInterface(const QString& interfaceName) const {
    if (interfaceName.isEmpty() || interfaceName == kAutomationInterface) return true;
    object_->Refuse(QDBusError::UnknownInterface, "Interface " + interfaceName + " was not found in object /");
    return false;
}

void TarkelPropertiesAdaptor::RefuseProperty(const QString& name) const {
    object_->Refuse(QDBusError::UnknownProperty, "Property " + name + " was not found in Tarkel.Wrapper");
}

QDBusVariant TarkelPropertiesAdaptor::Get(const QString& interfaceName, const QString& name) {
    if (!OurInterface(interfaceName)) return {};
    if (name == "AppVisible") return QDBusVariant(wrapper_->AppVisible());
    if (name == "AppState") return QDBusVariant(wrapper_->AppState());
    RefuseProperty(name);
    return {};
}

QVariantMap TarkelPropertiesAdaptor::GetAll(const QString& interfaceName) {
    if (!OurInterface(interfaceName)) return {};
    // Each of the two reads notes the caller, so one GetAll reaches ClientCalled twice for the
    // same client.
    return {{"AppVisible", wrapper_->AppVisible()}, {"AppState", wrapper_->AppState()}};
}

void TarkelPropertiesAdaptor::Set(const QString& interfaceName, const QString& name, const QDBusVariant& value) {
    if (!OurInterface(interfaceName)) return;
    if (name == "AppState") {
        object_->Refuse(QDBusError::PropertyReadOnly, "Property Tarkel.Wrapper.AppState is read-only");
    } else if (name != "AppVisible") {
        // The type must be exactly boolean, because toBool would quietly convert other types: an
        // integer 1 is refused as "not int" instead of showing the window.
        RefuseProperty(name);
    } else if (value.variant().metaType() != QMetaType::fromType<bool>()) {
        object_->Refuse(QDBusError::InvalidArgs,
                        "AppVisible takes a boolean, not " + QString::fromLatin1(value.variant().metaType().name()));
    } else {
        wrapper_->SetAppVisible(value.variant().toBool());
    }
}

AutomationServer::AutomationServer(AutomationHost& host, QDBusConnection connection)
    : connection_(std::move(connection)), service_(host) {}

// Only a completed registration is undone here; a Register that failed has left nothing on the
// bus.
AutomationServer::~AutomationServer() {
    if (!registered_) return;
    connection_.unregisterObject(kAutomationPath);
    connection_.unregisterService(kAutomationBusName);
}

// The object goes on the bus before the name is claimed, so a client that finds the name also
// finds the object. Each failure is logged and returns false.
bool AutomationServer::Register() {
    if (!connection_.isConnected()) {
        platform::log_message(platform::LOG_WARNING, "Automation server: no session bus; automation is not offered.");
        return false;
    }
    object_ = std::make_unique<CTarkelObj>(service_, connection_);
    // Both adaptors are Qt children of the object and are deleted with it. They must exist before
    // registerObject, whose default options export adaptors and not the object's own slots.
    new TarkelPropertiesAdaptor(object_.get(), new TarkelWrapperAdaptor(object_.get()));
    if (!connection_.registerObject(kAutomationPath, object_.get())) {
        platform::log_message(platform::LOG_WARNING, "Automation server: the object could not be registered.");
        return false;
    }
    // If another process holds the name, the request fails at once instead of queueing, and a name
    // once gained cannot be taken over. A taken name still comes back as a valid reply, so the
    // value is checked as well as the validity.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        kAutomationBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        connection_.unregisterObject(kAutomationPath);
        platform::log_message(platform::LOG_WARNING,
                              "Automation server: the bus name Tarkel.Wrapper is taken; automation is not offered.");
        return false;
    }
    registered_ = true;
    return true;
}
