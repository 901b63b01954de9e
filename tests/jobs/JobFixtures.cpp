#include "JobFixtures.h"

#include <QFile>

namespace jobfixtures {

std::unique_ptr<k4_Job> goldenJob()
{
    auto job = std::make_unique<k4_Job>(QStringLiteral("/film curves"), QStringLiteral("/tmp"));
    job->setJobId(QStringLiteral("Museum v1.5 & co"));
    job->setName(QStringLiteral("Museum v1.5 & co"));
    job->setInitiallyDisabled(true);
    job->setExpertSetName(QStringLiteral("Set <A> & \"B\""));
    job->setC1InsteadOfDCP(true);
    k4_jobExpertSettings* settings = job->expertSettings();
    settings->applyChange(QStringLiteral("qualityControl"), QStringLiteral("Metamorfoze Full"), false);
    settings->applyChange(QStringLiteral("observer"), QStringLiteral("10-Degree"), true);
    settings->setItemLocked(QStringLiteral("whitePoint"), true);
    job->jobInfo().setField(QStringLiteral("CREATOR"), QStringLiteral("Anna & Ben <studio>"));
    job->jobInfo().setField(QStringLiteral("COPYRIGHT"), QStringLiteral("(c) 2024"));

    auto chart = std::make_unique<TargetDescription>();
    chart->name = chart->model = QStringLiteral("Chart <24> & 'co'");
    chart->TargetFullResFilePath = QStringLiteral("Images/Chart 24.png");
    chart->TargetVendor = QStringLiteral("Maker & Sons");
    chart->ReferencePath = QStringLiteral("References");
    chart->ReferenceName = QStringLiteral("chart 24.txt");
    chart->ReferenceData = QStringLiteral("ORIGINATOR\t\"A & B\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tLAB_L\tLAB_A\tLAB_B\n"
                                          "END_DATA_FORMAT\nBEGIN_DATA\n1\t95.1\t-0.5\t2.25\n2\t20\t0\t0\nEND_DATA\n");
    chart->targetdefinition =
        QStringLiteral("KEYWORD\tCONTROL\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_LOC\tCONTROL\nEND_DATA_FORMAT\n"
                       "BEGIN_DATA\n1\tA1\tN\n2\tA2\tI\nEND_DATA\n");
    chart->patches = 2;
    chart->pages = 1;
    chart->rows = 1;
    chart->columns = 2;
    chart->patchWidth = 12.5f;
    chart->patchHeight = 12.5f;
    chart->horizontalGap = 1.25f;
    chart->verticalGap = 0.0f;
    chart->topLeft = QPoint(10, 20);
    chart->topRight = QPoint(1010, 22);
    chart->bottomLeft = QPoint(12, 520);
    chart->bottomRight = QPoint(1008, 518);
    chart->patchShape = 0;
    chart->targetMultiplicity = 2;
    chart->field_order = QStringLiteral("TLR");
    addTarget(job->targets(), std::move(chart));
    job->splitTargetsForShots();
    return job;
}

QString simpleJobText(const QString& id, const QString& chart)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job>\n\t<Job_HumanReadable>%1</Job_HumanReadable>\n"
                          "\t<Job_ID>%1</Job_ID>\n\t<ExpertSettings>\n\t\t<ExpertObserver>10-Degree</ExpertObserver>\n"
                          "\t</ExpertSettings>\n\t<Targets>\n\t\t<targetdescription>\n\t\t\t\t<name>%2</name>\n"
                          "\t\t\t\t<rows>4</rows>\n\t\t\t\t<columns>6</columns>\n\t\t</targetdescription>\n"
                          "\t</Targets>\n</Job>\n")
        .arg(id, chart);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace jobfixtures
