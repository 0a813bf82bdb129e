// The shipped service configuration, the user's overrides and the secrets' one place.
#include "platform/ServiceConfiguration.h"

#include "fakes/BuildPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using quorvel::platform::ServiceConfiguration;

namespace {

// Captures what the configuration logs while it lives.
class CapturedWarnings {
public:
    // Installs capture as Qt's message handler for this object's life and puts the previous
    // handler back in the destructor. lines() is a function-local static, so what was captured
    // outlives the object and must be cleared by each test before use.
    CapturedWarnings() { previous_ = qInstallMessageHandler(&CapturedWarnings::capture); }
    ~CapturedWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    // Every message type goes into the list, so warnings and any other message count alike.
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler previous_ = nullptr;
};

// The shipped values a log must never show.
QStringList secrets(const ServiceConfiguration& shipped)
{
    // The key and the two client secrets read from the shipped configuration; this list is checked
    // against log lines and source files.
    return {QString::fromStdString(shipped.appKey()), QString::fromStdString(shipped.googleClientSecret()),
            QString::fromStdString(shipped.appleClientSecret())};
}

bool matches(const std::string& text, const char* pattern)
{
    // Wraps the pattern in ^ and $ so it must match the whole text.
    return QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(pattern))).match(QString::fromStdString(text)).hasMatch();
}

} // namespace

