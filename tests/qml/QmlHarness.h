#pragma once
// What the QML pages meet in a test instead of the program: the property maps
// the controller publishes, a stub controller (StubController.qml) that
// records every call and answers from a table the test fills, the two
// correction lists, stand-ins for the chart item and the magnifier under the
// program's QML type names, a "targets" image provider that draws a small
// chart per job and target, and a recorder of QML warnings, so that a page
// that prints one fails its test.

#include <QObject>
#include <QQmlPropertyMap>
#include <QStringList>
#include <QVariantMap>

class QQmlEngine;

// A property map the tests can fill and restore; the pages see a plain
// QQmlPropertyMap, as in the program.
class TestPropertyMap : public QQmlPropertyMap {
    Q_OBJECT
public:
    explicit TestPropertyMap(const QVariantMap& initial, QObject* parent = nullptr);

    // Sets a key as the controller does (QQmlPropertyMap::insert).
    Q_INVOKABLE void put(const QString& key, const QVariant& value);
    // Makes a key read as undefined, as a key the controller never wrote.
    Q_INVOKABLE void drop(const QString& key);
    // Back to the values after the controller's start-up.
    Q_INVOKABLE void reset();

private:
    QVariantMap initial_;
};

class QmlHarness : public QObject {
    Q_OBJECT
    // How long a test waits for a condition (tryCompare, tryVerify) before it
    // fails. An upper bound only: it costs nothing when the pages are quick,
    // and a loaded machine (the whole suite side by side on two cores) needs
    // far more than Qt Quick Test's 5 s to load a list model.
    Q_PROPERTY(int patience READ patience CONSTANT)
public:
    static constexpr int kPatience = 30000;
    int patience() const { return kPatience; }

    explicit QmlHarness(QObject* parent = nullptr);

    // Publishes the maps, the stub controller and the image provider in the
    // engine's root context under the names the program uses; false (with the
    // reason in the log) when the stub controller does not load.
    bool install(QQmlEngine* engine);
    QObject* controller() const { return controller_; }

    // Restores every map, empties the correction lists and clears the stub
    // controller's calls and answers.
    Q_INVOKABLE void resetAll();

    // Publishes a list of objects under a context name, as the correction
    // model publishes "grayCorrectionList" and "primCorrectionList".
    Q_INVOKABLE void setContextList(const QString& name, const QVariantList& objects);

    // The jobs document the controller publishes, built from a list of
    // {name, targets, enabled, model, reference, set, c1, currentTarget} objects;
    // texts are escaped as the controller escapes them.
    Q_INVOKABLE QString jobsXml(const QVariantList& jobs, bool enabledOnly) const;
    // A targets document as the controller writes it for the pages, from a
    // list of {name, model, manufacturer, reference, referenceFolder, icon,
    // selected, isClone, shots, patches, rows, columns}; the target at
    // `current` is marked current (-1: none). The index of each target is
    // its position.
    Q_INVOKABLE QString targetsXml(const QVariantList& targets, int current) const;
    // The shots document of a target: one shot per path, `current` marked.
    Q_INVOKABLE QString shotsXml(const QStringList& paths, int current) const;
    // An expert-settings document of items {name, value, scope, locked, lockFixed, valueFixed}
    // (scope "itemAll" when left out).
    Q_INVOKABLE QString expertXml(const QVariantList& items) const;

    // QML warnings and errors logged since watchWarnings().
    Q_INVOKABLE void watchWarnings();
    Q_INVOKABLE QStringList warnings() const;
    // Every message logged since watchWarnings(), console.log among them.
    Q_INVOKABLE QStringList messages() const;
    Q_INVOKABLE void clearWarnings();

    static QVariantMap sampleJob(const QString& name, int targets, bool enabled);

private:
    QMap<QString, TestPropertyMap*> maps_;
    QObject* controller_ = nullptr;
    QQmlEngine* engine_ = nullptr;
};
