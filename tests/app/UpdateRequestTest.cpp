// The request client against a stand-in for the product web service on
// 127.0.0.1 and against real proxies: what it sends, what each kind of
// answer (or none) gives, and the proxy it sets up from the preferences.
#include "TestSupport.h"
#include "UpdateTestSupport.h"

#include "app/ProxyCredentials.h"
#include "app/TesSOAPRequest.h"

#include <QDomDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

// Sends one request and waits for its result (-1 when none came).
int resultOf(TesSOAPRequest& request, int waitMs = 10000)
{
    int result = -1;
    QObject::connect(&request, &TesSOAPRequest::finishedVersionRequest, [&result](int r) { result = r; });
    request.sendVersionRequest(request.service().accessKey, QStringLiteral("ombrel6"));
    waitUntil([&result] { return result != -1; }, waitMs);
    return result;
}

class UpdateRequest : public ::testing::Test {
protected:
    NoEnvironmentProxy noProxy;
    ScopedSecretStore secrets;
    MockUpdateService service;
};

TEST_F(UpdateRequest, SendsAWellFormedEscapedSoapCallWithTheServiceHeaders)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    ASSERT_TRUE(service.listening());
    ServiceProgramFolder folder(service.url());
    service.answer(200, productAnswer(QStringLiteral("6.4.3"), QStringLiteral("ombrel-6.4.3.pkg")));

    TesSOAPRequest request(folder.path());
    ASSERT_EQ(resultOf(request), TesSOAPRequest::kParsed);
    ASSERT_EQ(service.requests.size(), 1);
    const RecordedRequest& sent = service.requests.first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/ProductService.asmx");
    EXPECT_EQ(sent.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(sent.headers.value("soapaction"), (kServiceNamespace + QStringLiteral("/GetProductData")).toUtf8());

    // The layout: the declaration, then every tag of the frame and each child on a line of its own.
    const QList<QByteArray> lines = sent.body.split('\n');
    ASSERT_GE(lines.size(), 9) << sent.body.constData();
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_TRUE(lines[1].startsWith("<soap:Envelope ")) << lines[1].constData();
    for (const char* prefix : {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
                               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""})
        EXPECT_TRUE(lines[1].contains(prefix)) << prefix;
    EXPECT_EQ(lines[2], "<soap:Body>");
    EXPECT_EQ(lines[3], "<GetProductData xmlns=\"" + kServiceNamespace.toUtf8() + "\">");
    EXPECT_EQ(lines[4], "<key>" + kAccessKey.toUtf8() + "</key>");
    EXPECT_EQ(lines[5], "<proId>ombrel6</proId>");
    EXPECT_EQ(lines[6], "</GetProductData>");
    EXPECT_EQ(lines[7], "</soap:Body>");
    EXPECT_EQ(lines[8], "</soap:Envelope>");

    // xmllint reads it, and the namespaces are where a SOAP service looks for them.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/body.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sent.body);
    f.close();
    const testsupport::ToolResult lint = testsupport::runTool(
        xmllint, {QStringLiteral("--xpath"),
                  QStringLiteral("concat(namespace-uri(/*), '|', namespace-uri(/*/*/*), '|', /*/*/*/*[local-name()='key'])"),
                  file});
    EXPECT_EQ(lint.exitCode, 0) << lint.transcript();
    EXPECT_EQ(lint.out.trimmed().toStdString(),
              (QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|") + kServiceNamespace + QLatin1Char('|')
               + kAccessKey)
                  .toStdString());
}

TEST(UpdateRequestBody, EscapesEveryValue)
{
    OMBREL_NEED_TOOL(xmllint, "xmllint", "libxml2-utils");
    const QString key = QStringLiteral("a<b>&c\"d'e]]>");
    const QString product = QStringLiteral("</proId><x>p\u00e4");
    const QByteArray body = TesSOAPRequest::versionRequestBody(QStringLiteral("urn:x?a=1&b=\"2\""), key, product);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/body.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();
    const testsupport::ToolResult lint = testsupport::runTool(
        xmllint, {QStringLiteral("--xpath"),
                  QStringLiteral("concat(//*[local-name()='key'], '|', //*[local-name()='proId'])"), file});
    ASSERT_EQ(lint.exitCode, 0) << lint.transcript() << body.constData();
    EXPECT_EQ(lint.out.trimmed().toStdString(), (key + QLatin1Char('|') + product).toStdString());
    // libxml2 keeps character references in namespace names as written, so
    // the namespace is read back through Qt's reader.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(body, true));
    const QDomElement call = document.documentElement().firstChildElement().firstChildElement();
    EXPECT_EQ(call.localName().toStdString(), "GetProductData");
    EXPECT_EQ(call.namespaceURI().toStdString(), "urn:x?a=1&b=\"2\"");
}

