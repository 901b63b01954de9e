#include "app/Config.h"

#include "colour/PrivateWorkingFolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

ConfigIF* ConfigIF::instance()
{
    return Config::instance();
}

Config* Config::instance()
{
    static Config config;
    return &config;
}

void Config::setup(const QString& /*tempBase*/, const QString& templatesPath, const QString& copyrightText)
{
    m_copyrightText = copyrightText;
    m_referencesPath = templatesPath + QStringLiteral("/References");
    m_illuminantsPath = templatesPath + QStringLiteral("/Illuminants");
    m_tmpPath = QFile::decodeName(QByteArray::fromStdString(privateWorkingFolder()));
    if (m_tmpPath.isEmpty())
        qWarning("no private working folder could be made in the temporary folder");
}

QString Config::getRstFilePath(const QString& file) const
{
    const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".rst");
    // Made again, or accepted, only as a private folder of ours: a link or a
    // foreign folder planted in its place is refused.
    if (!m_tmpPath.isEmpty() && makePrivateFolder(QFile::encodeName(m_tmpPath).toStdString()))
        return m_tmpPath + QLatin1Char('/') + name;
    qDebug("no temporary folder: tag file <%s> in the current folder", qPrintable(name));
    return name;
}
