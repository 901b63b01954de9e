#pragma once
// The process-wide holder of the copyright text and the references,
// illuminants and temporary folders (see ConfigIF). All texts are empty until
// `setup`.

#include "app/ConfigIF.h"

class Config : public ConfigIF {
public:
    static Config* instance();

    // Copyright = copyrightText; references = templatesPath + "/References";
    // illuminants = templatesPath + "/Illuminants". The temporary folder is
    // this process's private working folder (mode 0700, inside the system's
    // temporary folder, removed at exit), never a fixed name that another
    // user could plant first; `tempBase` is not used for it. It is "" when no
    // private folder can be made, and then callers must not write.
    void setup(const QString& tempBase, const QString& templatesPath, const QString& copyrightText) override;

    QString getCopyrightText() const override { return m_copyrightText; }
    QString getReferencesPath() const override { return m_referencesPath; }
    QString getIlluminantsPath() const override { return m_illuminantsPath; }
    QString getTmpPath() const override { return m_tmpPath; }

    // The folder of what must outlive a run (grid tag files, converted raw
    // shots): "<XDG cache location>/Tessaro/ombrel6", one per user, made with
    // mode 0700 when it is missing. "" when it cannot be made, or when what
    // stands there is a link, a file or not ours: then nothing is kept.
    // Safe to call from any thread.
    static QString getCachePath();

    // The patch-grid tag file of a chart shot, kept for the next start: the
    // cache folder + "/" + the shot's name without its last extension +
    // ".rst" ("dir/chart.final.tif" -> "<cache>/chart.final.rst"). Without a
    // cache folder, the bare file name.
    QString getRstFilePath(const QString& file) const;

private:
    QString m_copyrightText;
    QString m_referencesPath;
    QString m_illuminantsPath;
    QString m_tmpPath;
};
