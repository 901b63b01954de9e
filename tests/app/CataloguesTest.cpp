// The catalogues the build compiles: brought up to the sources by lupdate,
// so a text the sources show that nobody translated stands in them as
// "unfinished". Under German every such text would show in English (or in
// whatever language it was written), so none may be left; and a translation
// that drops or adds a placeholder shows a wrong or empty value.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct Entry {
    QString context, source, translation;
    bool unfinished;
};

std::vector<Entry> readCatalogue(const QString& path, QString& error)
{
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file, &error)) {
        if (error.isEmpty())
            error = QStringLiteral("cannot read ") + path;
        return {};
    }
    std::vector<Entry> entries;
    for (QDomElement context = doc.documentElement().firstChildElement(QStringLiteral("context")); !context.isNull();
         context = context.nextSiblingElement(QStringLiteral("context"))) {
        const QString name = context.firstChildElement(QStringLiteral("name")).text();
        for (QDomElement m = context.firstChildElement(QStringLiteral("message")); !m.isNull();
             m = m.nextSiblingElement(QStringLiteral("message"))) {
            const QDomElement t = m.firstChildElement(QStringLiteral("translation"));
            const QString type = t.attribute(QStringLiteral("type"));
            if (type == QLatin1String("obsolete") || type == QLatin1String("vanished"))
                continue;
            entries.push_back({name, m.firstChildElement(QStringLiteral("source")).text(), t.text(),
                               type == QLatin1String("unfinished")});
        }
    }
    return entries;
}

QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?(\\d+)"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

QString describe(const Entry& e) { return e.context + QStringLiteral(": \"") + e.source + QStringLiteral("\""); }

} // namespace

TEST(Catalogues, EveryTextTheSourcesShowIsTranslatedIntoGermanWithItsPlaceholders)
{
    const QDir dir(QStringLiteral(OMBREL_BUILT_CATALOGUE_SOURCES_DIR));
    for (const char* stem : {"ombrel_de.ts", "tSROFramework_de.ts"}) {
        SCOPED_TRACE(stem);
        QString error;
        const std::vector<Entry> entries = readCatalogue(dir.filePath(QLatin1String(stem)), error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(entries.empty());
        QStringList untranslated, mismatched;
        for (const Entry& e : entries) {
            if (e.unfinished || e.translation.isEmpty())
                untranslated << describe(e);
            else if (placeholders(e.source) != placeholders(e.translation))
                mismatched << describe(e) + QStringLiteral(" -> \"") + e.translation + QStringLiteral("\"");
        }
        EXPECT_TRUE(untranslated.isEmpty()) << "not translated:\n" << untranslated.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(mismatched.isEmpty()) << "placeholders differ:\n" << mismatched.join(QLatin1Char('\n')).toStdString();
    }
}
