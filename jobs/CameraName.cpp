#include "jobs/CameraName.h"

#include <algorithm>

namespace {

struct Replacement {
    const char* from;
    const char* to;
};

// Makers' spellings, in the order they are applied.
const Replacement kMakerSpellings[] = {
    {"NIKON CORPORATION NIKON", "Nikon"},
    {"Nikon Z 7_2", "Nikon Z 7 2"},
    {"Leica Camera AG LEICA", "Leica"},
    {"LEICA CAMERA AG LEICA", "Leica"},
    {"M (Typ 240)", "M240"},
    {"Sinar eShutter_ Sinarback", "Sinarback"},
    {"SONY", "Sony"},
    {"Fujifilm X100", "Fujifilm FinePix X100"},
    {"FUJIFILM GFX 50S", "Fuji GFX 50S"},
    {"FUJIFILM GFX 100", "Fuji GFX 100"},
    {"Fujifilm GFX50S II", "Fujifilm GFX 50S II"},
    {"Fujifilm GFX100S", "Fujifilm GFX 100S"},
};

// Short forms of ICC profile names; DCPs keep the converters' names.
const Replacement kIccShortForms[] = {
    {"Sony NEX-", "Sony NEX"},
    {"ILCE-", "A"},
    {"ILCA-", "A"},
};

// A family's "Mark" spellings, used only for names that begin with `prefix`.
struct Family {
    const char* prefix;
    Replacement replacements[4];
};

const Family kFamilies[] = {
    {"Canon EOS-1D", {{"Canon EOS-1D", "CanonEOS1D"}, {"Mark IV", "Mk4"}, {"Mark III", "MKIII"}, {"Mark II", "MKII"}}},
    {"Canon EOS", {{"Mark IV", "Mk4"}, {"Mark III", "Mk3"}, {"Mark II", "Mk2"}, {nullptr, nullptr}}},
    {"Canon PowerShot", {{"Canon PowerShot", "Canon"}, {"Mark II", "mkII"}, {nullptr, nullptr}, {nullptr, nullptr}}},
    {"Phase One", {{"iXH", "IQ4"}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}},
};

void apply(QString& name, const Replacement& r)
{
    if (r.from)
        name.replace(QLatin1String(r.from), QLatin1String(r.to), Qt::CaseSensitive);
}

} // namespace

QString withFileNameCharacters(QString text)
{
    for (QChar& c : text) {
        switch (c.unicode()) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return text;
}

QString normalizeCameraName(const QString& make, const QString& model, const QSize& fullImageSize, bool isDcp)
{
    // A model that repeats the make, or a missing make, gives the model alone
    // (never a name with a leading blank).
    QString name;
    if (!make.isEmpty() && !model.startsWith(make))
        name = make;
    if (!model.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + model;

    // These backs come in two sensor sizes under one name.
    if (name == QLatin1String("Hasselblad H4D") || name == QLatin1String("Hasselblad H5D")) {
        const int shorter = std::min(fullImageSize.width(), fullImageSize.height());
        name += shorter >= 6500 ? QStringLiteral("-60") : QStringLiteral("-50");
    }

    if (name.startsWith(QLatin1String("Leaf AFi-II 7")))
        name = QStringLiteral("Leaf AFi-II 7");
    else if (name.startsWith(QLatin1String("Leaf Aptus-II 10R")))
        name = QStringLiteral("Leaf Aptus-II 10R");

    name = withFileNameCharacters(name);

    for (const Replacement& r : kMakerSpellings)
        apply(name, r);

    if (!isDcp) {
        for (const Replacement& r : kIccShortForms)
            apply(name, r);
        for (const Family& family : kFamilies) {
            if (!name.startsWith(QLatin1String(family.prefix)))
                continue;
            for (const Replacement& r : family.replacements)
                apply(name, r);
            break;
        }
    }
    return name;
}
