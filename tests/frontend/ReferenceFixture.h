#pragma once
// A controller showing a saved job "J" on one chart "Chart", whose reference
// file lies in a folder of its own: the set-up of the reference and spot
// measuring tests.

#include "ControllerFixture.h"
#include "TestSupport.h"

class k4_Job;

class ReferenceTest : public ControllerTest {
protected:
    // Writes the chart's definition (`rows` x `columns`, every CONTROL "N"
    // unless `controls` gives "<location>=<code>" pairs) and its reference
    // `referenceName` with `content` into refs(); starts the controller,
    // saves and shows job "J" on the chart, lays out the grid, lets the
    // chart item show the chart's patches, and makes the reference current.
    void startWithReference(const QString& referenceName, const QByteArray& content, int rows = 4, int columns = 6,
                            const QString& vendor = QStringLiteral("Maker"), const QStringList& controls = {});
    QString refs() const { return dataPath(QStringLiteral("refs")); }
    QString ref(const QString& name) const { return refs() + QLatin1Char('/') + name; }
    k4_Job* job() const;
    // The reference list the pages show, without its import entry.
    QStringList listedReferences() const;

    // Debian's argyll-ref ColorChecker reference (24 patches, Lab), or an
    // empty text when it is not installed.
    static QByteArray colorChecker();
    static QString sha1(const QByteArray& bytes);
};

// Skips (locally) or fails (CI) when Debian's ColorChecker reference is missing.
#define OMBREL_NEED_COLORCHECKER(var)                                                          \
    const QByteArray var = ReferenceTest::colorChecker();                                      \
    if (var.isEmpty()) {                                                                       \
        if (::testsupport::checkersRequired())                                                 \
            FAIL() << "ColorChecker.cie missing (Debian package argyll-ref)";                  \
        else                                                                                   \
            GTEST_SKIP() << "ColorChecker.cie missing (Debian package argyll-ref)";            \
    }
