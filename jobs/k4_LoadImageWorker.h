#pragma once
// Loads one shot on a thread of its own: pictures and raw files through
// loadImageFile, chart data (".txt" CGATS files, ".icc" profiles with a
// 'targ' tag) as a synthetic chart TIFF of 100-pixel squares inside a
// 20-pixel margin. The finished picture is swapped into
// the target image before `success(true)`; a failed or cancelled load leaves
// the target untouched. Signals come in the order progress..., success,
// finished.
//
// Use: construct, move to a new QThread, call loadImage() once on that
// thread (for example from QThread::started); requestCancel() may be called
// from any thread at any time.

#include "jobs/Image.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryDir;

class k4_LoadImageWorker : public QObject {
    Q_OBJECT
public:
    // Work files of chart data go into a folder of their own inside
    // `temporaryFolder` (the private working folder when that is empty).
    // `columns` x `rows` are the patches of the chart the shot is for: they
    // lay out a synthetic chart, and a picture too small to hold that many
    // patches is refused (ShotSize.h).
    k4_LoadImageWorker(Image* targetImage, const QString& path, const QString& temporaryFolder, bool autoGain,
                       int columns, int rows, QObject* parent = nullptr);
    ~k4_LoadImageWorker() override;

    bool cancelRequested() const;
    // Why the load failed, in words for the user; empty when it did not fail
    // or the file is simply no picture the program reads.
    QString problem() const;

    // Work-file names inside the worker's folder.
    static const char* const kTargetTagFileName;
    static const char* const kTargetTiffFileName;

signals:
    void finished();
    void progress(double fraction);
    void success(bool loaded);

public slots:
    void requestCancel();
    void loadImage();
    void updateProgress(double progressFraction);

private:
    bool loadChartData(const QString& suffix);
    QString workFolder();

    Image* targetImage_;
    QString path_;
    QString temporaryFolder_;
    std::unique_ptr<QTemporaryDir> workFolder_; // removed with the worker
    Image image_;
    bool autoGain_;
    int columns_;
    int rows_;
    bool cancel_ = false;
    QString problem_;
    mutable QMutex mutex_; // guards cancel_ and problem_
};
