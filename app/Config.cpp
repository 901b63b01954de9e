#include "app/Config.h"

#include "colour/PrivateWorkingFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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

QString Config::getCachePath()
{
    // The names are fixed: the framework front renames the application later.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        return QString();
    QString folder = base;
    for (const char* level : {"/Tessaro", "/ombrel6"}) {
        folder += QLatin1String(level);
        std::string why;
        if (!makeKeptFolder(QFile::encodeName(folder).toStdString(), &why)) {
            qWarning("no folder for what outlives a run: %s", why.c_str());
            return QString();
        }
    }
    return folder;
}

QString Config::getRstFilePath(const QString& file) const
{
    const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".rst");
    const QString folder = getCachePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + name;
    qDebug("no cache folder: tag file <%s> in the current folder", qPrintable(name));
    return name;
}
