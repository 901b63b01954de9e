// Camera names as profile names and film-curve files use them, and the file
// names of profiles and of a run's data files.
#include "jobs/CameraName.h"
#include "jobs/ProfilingFiles.h"
#include "jobs/k4_JobIF.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(CameraName, MakersSpellingsBecomeTheNamesTheRawSoftwareKnows)
{
    struct Case {
        const char* make;
        const char* model;
        QSize fullSize;
        bool dcp;
        const char* expected;
    } cases[] = {
        {"NIKON CORPORATION", "NIKON D850", {8256, 5504}, false, "Nikon D850"},
        {"NIKON CORPORATION", "NIKON Z 7_2", {8256, 5504}, true, "Nikon Z 7 2"},
        {"Canon", "Canon EOS 5D Mark IV", {6720, 4480}, false, "Canon EOS 5D Mk4"},
        {"", "Canon EOS 5D Mark III", {5760, 3840}, false, "Canon EOS 5D Mk3"},
        {"Canon", "Canon EOS 5D Mark II", {5616, 3744}, true, "Canon EOS 5D Mark II"},
        {"Canon", "Canon EOS-1D Mark IV", {4896, 3264}, false, "CanonEOS1D Mk4"},
        {"Canon", "Canon EOS-1D Mark III", {3888, 2592}, false, "CanonEOS1D MKIII"},
        {"Canon", "Canon EOS-1D Mark II", {3504, 2336}, false, "CanonEOS1D MKII"},
        {"Canon", "Canon PowerShot G7 X Mark II", {5472, 3648}, false, "Canon G7 X mkII"},
        {"SONY", "ILCE-7RM3", {7952, 5304}, false, "Sony A7RM3"},
        {"SONY", "ILCE-7RM3", {7952, 5304}, true, "Sony ILCE-7RM3"},
        {"SONY", "ILCA-99M2", {7952, 5304}, false, "Sony A99M2"},
        {"SONY", "NEX-7", {6000, 4000}, false, "Sony NEX7"},
        {"Hasselblad", "H4D", {8176, 6132}, false, "Hasselblad H4D-50"},
        {"Hasselblad", "H5D", {11600, 8700}, false, "Hasselblad H5D-60"},
        {"Hasselblad", "H4D", {8700, 6500}, false, "Hasselblad H4D-60"},
        {"Hasselblad", "H4D", {8700, 6499}, false, "Hasselblad H4D-50"},
        {"Leaf", "AFi-II 7 back", {7212, 5408}, false, "Leaf AFi-II 7"},
        {"Leaf", "Aptus-II 10R", {7162, 5386}, false, "Leaf Aptus-II 10R"},
        {"Leica Camera AG", "LEICA M (Typ 240)", {5976, 3992}, false, "Leica M240"},
        {"LEICA CAMERA AG", "LEICA SL2", {8368, 5584}, false, "Leica SL2"},
        {"Sinar", "eShutter: Sinarback eXact", {6726, 5040}, false, "Sinarback eXact"},
        {"Fujifilm", "X100", {4288, 2848}, false, "Fujifilm FinePix X100"},
        {"FUJIFILM", "GFX 50S", {8256, 6192}, false, "Fuji GFX 50S"},
        {"FUJIFILM", "GFX 100", {11648, 8736}, false, "Fuji GFX 100"},
        {"Fujifilm", "GFX50S II", {8256, 6192}, false, "Fujifilm GFX 50S II"},
        {"Fujifilm", "GFX100S", {11648, 8736}, false, "Fujifilm GFX 100S"},
        {"Phase One", "iXH 150", {14204, 10652}, false, "Phase One IQ4 150"},
        {"Phase One", "iXH 150", {14204, 10652}, true, "Phase One iXH 150"},
        {"Phase One", "IQ180", {10328, 7760}, false, "Phase One IQ180"},
        // Characters no file name may hold.
        {"Maker/Co", "A\\B:C*D?E\"F<G>H|I", {10, 10}, false, "Maker_Co A_B_C_D_E_F_G_H_I"},
        // No leading blank without a make, nor a trailing one without a model.
        {"", "Model", {10, 10}, false, "Model"},
        {"Make", "", {10, 10}, false, "Make"},
        {"", "", {0, 0}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.model);
        EXPECT_EQ(normalizeCameraName(QString::fromUtf8(c.make), QString::fromUtf8(c.model), c.fullSize, c.dcp),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ProfileFileName, StaysAFileNameInItsFolder)
{
    struct Case {
        const char* name;
        const char* extension;
        int index;
        bool numbered;
        const char* expected;
    } cases[] = {
        {"Studio", "dcp", 0, false, "Studio.dcp"},
        {"Nikon D850 Studio", "icc", 0, false, "Nikon D850 Studio.icc"},
        {"Studio", "icc", 1, true, "Studio_2.icc"},
        {"../../etc/passwd", "icc", 0, false, ".._.._etc_passwd.icc"},
        {"a\\b", "icc", 0, false, "a_b.icc"},
        {"x", "../icc", 0, false, "x..._icc"},
        {"", "", 0, false, "_"},
        {"line\nbreak", "icc", 0, false, "line_break.icc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(k4_JobIF::profileFileName(QString::fromUtf8(c.name), QString::fromUtf8(c.extension), c.index,
                                            c.numbered),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ProfileFileName, RunFilesAreNamedAfterTheProfileAndUniqueToTheRun)
{
    struct Case {
        const char* file;
        const char* base;
    } cases[] = {
        {"Studio.dcp", "Studio"},       {"Studio.ICC", "Studio"},   {"Studio.icm", "Studio"},
        {"A.icc-x", "A.icc-x"},         {"A.icc.icc", "A.icc"},     {"Studio", "Studio"},
    };
    QStringList seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = profilingTempBaseName(QString::fromUtf8(c.file));
        const QRegularExpression form(QRegularExpression::escape(QString::fromUtf8(c.base)) + "-[0-9]+");
        EXPECT_TRUE(form.match(name).hasMatch() && form.match(name).capturedLength() == name.size())
            << name.toStdString();
        EXPECT_FALSE(seen.contains(name));
        seen << name;
    }
    EXPECT_NE(profilingTempBaseName("Studio.icc"), profilingTempBaseName("Studio.icc"));
}
