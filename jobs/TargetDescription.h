#pragma once
// One chart of a job: which chart it is, where its picture, layout and
// reference data are, the size of its patches, and how many shots of it the
// job takes. The same record describes the charts the user can choose from
// (target-definition files). Field names are those of the job file.
//
// Paths read from files stay in their folders: the picture path is relative
// to the Templates folder and never leaves it, a reference folder below
// Templates is resolved there, and a reference file name is a plain name.

#include <QPoint>
#include <QString>
#include <QStringList>

class QDomElement;

class TargetDescription {
public:
    TargetDescription() = default;
    TargetDescription(const TargetDescription& other);
    // Copies every field but the target's own `shots`, `selected` and
    // `isClone`; clears `patchShapeMissing`.
    TargetDescription& operator=(const TargetDescription& other);

    QString name;
    QString TargetFullResFilePath; // below the Templates folder ("Images/<chart>.png")
    QString TargetVendor;          // "Tessaro custom" for a chart the user defined
    QString model;                 // display name; equals `name` after reading
    QString referenceFile;         // absolute path of the reference data file
    QString ReferencePath;         // its folder, relative to Templates when below it
    QString ReferenceName;         // its file name
    int32_t patches = 0;
    int32_t pages = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    float patchWidth = 0; // millimetres
    float patchHeight = 0;
    float horizontalGap = 0;
    float verticalGap = 0;
    QPoint topLeft;
    QPoint topRight;
    QPoint bottomLeft;
    QPoint bottomRight;
    int32_t patchShape = 0; // 1 circle, 0 square
    bool patchShapeMissing = false;
    bool isnegative = false;
    bool istransmissive = false;
    int32_t targetMultiplicity = 1; // shots the chart is taken in, at most kMaxTargetMultiplicity
    QStringList shots;              // shot image paths (not stored)
    bool selected = true;
    bool isClone = false; // per-shot copy made by splitting the target list
    QString targetdefinition; // CGATS layout: SAMPLE_ID, SAMPLE_LOC, CONTROL, ...
    QString field_order;      // "TLR" / "TRR": data rows column by column
    QString ReferenceData;    // CGATS reference data kept in the description
    QString targetimage;      // base64 PNG thumbnail of the chart picture

    // The picture path, with the Templates folder in front when asked.
    QString imagePath(bool withTemplates) const;
    // Templates + "/" + picture path when that lies inside the Templates
    // folder; "" otherwise (no picture, or a path that would leave it).
    QString templatesImagePath() const;

    // `file` is a local-file URL or a path: sets the reference file, its
    // folder and name, and takes its text into ReferenceData.
    void setReferenceFile(const QString& file);
    QString referenceUrl(bool folderOnly) const;
    // The reference file as UTF-8 text; "" when it cannot be read (a path
    // that is no regular file is not opened, and the read never waits).
    QString readReferenceText() const;
    // True when the last data format of the reference data (held, else read
    // from the file) has at least 20 fields; `noReference` says there was no
    // reference text at all.
    bool referenceIsSpectral(bool* noReference = nullptr) const;

    // Rewrites the CONTROL code of the sample at `location` ("A1") in the
    // target definition; nothing when no data line has that location.
    void setSampleControl(const QString& location, const QString& code);
    // Switches the sample at `location` between ignored ("I") and normal ("N").
    void toggleSampleIgnored(const QString& location);

    void addShot(const QString& path) { shots.append(path); }
    void clearShots() { shots.clear(); }

    // The targetdescription element of job files (two tabs deep). Before
    // writing, a picture named after `name` in the folder of the current
    // picture takes its place, and a non-empty `vendor` replaces the vendor;
    // both changes stay in the description. With data, the reference text and
    // the picture's thumbnail are written too.
    QString toJobXml(bool withData, const QString& name, const QString& vendor);
    // Reads the fields found (each once) below `element`; others stay.
    void readFromXml(const QDomElement& element);
    // Reads the document element of a target-definition file; false (and
    // nothing changed) when it cannot be read.
    bool readFromFile(const QString& path);

    // Texts for the pages.
    QString uiXml(bool wrap, bool current, int index, bool tint) const;
    QString shotsXml(int current) const;

    // "file:///" + the last image path the user chose, or its folder.
    static QString lastImageUrl(bool folderOnly);
    // "file:///" + the Templates folder + "/".
    static QString templatesFolderUrl();
    // Base64 PNG of the picture at `path`, at most 400 pixels on its long
    // side; "" when it cannot be loaded.
    static QString thumbnailBase64(const QString& path);

    // Longest side of the stored thumbnail.
    static constexpr int kThumbnailSize = 400;
    // The most shots one chart is taken in; a file that asks for more gets
    // this many (every shot becomes a description of its own).
    static constexpr int32_t kMaxTargetMultiplicity = 100;

private:
    void copyFields(const TargetDescription& other);
    // Rewrites the CONTROL field of the data line of `location`.
    template <typename Edit>
    void editSampleControl(const QString& location, Edit edit);
};
