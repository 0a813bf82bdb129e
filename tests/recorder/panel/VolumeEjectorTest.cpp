// The eject against a fake UDisks2 on a private session bus (run under dbus-run-session), and through
// a fake udisksctl where UDisks2 is not there.
#include "recorder/panel/VolumeEjector.h"

#include "fakes/UDisks2Types.h"
#include "gallery/WidgetTests.h"
#include "store/StoreTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QDir>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;

namespace {

// Object paths of the one block device and its drive; the expected call lists in the tests are
// built from them.
const QString kBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");
const QString kDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/Tavo_KTR_M700");

// UDisks2 as far as the eject uses it: one file system on a drive, each call recorded and answered.
class FakeUDisks2 final : public QDBusVirtualObject {
public:
    // Registers the fake under its own named session connection and claims the UDisks2 service
    // name there, so the ejector reaches it through the ordinary session bus.
    FakeUDisks2(const QString& mountPoint, bool canPowerOff)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeUDisks2")))
    {
        // The list and map types have to be known to Qt's D-Bus type system before the object map
        // can be sent in a reply.
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ObjectMap>();
        // UDisks2 gives mount points as byte arrays ending in a NUL, so the folder is encoded the
        // same way.
        const QList<QByteArray> points{QFile::encodeName(mountPoint) + '\0'};
        // The block object has two interfaces: its file system with the mount point, and the block
        // data that names its drive.
        objects_[QDBusObjectPath(kBlock)][QStringLiteral("org.freedesktop.UDisks2.Filesystem")] =
            QVariantMap{{QStringLiteral("MountPoints"), QVariant::fromValue(points)}};
        objects_[QDBusObjectPath(kBlock)][QStringLiteral("org.freedesktop.UDisks2.Block")] =
            QVariantMap{{QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(kDrive))}};
        // CanPowerOff decides between the PowerOff and Eject calls in the first test's cases.
        objects_[QDBusObjectPath(kDrive)][QStringLiteral("org.freedesktop.UDisks2.Drive")] =
            QVariantMap{{QStringLiteral("CanPowerOff"), canPowerOff}};
        // True only when both the object tree and the service name were registered.
        registered_ = bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), this,
                                                 QDBusConnection::SubPath) &&
                      bus_.registerService(QStringLiteral("org.freedesktop.UDisks2"));
    }
    // Gives up the name and the tree and closes the named connection, so the next case in the loop
    // can register a fresh fake under the same name.
    ~FakeUDisks2() override
    {
        bus_.unregisterService(QStringLiteral("org.freedesktop.UDisks2"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/UDisks2"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("fakeUDisks2"));
    }

    // False when another owner already holds the name or the object path.
    bool registered() const { return registered_; }
    // One entry per method call other than GetManagedObjects, as "member path", in the order the
    // calls arrived.
    QStringList calls;
    bool unmountFails = false;

    // An empty description, since the ejector only calls methods and never introspects.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The object listing is answered with the map built in the constructor and is not
        // recorded, so an unrelated folder leaves calls empty.
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects_)));
            return true;
        }
        calls << message.member() + " " + message.path();
        // A call is accepted only when it has exactly one argument of the options type a{sv}; any
        // other form gets the same busy error.
        const bool options = message.arguments().size() == 1 && message.signature() == QLatin1String("a{sv}");
        // With unmountFails set, Unmount fails as busy, and the "busy" case expects no drive call
        // after it.
        if (!options || (unmountFails && message.member() == QLatin1String("Unmount")))
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), "busy"));
        else
            connection.send(message.createReply());
        return true;
    }

private:
    QDBusConnection bus_;
    ObjectMap objects_;
    bool registered_ = false;
};

// No call of the ejector waits for its answer any more.
bool idle(const VolumeEjector& ejector)
{
    // Counts the pending-call watchers parented to the ejector; when none remain, no reply is
    // outstanding.
    return ejector.findChildren<QDBusPendingCallWatcher*>().isEmpty();
}

} // namespace