// Each kind of answer, and the lack of one, ends in its result code.
TEST_F(UpdateRequest, EachKindOfAnswerGivesItsResult)
{
    ASSERT_TRUE(service.listening());
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        int result;
        const char* version;
    };
    const QByteArray noResult = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                "envelope/\"><soap:Body><Fault/></soap:Body></soap:Envelope>";
    const Case cases[] = {
        {"newer, with a build word", 200, productAnswer(QStringLiteral("6.4.10 build7"), QStringLiteral("o.pkg")),
         TesSOAPRequest::kParsed, "6.4.10"},
        {"the same version", 200, productAnswer(QStringLiteral("6.4.3"), QStringLiteral("o.pkg")),
         TesSOAPRequest::kParsed, "6.4.3"},
        {"leading space kept", 200, productAnswer(QStringLiteral(" 6.5"), QString()), TesSOAPRequest::kParsed,
         " 6.5"},
        {"prefixed result element", 200,
         "<e:Envelope xmlns:e=\"urn:e\" xmlns:p=\"urn:p\"><e:Body><p:GetProductDataResult><p:ProVersion>7.0"
         "</p:ProVersion></p:GetProductDataResult></e:Body></e:Envelope>",
         TesSOAPRequest::kParsed, "7.0"},
        {"no product data", 200, noResult, TesSOAPRequest::kNoProductData, ""},
        {"not XML", 200, "<html><body>Service Unavailable", TesSOAPRequest::kNoProductData, ""},
        {"empty answer", 200, "", TesSOAPRequest::kNoProductData, ""},
        {"download name leaving the address", 200,
         productAnswer(QStringLiteral("9.9"), QStringLiteral("x\"><a href=\"file:///bin/sh\">")),
         TesSOAPRequest::kNoProductData, "9.9"},
        {"download name with a scheme", 200, productAnswer(QStringLiteral("9.9"), QStringLiteral("file:///bin/sh")),
         TesSOAPRequest::kNoProductData, "9.9"},
        {"download name going up", 200, productAnswer(QStringLiteral("9.9"), QStringLiteral("../../x.pkg")),
         TesSOAPRequest::kNoProductData, "9.9"},
        {"HTTP 500", 500, productAnswer(QStringLiteral("9.9"), QStringLiteral("o.pkg")),
         TesSOAPRequest::kNetworkError, ""},
    };
    ServiceProgramFolder folder(service.url());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.answer(c.status, c.body);
        TesSOAPRequest request(folder.path());
        EXPECT_EQ(resultOf(request), c.result);
        EXPECT_EQ(request.proVersion(), QString::fromUtf8(c.version));
        EXPECT_EQ(request.timeoutTimer(), nullptr) << "the time-out is released with the answer";
    }
    EXPECT_EQ(service.requests.size(), int(std::size(cases)));

    TesSOAPRequest good(folder.path());
    service.answer(200, productAnswer(QStringLiteral("6.4.10"), QStringLiteral("ombrel/6.4.10/setup.pkg"),
                                      QStringLiteral("2024-06-01")));
    ASSERT_EQ(resultOf(good), TesSOAPRequest::kParsed);
    EXPECT_EQ(good.proFilename(), QStringLiteral("ombrel/6.4.10/setup.pkg"));
    EXPECT_EQ(good.proDate(), QStringLiteral("2024-06-01"));
}

TEST_F(UpdateRequest, RefusedConnectionAndBadAddressAreNetworkErrors)
{
    const quint16 closed = freeLoopbackPort();
    ASSERT_NE(closed, 0);
    for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/ProductService.asmx").arg(closed),
                               QStringLiteral("file:///etc/passwd"), QString()}) {
        SCOPED_TRACE(url.toStdString());
        ServiceProgramFolder folder(url);
        TesSOAPRequest request(folder.path());
        EXPECT_EQ(resultOf(request), TesSOAPRequest::kNetworkError);
    }
}

