#pragma once
// The colour picker's magnifier on the profiling page: the neighbourhood of
// the picked point, each source pixel drawn as a block, with the picked
// colour and its values for the page's labels. The controller hands it the
// picture and the values after each move of the picker.
//
// When QML makes it, it becomes the process-wide magnifier and registers
// with the controller (the chart views' host); it unregisters when
// destroyed. GUI thread only (paint as Qt Quick calls it).

#include "views/ombrelQtMagnifierIF.h"

#include <QImage>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QVector>

class CppZoomedArea : public QQuickPaintedItem, public ombrelQtMagnifierIF {
    Q_OBJECT
    Q_PROPERTY(int pixelSize READ pixelSize NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelColor READ pixelColor NOTIFY signalPixelChanged)
    Q_PROPERTY(int sampleWidth READ sampleWidth NOTIFY signalPixelChanged)
    Q_PROPERTY(int sampleHeight READ sampleHeight NOTIFY signalPixelChanged)
    Q_PROPERTY(int centerPixelx READ centerPixelx NOTIFY signalPixelChanged)
    Q_PROPERTY(int centerPixely READ centerPixely NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelRed READ pixelRed NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelGreen READ pixelGreen NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelBlue READ pixelBlue NOTIFY signalPixelChanged)

public:
    explicit CppZoomedArea(QQuickItem* parent = nullptr);
    ~CppZoomedArea() override;

    // The magnifier made last and still alive, or null.
    static CppZoomedArea* instance();

    void paint(QPainter* painter) override;

    // --- ombrelQtMagnifierIF ---------------------------------------------------
    QSize sourceSize() const override { return sourceSize_; }
    // A picture of another size than sourceSize is painted as it is but
    // leaves the enlarged image and the texts unchanged.
    void setImage(const QImage& image, const QVector<double>& percentValues,
                  const QVector<double>& colorValues) override;

    int pixelSize() const { return pixelSize_; }
    QString pixelColor() const { return pixelColor_; }
    int sampleWidth() const { return qRound(sourceSize_.width() * double(pixelSize_)); }
    int sampleHeight() const { return qRound(sourceSize_.height() * double(pixelSize_)); }
    int centerPixelx() const { return centerPixel_.x(); }
    int centerPixely() const { return centerPixel_.y(); }
    QString pixelRed() const { return pixelRed_; }
    QString pixelGreen() const { return pixelGreen_; }
    QString pixelBlue() const { return pixelBlue_; }
    const QImage& displayImage() const { return displayImage_; }

    // "#" and eight lower-case hexadecimal digits: alpha ff, then red, green
    // and blue of the values (0..1, a missing one counts 0).
    static QString colorText(const QVector<double>& colorValues);
    // Entry `index` in percent, five characters wide with one decimal and
    // then "%" (0.4531 gives " 45.3%"); empty without that entry.
    static QString percentText(const QVector<double>& percentValues, int index);

signals:
    void signalPixelChanged();

private:
    void refreshTexts();

    QImage displayImage_;
    QSize sourceSize_{32, 32};
    QString pixelColor_;
    QPoint centerPixel_{0, 0};
    QString pixelRed_;
    QString pixelGreen_;
    QString pixelBlue_;
    QImage sourceImage_;
    QVector<double> percentValues_;
    QVector<double> colorValues_;
    int pixelSize_ = 8;
};
