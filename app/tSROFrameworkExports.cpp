#include "app/tSROFrameworkExports.h"

#include "app/tSROFramework.h"

#include <QDir>

#include <string>
#include <unordered_set>

namespace {

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Every distinct text handed out is kept once, so a caller may hold several
// results at a time; the set only grows by texts not seen before.
const char* keep(const QString& value)
{
    static std::unordered_set<std::string> texts;
    return texts.insert(value.toStdString()).first->c_str();
}

} // namespace

extern "C" {

void tSRO_aboutPanel(const char* profilerVersion)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->aboutPanel(nullptr, text(profilerVersion));
}

const char* tSRO_findCustomElement(const char* fileName, const char* tagName)
{
    tSROFramework* f = tSROFramework::instance();
    return keep(f ? f->findCustomElement(text(tagName), text(fileName)) : QString());
}

const char* tSRO_findStyleElement(const char* tagName)
{
    tSROFramework* f = tSROFramework::instance();
    return keep(f ? f->findStyleElement(text(tagName)) : QString());
}

const char* tSRO_getAppContentPath(void)
{
    tSROFramework* f = tSROFramework::instance();
    return keep(f ? QDir::toNativeSeparators(f->appDir()) : QString());
}

const char* tSRO_getPrefsPath(void)
{
    tSROFramework* f = tSROFramework::instance();
    return keep(f ? QDir::toNativeSeparators(f->prefsPath()) : QString());
}

const char* tSRO_getPrefsValue(const char* key, int framework)
{
    tSROFramework* f = tSROFramework::instance();
    return keep(f ? f->getPrefsValue(text(key), framework != 0) : QString());
}

void tSRO_setPrefsValue(const char* key, const char* value, int framework)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->setPrefsValue(text(key), text(value), framework != 0);
}

void tSRO_searchUpdate(void)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->searchUpdate(nullptr, true);
}

void tSRO_showHelp(void)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->showHelp();
}

void tSRO_showSupport(const char* profilerVersion)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->showSupport(nullptr, text(profilerVersion));
}

void tSRO_splashPanel(void)
{
    if (tSROFramework* f = tSROFramework::instance())
        f->splashPanel();
}

} // extern "C"