TEST(ServiceConfiguration, ShippedFileGivesTheLoginAndServiceEndpoints)
{
    // Empty overrides leave every shipped value in place; the tests compare other configurations
    // with this one.
    const auto shipped = ServiceConfiguration::withOverrides("{}");
    EXPECT_EQ(shipped.loginURLString(), "https://account.quorvel.app/login_social/" + shipped.googleClientID() +
                                            "?redirect_uri=http://127.0.0.1:55555");
    // The login URL is the base and the path joined by a single slash.
    EXPECT_EQ(shipped.loginURLString(), shipped.loginBaseURLString() + "/" + shipped.googleLoginURLPathString());
    EXPECT_EQ(shipped.tokenRequestURL(), "https://account.quorvel.app/oauth/token");
    EXPECT_EQ(shipped.userProfileRequestURL(), "https://account.quorvel.app/v1/me");
    EXPECT_EQ(shipped.appleLoginURLPathString(), shipped.appleClientID() + "?redirect_uri=http://127.0.0.1:55555");
    EXPECT_EQ(shipped.requestUserId(), "https://storage.quorvel.app/quorvel/eula");
    EXPECT_EQ(shipped.appVersionURLString(), "https://storage.quorvel.app/common/storage/Quorvel_MAC/version");
    EXPECT_EQ(shipped.noticeMessageURLString(), "https://storage.quorvel.app/common/storage/Quorvel_MAC/message");
    EXPECT_EQ(shipped.bigStorageURLString(), "https://storage.quorvel.app/common/bigstorage");
    EXPECT_EQ(shipped.updateFileSuffix(), ".dmg");
    EXPECT_EQ(shipped.firmwareUpdateBaseURLString(), "https://firmware.quorvel.app/resource/fw20");
    EXPECT_EQ(shipped.firmwareInfoURLStringForRelease(), "https://firmware.quorvel.app/resource/fw20/firmware_all_3.json");
    EXPECT_EQ(shipped.inkStoreHandleURLString(), "https://account.quorvel.app/inkstore/v1/handle");
    EXPECT_EQ(shipped.inkStorageFileURLString(), "https://account.quorvel.app/storage/v1/file");
    // With no bearerHosts, the token addresses are three copies of the account host.
    EXPECT_EQ(shipped.tokenAddresses(), (std::vector<std::string>(3, "https://account.quorvel.app")));
    // An overriding address keeps its port and loses its trailing slash when paths are joined onto
    // it.
    EXPECT_EQ(ServiceConfiguration::withOverrides(R"({"inkStoreAddress": "https://ink.example:8443/"})").inkStoreHandleURLString(),
              "https://ink.example:8443/inkstore/v1/handle");
    EXPECT_EQ(shipped.localHostString(), "http://127.0.0.1");
    EXPECT_EQ(shipped.scope(), "userdata.read");
    EXPECT_EQ(shipped.grantType(), "authorization_code");
    // The client values have the maker's shapes.
    EXPECT_TRUE(matches(shipped.appKey(), "[0-9a-f]{29}"));
    EXPECT_TRUE(matches(shipped.googleClientSecret(), ".{10}"));
    EXPECT_TRUE(matches(shipped.appleClientSecret(), "[A-Za-z0-9]{32}"));
    EXPECT_TRUE(matches(shipped.appleClientID(), "[a-z0-9]{32}@quorvel\\.app"));
}

TEST(ServiceConfiguration, BearerHostsJoinTheTokensAddressesAndDownloadsHaveTheirLimits)
{
    const auto shipped = ServiceConfiguration::withOverrides("{}");
    EXPECT_EQ(shipped.videoServiceAddress(), "https://www.youtube.com");
    // 1073741824 is 2^30 bytes, 1 GiB.
    EXPECT_EQ(shipped.maxAudioFileBytes(), 1073741824u);
    const auto listed = ServiceConfiguration::withOverrides(
        R"({"bearerHosts": ["https://files.example/", "not an address", "https://x.example/path", 7],
            "maxAudioFileBytes": 5000})");
    // Valid listed hosts are appended after the three defaults without their trailing slash; an
    // entry with a path, one that is no address and a number are dropped.
    EXPECT_EQ(listed.tokenAddresses(), (std::vector<std::string>{"https://account.quorvel.app", "https://account.quorvel.app",
                                                                 "https://account.quorvel.app", "https://files.example"}));
    EXPECT_EQ(listed.maxAudioFileBytes(), 5000u);
    // A bearerHosts given as a string rather than a list is ignored whole.
    EXPECT_EQ(ServiceConfiguration::withOverrides(R"({"bearerHosts": "https://files.example"})").tokenAddresses().size(), 3u)
        << "a list it must be";
}

TEST(ServiceConfiguration, AUserFileReplacesOneHostAndKeepsTheRest)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("services.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"accountServiceAddress": "http://127.0.0.1:8443/"})");
    file.close();
    // load reads the user file named by QUORVEL_SERVICES; the variable is removed at once so later
    // tests load only shipped values.
    qputenv("QUORVEL_SERVICES", path.toUtf8());
    const auto loaded = ServiceConfiguration::load();
    qunsetenv("QUORVEL_SERVICES");
    const auto shipped = ServiceConfiguration::withOverrides("{}");
    // Only the token URL follows the overridden account host; the note server and the key stay as
    // shipped.
    EXPECT_EQ(loaded.tokenRequestURL(), "http://127.0.0.1:8443/oauth/token");
    EXPECT_EQ(loaded.noteServer(), shipped.noteServer());
    EXPECT_EQ(loaded.appKey(), shipped.appKey());
}

TEST(ServiceConfiguration, ABadUserValueKeepsTheDefaultWithOneWarningNamingOnlyTheKey)
{
    const auto shipped = ServiceConfiguration::withOverrides("{}");
    const struct {
        const char* overrides;
        const char* key;
        const char* value;
    } cases[] = {
        {R"({"noteServerAddress": "ftp://files.example"})", "noteServerAddress", "ftp://files.example"},
        {R"({"noteServerAddress": "https://evil.example/path"})", "noteServerAddress", "evil.example"},
        {R"({"noteServerAddress": "https://evil.example?x=1"})", "noteServerAddress", "evil.example"},
        {R"({"noteServerAddress": "https://user:pw@evil.example"})", "noteServerAddress", "evil.example"},
        {R"({"noteServerAddress": "not an address"})", "noteServerAddress", "not an address"},
        {R"({"appKey": 12345})", "appKey", "12345"},
        {R"({"googleClientSecret": ["leaked-secret"]})", "googleClientSecret", "leaked-secret"},
        {R"({"noSuchKey": "leaked-secret"})", "noSuchKey", "leaked-secret"},
    };
    // Each case is one rejected override: a non-https scheme, an address with a path, query or
    // user part, text that is no address, a key of the wrong type, a secret given as a list, or an
    // unknown key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overrides);
        CapturedWarnings::lines().clear();
        std::optional<ServiceConfiguration> configured;
        {
            // The capture lives only for this block, so the previous handler is back before any
            // assertion logs.
            CapturedWarnings capture;
            configured = ServiceConfiguration::withOverrides(c.overrides);
        }
        EXPECT_EQ(configured->noteServer(), shipped.noteServer());
        EXPECT_EQ(configured->appKey(), shipped.appKey());
        EXPECT_EQ(configured->googleClientSecret(), shipped.googleClientSecret());
        const QStringList& lines = CapturedWarnings::lines();
        // Exactly one warning per bad value; it names the key but never the value or any shipped
        // secret.
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.key)));
        EXPECT_FALSE(lines[0].contains(QLatin1String(c.value)));
        for (const QString& secret : secrets(shipped))
            EXPECT_FALSE(lines[0].contains(secret));
    }
}

TEST(ServiceConfiguration, AFileThatIsNoJsonObjectKeepsEveryShippedValue)
{
    CapturedWarnings::lines().clear();
    CapturedWarnings capture;
    // A top-level array is no object, so every value stays as shipped and one warning is logged.
    const auto configured = ServiceConfiguration::withOverrides(R"(["appKey", "x"])");
    EXPECT_EQ(configured.appKey(), ServiceConfiguration::withOverrides("{}").appKey());
    EXPECT_EQ(CapturedWarnings::lines().size(), 1);
}

TEST(ServiceConfiguration, SecretsGoOverHttpsOrToLoopbackOnlyWhereTheConfigurationAllowsIt)
{
    auto configuration = ServiceConfiguration::withOverrides("{}");
    // https may carry secrets by default; plain http to loopback may do so only after
    // setLoopbackHttpAllowed(true).
    EXPECT_TRUE(configuration.mayCarrySecrets(QUrl(QStringLiteral("https://account.quorvel.app/oauth/token"))));
    EXPECT_FALSE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://127.0.0.1:8080/oauth/token"))));
    configuration.setLoopbackHttpAllowed(true);
    EXPECT_TRUE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://127.0.0.1:8080/oauth/token"))));
    EXPECT_TRUE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://[::1]:8080/oauth/token"))));
    EXPECT_FALSE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://10.0.0.2/oauth/token"))));
    EXPECT_FALSE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://127.0.0.1.evil.example/"))));
    EXPECT_FALSE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://127.0.0.256/"))));
    EXPECT_TRUE(configuration.mayCarrySecrets(QUrl(QStringLiteral("http://localhost:8080/"))));
    EXPECT_FALSE(configuration.mayCarrySecrets(QUrl(QStringLiteral("ftp://127.0.0.1/"))));
}

TEST(ServiceConfiguration, TheKeyAndSecretsAppearInTheShippedFileAndNowhereElseInTheTree)
{
    const auto shipped = ServiceConfiguration::withOverrides("{}");
    QStringList values = secrets(shipped);
    // The client IDs join the secrets as values that must stay in the shipped file alone.
    values << QString::fromStdString(shipped.googleClientID()) << QString::fromStdString(shipped.text("appleClientIDPrefix"));
    const QString root = QString::fromUtf8(build_paths::sourceDir);
    const QString shippedFile = root + QStringLiteral("/resources/services.json");
    int searched = 0;
    // Walks every file under these source folders, skipping the shipped file itself and any file
    // that cannot be opened.
    for (const char* folder : {"src", "tests", "bench", "cmake", "scripts", "resources"}) {
        QDirIterator files(root + '/' + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (path == shippedFile || !file.open(QIODevice::ReadOnly))
                continue;
            ++searched;
            const QByteArray contents = file.readAll();
            for (const QString& value : values)
                EXPECT_FALSE(contents.contains(value.toUtf8())) << path.toStdString();
        }
    }
    // More than 100 files searched shows the walk found the tree, so the absence checks did not
    // pass on an empty search.
    EXPECT_GT(searched, 100);
    QFile file(shippedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    // Each value must be present in the shipped file, so the search above looked for real values.
    for (const QString& value : values)
        EXPECT_TRUE(contents.contains(value.toUtf8()));
}
