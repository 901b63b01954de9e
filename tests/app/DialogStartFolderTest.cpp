// Where file dialogs start: the program's current folder is its own, so
// never there.
#include "app/DialogStartFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(DialogStartFolder, AFolderThatIsThereElseTheHomeFolderNeverTheCurrentOne)
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // as the program sits in its own folder
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Desktop")));
    struct Case {
        const char* name;
        QString wanted;
        QString expected;
    } cases[] = {
        {"an existing folder", dir.path(), dir.path()},
        {"as a local-file URL", QUrl::fromLocalFile(dir.path()).toString(), dir.path()},
        {"a folder that is not there", dir.filePath(QStringLiteral("Desktop/gone")), QDir::homePath()},
        {"a file", dir.filePath(QStringLiteral("file.txt")), QDir::homePath()},
        {"relative, though there below the current folder", QStringLiteral("Desktop"), QDir::homePath()},
        {"nothing", QString(), QDir::homePath()},
    };
    QFile(dir.filePath(QStringLiteral("file.txt"))).open(QIODevice::WriteOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogStartFolder(c.wanted).toStdString(), c.expected.toStdString());
    }
    QDir::setCurrent(cwd);
}
