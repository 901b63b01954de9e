#pragma once
// The About panel: the product's logo and name, its version and build, the
// profiler version and the copyright, over the framework's background.

#include <QDialog>

#include <memory>

class Ui_AboutDialog;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // `logoPath` is the logo and window icon; the background comes from the
    // program folder `appDir` (Resources/libtSROFramework/background.png).
    AboutDialog(QWidget* parent, const QString& logoPath, const QString& appDir);
    ~AboutDialog() override;

    // The product line (vendor and product), the version lines (with the
    // profiler version when there is one) and the copyright as rich text.
    void setTexts(const QString& vendor, const QString& product, const QString& version, const QString& build,
                  const QString& profilerVersion, const QString& copyright);

private:
    std::unique_ptr<Ui_AboutDialog> m_ui;
};
