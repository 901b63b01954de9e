// The update service's answer: the update check posts its request over the
// real HTTP client to a stand-in service on 127.0.0.1, which answers with the
// input as the body of an HTTP 200. The check must end with one of its
// results, and an answer it takes must name a download the program may
// append to its download address; the version it gives is compared with the
// installed one as the update dialog does.
#include "FuzzSupport.h"

#include "app/TesSOAPRequest.h"
#include "app/UpdateVersion.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Answers every request, once it is whole, with `body`.
class StandInService : public QObject {
public:
    StandInService()
    {
        fuzz::require(server_.listen(QHostAddress::LocalHost, 0), "the stand-in service cannot listen");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    QByteArray body;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        const int headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const int lengthAt = request.toLower().indexOf("content-length:");
        const int length = lengthAt < 0 ? 0 : request.mid(lengthAt + 15, 12).split('\r').value(0).trimmed().toInt();
        if (request.size() - headEnd - 4 < length)
            return;
        pending_.remove(socket);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// A program folder whose style file points the update check at the stand-in.
QString programFolder(quint16 port)
{
    const QString folder = QString::fromStdString(fuzz::scratchPath("program"));
    fuzz::require(QDir().mkpath(folder + QStringLiteral("/Resources")), "no program folder");
    QFile style(folder + QStringLiteral("/Resources/style.xml"));
    fuzz::require(style.open(QIODevice::WriteOnly | QIODevice::Truncate), "no style file");
    style.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applicationstyle>\n"
                               "<vendor>Tessaro</vendor><product>ombrel6</product><prefdomain>com</prefdomain>\n"
                               "<version>6.4.3</version><vendorid>tessaro</vendorid><productid>ombrel6</productid>\n"
                               "<updateurl>http://127.0.0.1:%1/ProductService.asmx</updateurl>\n"
                               "<updatenamespace>http://fuzz.example/</updatenamespace>\n"
                               "<downloadbase>https://fuzz.example/downloads/</downloadbase>\n"
                               "<accesskey>fuzz-access-key</accesskey><passwordkey>fuzzkey1</passwordkey>\n"
                               "</applicationstyle>\n")
                    .arg(port)
                    .toUtf8());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StandInService* service = new StandInService;
    static const QString folder = programFolder(service->port());
    service->body = fuzz::bytes(data, size);

    TesSOAPRequest request(folder);
    int result = -1;
    QEventLoop loop;
    QObject::connect(&request, &TesSOAPRequest::finishedVersionRequest, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    request.sendVersionRequest(QStringLiteral("fuzz-access-key"), QStringLiteral("ombrel6"));
    if (result < 0)
        loop.exec();
    fuzz::require(result == TesSOAPRequest::kParsed || result == TesSOAPRequest::kNoProductData,
                  "an answer of the service ended the check with another result");
    if (result == TesSOAPRequest::kParsed) {
        fuzz::require(UpdateVersion::isPlainDownloadName(request.proFilename()), "a download name that leaves home");
        UpdateVersion::isNewer(QStringLiteral("6.4.3"), request.proVersion());
        UpdateVersion::isNewer(request.proVersion(), QStringLiteral("6.4.3"));
    }
    return 0;
}
