#include "ControllerFixture.h"

#include "charts/Patch.h"

#include "app/k4_Settings.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// --- Recording desktop ---------------------------------------------------------

void RecordingDesktop::called(const char* what)
{
    ++calls;
    if (controller && controller->isJobStateLocked())
        ADD_FAILURE() << what << " was called while an editing slot held the job-state mutex";
}

bool RecordingDesktop::openUrl(const QUrl& url)
{
    called("openUrl");
    openedUrls.append(url);
    return true;
}

bool RecordingDesktop::showInFileManager(const QString& path)
{
    called("showInFileManager");
    shownFiles.append(path);
    return true;
}

QString RecordingDesktop::saveFileName(const QString&, const QString&, const QString&)
{
    called("saveFileName");
    return QString();
}

void RecordingDesktop::showInformation(QWidget*, const QString& title, const QString& text)
{
    called("showInformation");
    informations.append(title + QLatin1Char('|') + text);
}

void RecordingDesktop::showError(QWidget*, const QString& title, const QString& text)
{
    called("showError");
    errors.append(title + QLatin1Char('|') + text);
}

int RecordingDesktop::runDialog(QDialog&)
{
    called("runDialog");
    ++dialogs;
    return QDialog::Rejected;
}

QDateTime RecordingDesktop::currentDateTime() const
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7));
}

void StubChartItem::setJobByName(const QString& name)
{
    boundNames.append(name);
    lockedAtLastBinding = controller && controller->isJobStateLocked();
}

void StubChartItem::record(const char* name, const QVariant& argument)
{
    calls.append(QStringLiteral("%1(%2)").arg(QLatin1String(name), argument.toString()));
}

void StubChartItem::showHoverCenteredAtPatch(int column, int row)
{
    calls.append(QStringLiteral("showHoverCenteredAtPatch(%1,%2)").arg(column).arg(row));
}

void StubChartItem::setMoveImage(const QPoint& distance)
{
    calls.append(QStringLiteral("setMoveImage(%1,%2)").arg(distance.x()).arg(distance.y()));
}

QTransform StubChartItem::imageTransform(bool fromC1Tif)
{
    record("imageTransform", fromC1Tif);
    return transform;
}

QImage StubChartItem::zoomedImage(const QPoint& itemPoint, const QSize& size)
{
    calls.append(QStringLiteral("zoomedImage(%1,%2,%3x%4)")
                     .arg(itemPoint.x())
                     .arg(itemPoint.y())
                     .arg(size.width())
                     .arg(size.height()));
    return zoomed;
}

QVector<double> StubChartItem::pickerValues(const QPoint& itemPoint, int radius)
{
    calls.append(QStringLiteral("pickerValues(%1,%2,%3)").arg(itemPoint.x()).arg(itemPoint.y()).arg(radius));
    return viewValues;
}

QVector<double> StubChartItem::rawPickerValues(const QPoint& itemPoint, int radius)
{
    calls.append(QStringLiteral("rawPickerValues(%1,%2,%3)").arg(itemPoint.x()).arg(itemPoint.y()).arg(radius));
    return rawValues;
}

void StubChartItem::getColsRows(int& c, int& r)
{
    if (columns <= 0 || rows <= 0)
        return;
    c = columns;
    r = rows;
}

PatchIF* StubChartItem::getPatch(int& index)
{
    if (!target || columns <= 0 || rows <= 0)
        return nullptr;
    if (index >= columns * rows || index < 0)
        index = 0;
    return target->patchAt(index % columns, index / columns);
}

bool StubChartItem::setAllMeasured(bool on, const QString& refName)
{
    measuringThread = QThread::currentThread();
    const bool turnedOn = on && (allMeasured.isEmpty() || !allMeasured.last().startsWith(QLatin1String("1|")));
    allMeasured.append(QString::number(on) + QLatin1Char('|') + refName);
    return turnedOn;
}

void StubChartItem::setPointToMeasureIndex(int index)
{
    measuringThread = QThread::currentThread();
    pointerIndexes.append(index);
}

// --- Fixture -------------------------------------------------------------------

void ControllerTest::SetUp()
{
    ASSERT_TRUE(root.isValid());
    // One store per process: start every test from an empty one.
    k4_Settings::release();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"), QStringLiteral("ombrel6"));
    store.clear();
    store.sync();
    folders = ombrelQtFolders::below(dataPath(QStringLiteral("data")), dataPath(QStringLiteral("manuals")),
                                     dataPath(QStringLiteral("tmp")));
    QDir().mkpath(folders.temporary);
    QDir().mkpath(folders.targets);
}

void ControllerTest::TearDown()
{
    controller.reset();
    k4_Settings::release();
}

void ControllerTest::start(double dpi)
{
    controller = std::make_unique<ombrelQt>(folders);
    controller->setClock([this] { return clockMs; });
    controller->setDpiSource([dpi] { return dpi; });
    desktop.controller = controller.get();
    chart.controller = controller.get();
    controller->setDesktopServices(&desktop);
    controller->setChartItem(&chart);
    controller->setCommandLine({QStringLiteral("ombrel")});
    controller->initColorCorrections();
    controller->init(QCoreApplication::applicationFilePath());
}

QString ControllerTest::dataPath(const QString& relative) const
{
    return root.path() + QLatin1Char('/') + relative;
}

void ControllerTest::writeFile(const QString& path, const QByteArray& bytes) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray ControllerTest::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ControllerTest::writeDefinition(const QString& fileName, const QString& name, const QString& vendor)
{
    const QString escaped = name.toHtmlEscaped();
    writeFile(folders.targets + QLatin1Char('/') + fileName + QStringLiteral(".xml"),
              QStringLiteral("<targetdescription>\n<name>%1</name>\n<TargetVendor>%2</TargetVendor>\n"
                             "<patches>24</patches>\n<rows>4</rows>\n<columns>6</columns>\n</targetdescription>\n")
                  .arg(escaped, vendor.toHtmlEscaped())
                  .toUtf8());
}

void ControllerTest::createJob(const QString& name, const QStringList& targets)
{
    controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
    for (const QString& target : targets) {
        const TargetDescription* definition = controller->findTargetDefinition(target);
        ASSERT_TRUE(definition) << target.toStdString();
        addTarget(controller->workingJob()->targets(), std::make_unique<TargetDescription>(*definition));
    }
    controller->currentJobMap().insert(QStringLiteral("name"), name);
    controller->saveCurrentJob(false);
    passSaveGuard();
}

QString ControllerTest::jobFile(const QString& name) const
{
    return folders.jobs + QLatin1Char('/') + name + QStringLiteral(".xml");
}

QStringList ControllerTest::allFiles() const
{
    QStringList files;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root.path()).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QStringList ControllerTest::keys(const QQmlPropertyMap& map)
{
    QStringList k = map.keys();
    k.sort();
    return k;
}

QString ControllerTest::value(const char* key) const
{
    return controller->currentJobMap().value(QLatin1String(key)).toString();
}

// --- Log capture ------------------------------------------------------------------

namespace {
LogCapture* g_capture = nullptr;
QtMessageHandler g_previous = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_capture)
        g_capture->lines.append(message);
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, message);
}
} // namespace

LogCapture::LogCapture()
{
    g_capture = this;
    g_previous = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previous);
    g_capture = nullptr;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}