// A service that takes the request and never answers: the time-out (15 s,
// shortened here) cancels it, and the result says so.
TEST_F(UpdateRequest, NoAnswerInTimeIsCancelled)
{
    ASSERT_TRUE(service.listening());
    service.neverAnswer();
    ServiceProgramFolder folder(service.url());
    TesSOAPRequest request(folder.path());

    int result = -1;
    QObject::connect(&request, &TesSOAPRequest::finishedVersionRequest, [&result](int r) { result = r; });
    request.sendVersionRequest(request.service().accessKey, QStringLiteral("ombrel6"));
    ASSERT_NE(request.timeoutTimer(), nullptr);
    EXPECT_EQ(request.timeoutTimer()->interval(), 15000);
    EXPECT_TRUE(request.timeoutTimer()->isSingleShot());
    ASSERT_TRUE(waitUntil([this] { return service.requests.size() == 1; }));
    EXPECT_EQ(result, -1) << "nothing ends before the time-out";
    request.timeoutTimer()->start(0); // the 15 s have passed
    ASSERT_TRUE(waitUntil([&result] { return result != -1; }, 5000));
    EXPECT_EQ(result, TesSOAPRequest::kCancelled);
    EXPECT_EQ(request.timeoutTimer(), nullptr);

    // And with a short time-out from the start, no test waits 15 s.
    TesSOAPRequest quick(folder.path());
    quick.setTimeoutInterval(50);
    EXPECT_EQ(resultOf(quick, 5000), TesSOAPRequest::kCancelled);
}

// The proxy as the preferences describe it.
TEST_F(UpdateRequest, ProxyComesFromTheFrameworkPreferences)
{
    ServiceProgramFolder folder(service.url());
    struct Case {
        const char* name;
        QMap<QString, QVariant> prefs;
        bool used;
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"off", {{"puseproxy", false}, {"phost", "proxy.lan"}, {"pport", "3128"}}, false,
         QNetworkProxy::DefaultProxy, "", 0, "", ""},
        {"HTTP with port 40000", {{"puseproxy", true}, {"phost", "proxy.lan"}, {"pport", "40000"}, {"ptype", "HTTP"}},
         true, QNetworkProxy::HttpProxy, "proxy.lan", 40000, "", ""},
        {"SOCKS5", {{"puseproxy", true}, {"phost", "10.0.0.1"}, {"pport", "1080"}, {"ptype", "SOCKS5"}}, true,
         QNetworkProxy::Socks5Proxy, "10.0.0.1", 1080, "", ""},
        {"other kind reads as HTTP", {{"puseproxy", true}, {"phost", "p"}, {"pport", "1"}, {"ptype", "socks5"}}, true,
         QNetworkProxy::HttpProxy, "p", 1, "", ""},
        {"login", {{"puseproxy", true}, {"phost", "p"}, {"pport", "8080"}, {"plogin", true}, {"puser", "anna"}},
         true, QNetworkProxy::HttpProxy, "p", 8080, "anna", "geheim"},
        {"login off ignores user and password",
         {{"puseproxy", true}, {"phost", "p"}, {"pport", "8080"}, {"plogin", false}, {"puser", "anna"}}, true,
         QNetworkProxy::HttpProxy, "p", 8080, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto prefs = folder.frameworkStore();
            prefs->clear();
            for (auto it = c.prefs.constBegin(); it != c.prefs.constEnd(); ++it)
                prefs->setValue(it.key(), it.value());
            ProxyCredentials::instance().setPassword(*prefs, QStringLiteral("geheim"));
            prefs->sync();
        }
        TesSOAPRequest request(folder.path());
        EXPECT_EQ(request.usesProxy(), c.used);
        EXPECT_EQ(request.proxy().type(), c.type);
        EXPECT_EQ(request.proxy().hostName(), QLatin1String(c.host));
        EXPECT_EQ(request.proxy().port(), c.port);
        EXPECT_EQ(request.proxy().user(), QLatin1String(c.user));
        EXPECT_EQ(request.proxy().password(), QLatin1String(c.password));
    }
}

