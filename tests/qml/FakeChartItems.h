#pragma once
// Stand-ins for the chart view and the colour picker's magnifier under the
// QML types the program registers ("CppImage" 1.0 CppImageWidget and
// "CppZoomedArea" 1.0 CppZoomedArea): the same properties, writable ones
// and signals, so the pages bind and write as they do in the program. The
// chart item records every action word and shot written to it (the real one
// acts on each write, also on a repeated word), paints a small chart, and
// lets a test set its read-only state and send its signals.

#include <QQuickPaintedItem>
#include <QStringList>
#include <QVariant>

class FakeChartItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString shot READ shot WRITE setShot)
    Q_PROPERTY(QString action READ action WRITE setAction)
    Q_PROPERTY(bool greenDelta MEMBER m_greenDelta NOTIFY signalGreenDeltaChecked)
    Q_PROPERTY(bool yellowDelta MEMBER m_yellowDelta NOTIFY signalYellowDeltaChecked)
    Q_PROPERTY(bool redDelta MEMBER m_redDelta NOTIFY signalRedDeltaChecked)
    Q_PROPERTY(QString deltaEStatistics READ deltaEStatistics NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool deltaEIsGood READ deltaEIsGood NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString deltaEValue READ deltaEValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(double qaSliderValue READ qaSliderValue WRITE setQaSliderValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString qaMethodValue READ qaMethodValue WRITE setQaMethodValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString qcMethodValue READ qcMethodValue WRITE setQcMethodValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool isLastShot READ isLastShot NOTIFY signalIsLastShotChanged)
    Q_PROPERTY(bool isWhiteImageRequested READ isWhiteImageRequested NOTIFY signalIsWhiteImageRequestedChanged)
    Q_PROPERTY(bool isFilmCurveMissing READ isFilmCurveMissing NOTIFY signalIsFilmCurveMissingChanged)
    Q_PROPERTY(QString errorExtractFilmCurve READ errorExtractFilmCurve NOTIFY signalErrorExtractFilmCurveChanged)
    Q_PROPERTY(bool isMaskExtended READ isMaskExtended NOTIFY signalIsMaskExtendedChanged)
    Q_PROPERTY(bool qualityControlPassed READ qualityControlPassed WRITE setQualityControlPassed NOTIFY
                   signalQualityControlPassedChanged)

public:
    explicit FakeChartItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString shot() const { return m_shot; }
    void setShot(const QString& shot);
    QString action() const { return m_action; }
    void setAction(const QString& word);
    QString deltaEStatistics() const { return m_deltaEStatistics; }
    bool deltaEIsGood() const { return m_deltaEIsGood; }
    QString deltaEValue() const { return m_deltaEValue; }
    double qaSliderValue() const { return m_qaSliderValue; }
    void setQaSliderValue(double value);
    QString qaMethodValue() const { return m_qaMethodValue; }
    void setQaMethodValue(const QString& text);
    QString qcMethodValue() const { return m_qcMethodValue; }
    void setQcMethodValue(const QString& text);
    bool isLastShot() const { return m_isLastShot; }
    bool isWhiteImageRequested() const { return m_isWhiteImageRequested; }
    bool isFilmCurveMissing() const { return m_isFilmCurveMissing; }
    QString errorExtractFilmCurve() const { return m_errorExtractFilmCurve; }
    bool isMaskExtended() const { return m_isMaskExtended; }
    bool qualityControlPassed() const { return m_qualityControlPassed; }
    void setQualityControlPassed(bool passed);

    Q_INVOKABLE bool hasUnplacedGrid() const { return m_unplacedGrid; }

    // What the pages wrote, oldest first.
    Q_INVOKABLE QStringList actions() const { return m_actions; }
    Q_INVOKABLE QStringList shots() const { return m_shots; }
    Q_INVOKABLE void clearRecord();
    // Sets one of the item's own values (isLastShot, isWhiteImageRequested,
    // isFilmCurveMissing, errorExtractFilmCurve, isMaskExtended,
    // deltaEValue, deltaEStatistics, deltaEIsGood, unplacedGrid) and sends
    // its signal, as the item does when a shot has loaded or the statistics
    // changed.
    Q_INVOKABLE void setState(const QString& name, const QVariant& value);
    // Back to the values of a new item, without signals.
    Q_INVOKABLE void resetState();

signals:
    void signalDeltaEChanged();
    void signalQualityControlPassedChanged();
    void signalIsLastShotChanged();
    void signalIsWhiteImageRequestedChanged();
    void signalIsFilmCurveMissingChanged();
    void signalErrorExtractFilmCurveChanged();
    void signalIsMaskExtendedChanged();
    void signalGreenDeltaChecked(bool);
    void signalYellowDeltaChecked(bool);
    void signalRedDeltaChecked(bool);
    void signalMouseReleased();
    void signalImageHasProfile(bool hasProfile);

private:
    QString m_shot, m_action;
    QStringList m_actions, m_shots;
    bool m_greenDelta = true, m_yellowDelta = true, m_redDelta = true;
    QString m_deltaEStatistics, m_deltaEValue, m_qaMethodValue, m_qcMethodValue, m_errorExtractFilmCurve;
    bool m_deltaEIsGood = false;
    double m_qaSliderValue = 0.9;
    bool m_isLastShot = false, m_isWhiteImageRequested = false, m_isFilmCurveMissing = false;
    bool m_isMaskExtended = false, m_qualityControlPassed = false;
    bool m_unplacedGrid = false;
};

class FakeZoomedArea : public QQuickPaintedItem {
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
    explicit FakeZoomedArea(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    int pixelSize() const { return 8; }
    QString pixelColor() const { return m_pixelColor; }
    int sampleWidth() const { return 256; }
    int sampleHeight() const { return 256; }
    int centerPixelx() const { return 128; }
    int centerPixely() const { return 128; }
    QString pixelRed() const { return m_red; }
    QString pixelGreen() const { return m_green; }
    QString pixelBlue() const { return m_blue; }

    // The picked colour ("#ffrrggbb") and its three texts.
    Q_INVOKABLE void setPixel(const QString& color, const QString& red, const QString& green, const QString& blue);

signals:
    void signalPixelChanged();

private:
    QString m_pixelColor, m_red, m_green, m_blue;
};

// Registers both under the program's module names (once per process).
void registerFakeChartItems();
