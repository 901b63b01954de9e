#pragma once
// The "targets" image provider of the pages: the chart picture of a job's
// target for an address "image://targets/<job name>.<index>" (see
// TargetIconAddress.h). Pixmaps are served on the GUI thread, where the
// job list lives.

#include <QQuickImageProvider>

class ombrelQtChartHostIF;

class CppTargetIconProvider : public QQuickImageProvider {
public:
    // The host finds the jobs; not owned, must outlive the provider.
    explicit CppTargetIconProvider(ombrelQtChartHostIF* host);

    // Never fails: an id that names no job gives the "wrong image" picture.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

    static constexpr const char* kWrongImage = ":/images/wrong-image.png";

private:
    ombrelQtChartHostIF* host_;
};
