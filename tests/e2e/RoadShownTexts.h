#pragma once
// The texts the window shows a user at one moment, and what is wrong with
// them: English left under the German catalogue, and texts cut short or
// running out of the place the page gives them.

#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>

class QQuickWindow;

namespace road {

struct ShownText {
    QString text;     // whole, as the item holds it (before any eliding)
    QString item;     // object name, else class name, of the item showing it
    QRectF painted;   // where its letters lie on the window
    // Runs out of its place: wider or taller than its item, past the
    // window's edge, or past the shape it is drawn on (a button, a bar, a
    // round button's circle).
    bool overflows = false;
    bool elided = false; // cut short with an ellipsis

    bool operator==(const ShownText& o) const
    {
        return text == o.text && item == o.item && painted == o.painted && overflows == o.overflows
               && elided == o.elided;
    }
};

// Every text a visible item on the window shows (Text, text fields, the
// labels and buttons made of them), with whether it fits.
QList<ShownText> shownTexts(QQuickWindow* window);

// The program's catalogue as the build brought it up to the sources:
// English source text -> German translation, for the texts that read
// differently in German.
QHash<QString, QString> germanCatalogue();

// What of `texts` reads as English under German: a text the catalogue
// translates shown as its English source, or one made of English words
// (a text the sources never passed through the catalogue).
QStringList englishAmong(const QStringList& texts, const QHash<QString, QString>& catalogue);

} // namespace road
