#include "RoadShownTexts.h"

#include <QDomDocument>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace road {

namespace {

QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Below an item hidden or transparent nothing shows: the walk stops there.
void collect(QQuickItem* item, const QRectF& window, QList<ShownText>& out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.01)
        return;
    const QString kind = QString::fromLatin1(item->metaObject()->className());
    const bool isText = kind.startsWith(QLatin1String("QQuickText"));
    if (isText && item->width() > 0 && item->height() > 0) {
        const QString text = plain(item->property("text").toString()).simplified();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!text.isEmpty() && rect.intersects(window)) {
            ShownText shown;
            shown.text = text;
            shown.item = item->objectName().isEmpty() ? kind : item->objectName();
            const double contentWidth = item->property("contentWidth").toDouble();
            const bool wraps = item->property("wrapMode").toInt() != 0;
            shown.cut = item->property("truncated").toBool() || (!wraps && contentWidth > item->width() + 1)
                        || rect.right() > window.right() + 1;
            out.append(shown);
        }
    }
    for (QQuickItem* child : item->childItems())
        collect(child, window, out);
}

} // namespace

QList<ShownText> shownTexts(QQuickWindow* window)
{
    QList<ShownText> texts;
    if (window)
        collect(window->contentItem(), QRectF(0, 0, window->width(), window->height()), texts);
    return texts;
}

QHash<QString, QString> germanCatalogue()
{
    QHash<QString, QString> catalogue;
    QFile file(QStringLiteral(OMBREL_BUILT_CATALOGUE_SOURCES_DIR "/ombrel_de.ts"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return catalogue;
    const QDomNodeList messages = doc.elementsByTagName(QStringLiteral("message"));
    for (int i = 0; i < messages.count(); ++i) {
        const QDomElement m = messages.at(i).toElement();
        const QString source = plain(m.firstChildElement(QStringLiteral("source")).text()).simplified();
        const QString german = plain(m.firstChildElement(QStringLiteral("translation")).text()).simplified();
        if (!german.isEmpty() && german != source)
            catalogue.insert(source, german);
    }
    return catalogue;
}

QStringList englishAmong(const QStringList& texts, const QHash<QString, QString>& catalogue)
{
    // Words of English that German does not share ("in", "an", "was" it does).
    static const QRegularExpression englishWords(
        QStringLiteral("\\b(the|and|or|is|are|not|please|could|cannot|can't|of|with|from|this|that|which|were|has|"
                       "have|your|you|no|for|to|into|by|at|on|its|it|be|been|there|here|than|too|only)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A message put together from several texts: a longer English source
    // inside it.
    QStringList longer;
    for (auto it = catalogue.constBegin(); it != catalogue.constEnd(); ++it)
        if (it.key().count(QLatin1Char(' ')) >= 3)
            longer << it.key();
    QStringList english;
    for (const QString& text : texts) {
        bool found = catalogue.contains(text) || englishWords.match(text).hasMatch();
        for (auto it = longer.constBegin(); !found && it != longer.constEnd(); ++it)
            found = text.contains(*it);
        if (found && !english.contains(text))
            english << text;
    }
    return english;
}

} // namespace road
