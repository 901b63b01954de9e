#include "app/KeychainSecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <memory>

namespace {

struct JobAnswer {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs `job` until it answers or the time is up. The job deletes itself when
// it finishes: the store's callbacks refer to it, so it must outlive a wait
// that gave up. Only the kind of failure is logged, never the secret.
std::shared_ptr<JobAnswer> runJob(QKeychain::Job* job)
{
    auto answer = std::make_shared<JobAnswer>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [answer, &loop](QKeychain::Job* done) {
        answer->finished = true;
        answer->error = done->error();
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            answer->text = reading->textData();
        loop.quit();
    });
    QTimer::singleShot(KeychainSecretStore::kAnswerTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    if (!answer->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A late answer finds the loop gone and with it the connection.
    if (!answer->finished)
        qWarning("secret store: no answer in time");
    else if (answer->error != QKeychain::NoError && answer->error != QKeychain::EntryNotFound)
        qWarning("secret store: not available (error %d)", int(answer->error));
    return answer;
}

} // namespace

SecretStoreIF::Status KeychainSecretStore::read(const QString& service, const QString& key, QString* secret)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const std::shared_ptr<JobAnswer> answer = runJob(job);
    if (!answer->finished)
        return Status::Unreachable;
    switch (answer->error) {
    case QKeychain::NoError:
        if (secret)
            *secret = answer->text;
        return Status::Found;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::Unreachable;
    }
}

bool KeychainSecretStore::write(const QString& service, const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    const std::shared_ptr<JobAnswer> answer = runJob(job);
    return answer->finished && answer->error == QKeychain::NoError;
}

bool KeychainSecretStore::remove(const QString& service, const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    const std::shared_ptr<JobAnswer> answer = runJob(job);
    return answer->finished && (answer->error == QKeychain::NoError || answer->error == QKeychain::EntryNotFound);
}