// Service values from the style file, each overridden by a framework preference.
TEST_F(UpdateRequest, ServicePreferencesOverrideTheStyleFile)
{
    ServiceProgramFolder folder(QStringLiteral("https://updates.example.invalid/ProductService.asmx"));
    {
        TesSOAPRequest request(folder.path());
        EXPECT_EQ(request.service().endpoint, QUrl(QStringLiteral("https://updates.example.invalid/ProductService.asmx")));
        EXPECT_EQ(request.service().accessKey, kAccessKey);
        EXPECT_EQ(request.service().passwordKey, kPasswordKey);
        EXPECT_EQ(request.service().downloadBase, kDownloadBase);
    }
    folder.frameworkStore()->setValue(QStringLiteral("updateurl"), service.url());
    folder.frameworkStore()->setValue(QStringLiteral("accesskey"), QStringLiteral("site-key"));
    service.answer(200, productAnswer(QStringLiteral("6.4.3"), QString()));
    TesSOAPRequest request(folder.path());
    EXPECT_EQ(resultOf(request), TesSOAPRequest::kParsed);
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_TRUE(service.requests.first().body.contains("<key>site-key</key>"));
}

// The shipped style file names the service over HTTPS, with a key of 25 characters.
TEST(UpdateService, ShippedSettingsUseHttps)
{
    NoEnvironmentProxy noProxy;
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/Resources"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/app/Resources/style.xml"),
                            dir.path() + QStringLiteral("/Resources/style.xml")));
    QFile::remove(ServiceProgramFolder::frameworkStoreFile());
    TesSOAPRequest request(dir.path());
    EXPECT_EQ(request.service().endpoint.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(request.service().endpoint.host().isEmpty());
    EXPECT_TRUE(request.service().downloadBase.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(request.service().accessKey.size(), 25);
    EXPECT_EQ(request.service().passwordKey.size(), 8);
    EXPECT_FALSE(request.service().serviceNamespace.isEmpty());
}

// Through real proxies with a login: the service gets the request, the
// proxy's log shows the connection, and a wrong password is an error.
class UpdateThroughProxy : public UpdateRequest {
protected:
    void useProxy(const ServiceProgramFolder& folder, const char* type, quint16 port, const QString& password)
    {
        const auto prefs = folder.frameworkStore();
        prefs->setValue(QStringLiteral("puseproxy"), true);
        prefs->setValue(QStringLiteral("phost"), QStringLiteral("127.0.0.1"));
        prefs->setValue(QStringLiteral("pport"), QString::number(port));
        prefs->setValue(QStringLiteral("ptype"), QLatin1String(type));
        prefs->setValue(QStringLiteral("plogin"), true);
        prefs->setValue(QStringLiteral("puser"), QStringLiteral("ombrel"));
        ProxyCredentials::instance().setPassword(*prefs, password);
        prefs->sync();
    }

    void checkProxy(ProxyProcess::Kind kind, const char* type, const QString& tool, const QString& logged)
    {
        ASSERT_TRUE(service.listening());
        ProxyProcess proxy(kind, tool, QStringLiteral("ombrel"), QStringLiteral("s3cret-P"));
        ASSERT_TRUE(proxy.ready()) << proxy.failure();
        ServiceProgramFolder folder(service.url());
        service.answer(200, productAnswer(QStringLiteral("6.4.10"), QStringLiteral("o.pkg")));

        useProxy(folder, type, proxy.port(), QStringLiteral("s3cret-P"));
        TesSOAPRequest request(folder.path());
        EXPECT_EQ(resultOf(request), TesSOAPRequest::kParsed) << proxy.log().toStdString();
        EXPECT_EQ(service.requests.size(), 1);
        EXPECT_EQ(request.proVersion(), QStringLiteral("6.4.10"));
        EXPECT_TRUE(waitUntil([&] { return proxy.log().contains(logged); }, 3000))
            << proxy.log().toStdString();

        useProxy(folder, type, proxy.port(), QStringLiteral("wrong"));
        TesSOAPRequest refused(folder.path());
        EXPECT_EQ(resultOf(refused), TesSOAPRequest::kNetworkError);
        EXPECT_EQ(service.requests.size(), 1) << "the proxy let nothing through";
    }
};

TEST_F(UpdateThroughProxy, HttpProxyWithLogin)
{
    OMBREL_NEED_TOOL(tinyproxy, "tinyproxy", "tinyproxy");
    checkProxy(ProxyProcess::Http, "HTTP", tinyproxy, QStringLiteral("POST ") + service.url());
}

TEST_F(UpdateThroughProxy, Socks5ProxyWithLogin)
{
    OMBREL_NEED_TOOL(microsocks, "microsocks", "microsocks");
    const QString logged = QStringLiteral("connected to 127.0.0.1:%1").arg(service.port());
    checkProxy(ProxyProcess::Socks5, "SOCKS5", microsocks, logged);
}

} // namespace