TEST(VolumeEjector, UDisks2UnmountsTheFileSystemThenPowersItsDriveOff)
{
    test::widgetApplication();
    // Needs a session bus, for example from dbus-run-session, because the fake registers on it.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    // Each case fixes what the drive offers and whether the unmount fails, and gives the exact
    // calls that must reach the fake.
    const struct {
        const char* name;
        bool canPowerOff;
        bool unmountFails;
        QStringList calls;
    } cases[] = {
        {"power-off offered", true, false, {"Unmount " + kBlock, "PowerOff " + kDrive}},
        {"eject only", false, false, {"Unmount " + kBlock, "Eject " + kDrive}},
        {"busy", true, true, {"Unmount " + kBlock}},
    };
    for (const auto& c : cases) {
        // A fresh fake per case, destroyed at the end of each pass, so calls from one case never
        // show in the next.
        FakeUDisks2 udisks(QStringLiteral("/media/u/KTR-M700"), c.canPowerOff);
        udisks.unmountFails = c.unmountFails;
        ASSERT_TRUE(udisks.registered());
        // The lookup returns no device, so only the D-Bus path can act here.
        VolumeEjector ejector(QDBusConnection::sessionBus(), [](const fs::path&) { return std::nullopt; });
        ejector.eject("/media/u/KTR-M700");
        // Every call answered: nothing more can follow.
        EXPECT_TRUE(test::processEventsUntil([&] { return idle(ejector); })) << c.name;
        // The order matters: the drive is powered off or ejected only after the file system was
        // unmounted.
        EXPECT_EQ(udisks.calls, c.calls) << c.name;
    }

    // Another folder than the one mounted: nothing is unmounted.
    FakeUDisks2 udisks(QStringLiteral("/media/u/KTR-M700"), true);
    VolumeEjector ejector(QDBusConnection::sessionBus(), [](const fs::path&) { return std::nullopt; });
    // The folder differs from the mount point only by a suffix, and must not match it.
    ejector.eject("/media/u/KTR-M700 copy");
    EXPECT_TRUE(test::processEventsUntil([&] { return idle(ejector); }));
    // The listing is not recorded, so an empty list means no unmount, power-off or eject was asked
    // for.
    EXPECT_TRUE(udisks.calls.isEmpty());
}

// Without the fake service, the ejector runs udisksctl with the device the lookup gives. A fake
// script logs each argument on its own line.
TEST(VolumeEjector, WithoutUDisks2UdisksctlGetsTheDeviceAsOneArgument)
{
    test::widgetApplication();
    store::test::TempDir dir;
    const fs::path log = dir.path() / "udisksctl.log";
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    {
        // The script appends every argument it gets on a line of its own and ends each run with a
        // line "--", so a name split into pieces would show as extra lines.
        std::ofstream script(bin / "udisksctl");
        script << "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"" << log.string()
               << "\"; done\necho -- >> \"" << log.string() << "\"\n";
    }
    // The script has to be executable for the ejector to run it.
    fs::permissions(bin / "udisksctl", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    // The fake bin folder goes first on PATH, so udisksctl resolves to the script.
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
    const QString cwd = QDir::currentPath();
    // The working folder is the temporary one, so a shell that ran "touch x" would leave x there.
    QDir::setCurrent(QString::fromStdString(dir.path().string()));

    // Both the folder and the device carry a shell command substitution and spaces, so any shell
    // parsing would show.
    const fs::path root = dir.path() / "media" / "$(touch x) KTR-M700";
    const QString device = QStringLiteral("/dev/disk/by-label/$(touch x) KTR M700");
    std::vector<fs::path> asked;
    // Records each folder the lookup is asked about, and always gives the same device.
    VolumeEjector ejector(QDBusConnection::sessionBus(), [&](const fs::path& folder) {
        asked.push_back(folder);
        return std::optional(device);
    });
    ejector.eject(root);
    // Each run ends its lines with "--".
    const auto runs = [&log] {
        std::ifstream in(log);
        int ended = 0;
        for (std::string line; std::getline(in, line);)
            ended += line == "--";
        return ended;
    };
    // Two runs are expected: unmount and then power-off.
    const bool done = test::processEventsUntil([&] { return runs() == 2; });
    // PATH and the working folder are restored before the assertion, so a timeout does not leave
    // them changed for other tests.
    qputenv("PATH", path);
    QDir::setCurrent(cwd);

    ASSERT_TRUE(done);
    std::ifstream in(log);
    const std::string lines{std::istreambuf_iterator<char>(in), {}};
    // Each run gets the device as one argument after -b, unchanged.
    EXPECT_EQ(lines, "unmount\n-b\n" + device.toStdString() + "\n--\npower-off\n-b\n" + device.toStdString() + "\n--\n");
    // The lookup is asked once, with the exact folder passed to eject.
    EXPECT_EQ(asked, std::vector<fs::path>{root});
    // x would exist only if a shell had run the substitution in the name.
    EXPECT_FALSE(fs::exists(dir.path() / "x")) << "no shell ran the name";
}

TEST(VolumeEjector, TheMountTableGivesOnlyTheDeviceMountedExactlyThere)
{
    test::widgetApplication();
    // The root folder is always a mount point, so some device is found there.
    EXPECT_TRUE(VolumeEjector::mountedDeviceAt("/").has_value());
    store::test::TempDir dir;
    // A temporary folder lies inside a mount but is not one, and only an exact mount point gives a
    // device.
    EXPECT_EQ(VolumeEjector::mountedDeviceAt(dir.path()), std::nullopt) << "a folder inside a mount";
}
