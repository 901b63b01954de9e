#include "app/XMLController.h"

#include "app/k4_Application.h"
#include "app/tSROFramework.h"
#include "app/tSROStyleFile.h"

#include <QCoreApplication>

XMLController::XMLController(const QString& appDir, QObject* parent)
    : QObject(parent)
    , m_appDir(appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir)
    , m_language(k4_Application::systemLanguage())
{
    m_styleDocument = tSROStyleFile::readStyleDocument(m_appDir);
    m_product = findStyleElement(QStringLiteral("product"));
    // The style file's language is not consulted here; the language names
    // files, so a stored text that is no language code gives English.
    const QString stored = tSROFramework::storedLanguage();
    if (!stored.isEmpty())
        m_language = k4_Application::isLanguageCode(stored) ? stored : QStringLiteral("en");
}

QString XMLController::findStyleElement(const QString& tag) const
{
    return tSROStyleFile::findStyleElement(m_styleDocument, m_appDir, m_product, m_language, tag);
}

QString XMLController::findCustomElement(const QString& tag, const QString& fileName) const
{
    return tSROStyleFile::findCustomElement(m_appDir, tag, fileName);
}
