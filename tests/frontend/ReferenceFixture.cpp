#include "ReferenceFixture.h"

#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"

#include <QCryptographicHash>
#include <QFile>

void ReferenceTest::startWithReference(const QString& referenceName, const QByteArray& content, int rows,
                                       int columns, const QString& vendor, const QStringList& controls)
{
    writeDefinition(QStringLiteral("Chart"), QStringLiteral("Chart"), vendor);
    writeFile(ref(referenceName), content);
    start();
    TargetDescription* definition = controller->findTargetDefinition(QStringLiteral("Chart"));
    ASSERT_TRUE(definition);
    definition->rows = rows;
    definition->columns = columns;
    definition->patches = rows * columns;
    definition->patchShape = 0;
    definition->TargetFullResFilePath = QStringLiteral("Images/Chart.png");
    definition->targetdefinition = k4_Job::defaultTargetDefinition(rows, columns);
    for (const QString& pair : controls)
        definition->setSampleControl(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    definition->setReferenceFile(ref(referenceName));
    createJob(QStringLiteral("J"), {QStringLiteral("Chart")});
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("J"), QStringLiteral("jobsSlide"), true));
    controller->refreshCurrentJob4UI();
    ASSERT_TRUE(job());
    ASSERT_EQ(job()->currentReferenceFilePath(), ref(referenceName));
    job()->currentPatchGrid()->setLayout(rows, columns, 1.0);
    job()->prepareCurrentTarget();
    chart.columns = columns;
    chart.rows = rows;
    chart.target = job()->currentTargetData();
    controller->setCurrentReference(referenceName);
    controller->makeReferencesUIList();
    chart.shots.clear();
}

k4_Job* ReferenceTest::job() const
{
    return controller->currentJob();
}

QStringList ReferenceTest::listedReferences() const
{
    QStringList list = controller->allCurrentReferences().value(QStringLiteral("list")).toString().split(QLatin1Char('|'));
    list.removeFirst();
    return list;
}

QByteArray ReferenceTest::colorChecker()
{
    QFile file(QStringLiteral("/usr/share/color/argyll/ref/ColorChecker.cie"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReferenceTest::sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}
