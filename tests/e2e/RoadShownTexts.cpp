#include "RoadShownTexts.h"

#include <QColor>
#include <QDomDocument>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace road {

namespace {

QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Where a text item's letters lie, in its own coordinates: its content
// placed in the item by its alignment.
QRectF paintedRect(const QQuickItem* item)
{
    const double width = item->property("contentWidth").toDouble();
    const double height = item->property("contentHeight").toDouble();
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    double x = 0, y = 0;
    if (horizontal == Qt::AlignRight)
        x = item->width() - width;
    else if (horizontal == Qt::AlignHCenter)
        x = (item->width() - width) / 2;
    if (vertical == Qt::AlignBottom)
        y = item->height() - height;
    else if (vertical == Qt::AlignVCenter)
        y = (item->height() - height) / 2;
    return QRectF(x, y, width, height);
}

// The painted shape a text is drawn on: the nearest enclosing rectangle with
// a colour of its own (a button, a bar, a panel), or null.
const QQuickItem* groundOf(const QQuickItem* item)
{
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickRectangle") || up->width() < 1 || up->height() < 1)
            continue;
        if (up->property("color").value<QColor>().alpha() > 0)
            return up;
    }
    return nullptr;
}

// Whether `rect` (scene) lies inside the ground's shape: its rectangle with
// rounded corners of its radius (a round button's circle).
bool insideShape(const QRectF& rect, const QQuickItem* ground)
{
    const QRectF shape = ground->mapRectToScene(QRectF(0, 0, ground->width(), ground->height()));
    constexpr double kSlack = 1;
    if (!shape.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(rect))
        return false;
    const double radius = std::min(ground->property("radius").toDouble(), std::min(shape.width(), shape.height()) / 2);
    if (radius <= kSlack)
        return true;
    // Each corner of the text against the circle of the shape's corner it lies in.
    for (const QPointF& p : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const double cx = std::clamp(p.x(), shape.left() + radius, shape.right() - radius);
        const double cy = std::clamp(p.y(), shape.top() + radius, shape.bottom() - radius);
        if (std::hypot(p.x() - cx, p.y() - cy) > radius + kSlack)
            return false;
    }
    return true;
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
            shown.elided = item->property("truncated").toBool();
            if (item->inherits("QQuickText")) {
                // A label: its letters within its item (a word too long for
                // its line runs out of it too), the window and its ground.
                const QRectF letters = paintedRect(item);
                shown.painted = item->mapRectToScene(letters);
                const QQuickItem* ground = groundOf(item);
                shown.overflows = letters.width() > item->width() + 1 || letters.height() > item->height() + 1
                                  || !window.adjusted(0, 0, 1, 1).contains(shown.painted)
                                  || (ground && !insideShape(shown.painted, ground));
            } else {
                // A text field scrolls its text within its own width.
                shown.painted = rect;
                shown.overflows = item->property("contentWidth").toDouble() > item->width() + 1
                                  || rect.right() > window.right() + 1;
            }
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
