#pragma once
// The automation server on the session bus: bus name and interface
// "Tarkel.Wrapper" at object path "/". The name is requested without
// queueing or replacement, so only the instance that holds the
// single-instance lock owns it.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QObject>
#include <memory>
#include <string>

#include "control/frame/automation_service.h"

class QDBusServiceWatcher;

inline constexpr const char* kAutomationBusName = "Tarkel.Wrapper";
inline constexpr const char* kAutomationInterface = "Tarkel.Wrapper";
inline constexpr const char* kAutomationPath = "/";
inline constexpr const char* kAutomationClassId = "{11223344-DDDD-11D2-B249-00008608948B}";
inline constexpr const char* kAutomationInterfaceId = "{11223344-EEEE-11D2-B249-00008608948B}";

// The object on the bus; tells the service who calls.
class CTarkelObj : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    CTarkelObj(AutomationService& service, const QDBusConnection& connection);
    AutomationService& Service() { return service_; }
    // Remembers the caller of the current bus call as a client.
    void NoteCaller();
    // Answers the current bus call with an error instead of its result.
    void Refuse(QDBusError::ErrorType type, const QString& text) const { sendErrorReply(type, text); }

private:
    AutomationService& service_;
    QDBusServiceWatcher* watcher_;
};

class TarkelWrapperAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Tarkel.Wrapper")
    Q_CLASSINFO(
        "D-Bus Introspection",
        ""
        "  <interface name=\"Tarkel.Wrapper\">\n"
        "    <annotation name=\"com.corvane.Automation.ClassId\" value=\"{11223344-DDDD-11D2-B249-00008608948B}\"/>\n"
        "    <annotation name=\"com.corvane.Automation.InterfaceId\" "
        "value=\"{11223344-EEEE-11D2-B249-00008608948B}\"/>\n"
        "    <property name=\"AppVisible\" type=\"b\" access=\"readwrite\"/>\n"
        "    <property name=\"AppState\" type=\"i\" access=\"read\"/>\n"
        "    <method name=\"LoadFile\"><arg name=\"path\" type=\"s\" direction=\"in\"/><arg type=\"b\" "
        "direction=\"out\"/></method>\n"
        "    <method name=\"isFileLoaded\"><arg name=\"path\" type=\"s\" direction=\"in\"/><arg type=\"b\" "
        "direction=\"out\"/></method>\n"
        "    <method name=\"CloseFile\"><arg name=\"path\" type=\"s\" direction=\"in\"/><arg type=\"b\" "
        "direction=\"out\"/></method>\n"
        "    <method name=\"CloseAllFiles\"><arg type=\"b\" direction=\"out\"/></method>\n"
        "  </interface>\n")
    Q_PROPERTY(bool AppVisible READ AppVisible WRITE SetAppVisible)
    Q_PROPERTY(int AppState READ AppState)
public:
    explicit TarkelWrapperAdaptor(CTarkelObj* object);

    bool AppVisible() const;
    void SetAppVisible(bool visible);
    int AppState() const;

public slots:
    bool LoadFile(const QString& path);
    bool isFileLoaded(const QString& path);
    bool CloseFile(const QString& path);
    bool CloseAllFiles();

private:
    CTarkelObj* object_;
};

// The object's properties interface. The bus library's own converts any
// value to the property's type, so that Set of AppVisible with "no" would
// show the window; here a value of another type is refused with InvalidArgs,
// as is a property the interface does not have. Once an adaptor serves this
// interface the library leaves all three calls to it.
class TarkelPropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // The library lists the standard interface itself.
    Q_CLASSINFO("D-Bus Introspection", "  <!-- org.freedesktop.DBus.Properties: see below -->\n")
public:
    TarkelPropertiesAdaptor(CTarkelObj* object, TarkelWrapperAdaptor* wrapper);

public slots:
    QDBusVariant Get(const QString& interfaceName, const QString& name);
    QVariantMap GetAll(const QString& interfaceName);
    void Set(const QString& interfaceName, const QString& name, const QDBusVariant& value);

private:
    // False (and the call refused) for an interface other than ours.
    bool OurInterface(const QString& interfaceName) const;
    void RefuseProperty(const QString& name) const;

    CTarkelObj* object_;
    TarkelWrapperAdaptor* wrapper_;
};

class AutomationServer {
public:
    // `connection`: the session bus in the program, a private bus in tests.
    AutomationServer(AutomationHost& host, QDBusConnection connection);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // Registers the object and asks for the name; false (logged) when there
    // is no bus or another program holds the name.
    bool Register();
    AutomationService& Service() { return service_; }

private:
    QDBusConnection connection_;
    AutomationService service_;
    std::unique_ptr<CTarkelObj> object_;
    bool registered_ = false;
};
