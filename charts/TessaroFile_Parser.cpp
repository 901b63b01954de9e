#include "charts/TessaroFile_Parser.h"

#include "charts/ISO12642_Scanner.h"
#include "colour/CNumbers.h"

#include <climits>

namespace {

using Scanner = ISO12642_Scanner;

bool isNumberToken(int token)
{
    return token == Scanner::Integer || token == Scanner::Decimal;
}

std::string latin1(const QString& s)
{
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

} // namespace

TessaroFile_Parser::TessaroFile_Parser(ISO12642_Scanner* scanner)
    : ISO12642_Parser(scanner)
{
    setNumberOfFields(-1);
    setNumberOfSets(-1);
    for (const char* name : {"CMY_C", "CMY_M", "CMY_Y"})
        addColumnName(QString::fromLatin1(name), false);
    for (int nm = 300; nm <= 800; nm += 5)
        addColumnName(QStringLiteral("R_%1").arg(nm), false);
}

TessaroFile_Parser::~TessaroFile_Parser() = default;

bool TessaroFile_Parser::hasLinearization(int channel) const
{
    return channel >= 0 && channel < 4 && linearizationPresent_[channel];
}

double TessaroFile_Parser::linearization(int channel, int index) const
{
    if (channel < 0 || channel >= 4 || index < 0 || index >= kLinearizationValues)
        return 0.0;
    return linearization_[channel][index];
}

int TessaroFile_Parser::parseUnknownKeyword(const QString& word)
{
    if (word == QLatin1String("LINEARIZATION:"))
        return readLinearization();
    if (word == QLatin1String("BEGIN_SPECTRUM"))
        return readSpectrumBlock();
    if (word == QLatin1String("RELATIVE_PATCH_POSITIONS_TR_YF")) {
        // The string stays current; the base parser passes over it.
        if (currentToken() == Scanner::QuotedString)
            relativePatchPositions_ = currentText();
        return 0;
    }
    return -1;
}

int TessaroFile_Parser::readLinearization()
{
    while (currentToken() == Scanner::Identifier) {
        int channel = -1;
        const QString& name = currentText();
        if (name == QLatin1String("CYAN:"))
            channel = Cyan;
        else if (name == QLatin1String("MAGENTA:"))
            channel = Magenta;
        else if (name == QLatin1String("YELLOW:"))
            channel = Yellow;
        else if (name == QLatin1String("BLACK:"))
            channel = Black;
        else
            return 0;   // the word belongs to whatever follows the block

        for (int i = 0; i < kLinearizationValues; ++i) {
            if (!isNumberToken(advance())) {
                error(QStringLiteral("INTERGER or FLOAT value required as linearization value"));
                return -1;
            }
            // The scanner has already turned a decimal comma into a point.
            double v = 0.0;
            parseDoublePrefix(latin1(currentText()), v);
            linearization_[channel][i] = v;
        }
        linearizationPresent_[channel] = true;
        advance();
    }
    return 0;
}

int TessaroFile_Parser::readSpectrumParameter(const char* name, bool& seen, int& out)
{
    if (seen) {
        error(QStringLiteral("%1 is already defined").arg(QLatin1String(name)));
        return -1;
    }
    long long v = 0;
    if (advance() != Scanner::Integer || !parseInteger(latin1(currentText()), v)
        || v < INT_MIN || v > INT_MAX) {
        error(QStringLiteral("INTEGER required as parameter of %1").arg(QLatin1String(name)));
        return -1;
    }
    out = static_cast<int>(v);
    seen = true;
    advance();
    return 0;
}

int TessaroFile_Parser::readSpectrumBlock()
{
    bool startSeen = false;
    bool endSeen = false;
    bool incSeen = false;
    while (currentToken() == Scanner::Identifier) {
        const QString word = currentText();
        int rc = 0;
        if (word == QLatin1String("SPECTRUM_START")) {
            rc = readSpectrumParameter("SPECTRUM_START", startSeen, spectrumStart_);
        } else if (word == QLatin1String("SPECTRUM_END")) {
            rc = readSpectrumParameter("SPECTRUM_END", endSeen, spectrumEnd_);
        } else if (word == QLatin1String("SPECTRUM_INC")) {
            rc = readSpectrumParameter("SPECTRUM_INC", incSeen, spectrumInc_);
        } else if (word == QLatin1String("END_SPECTRUM")) {
            if (!startSeen || !endSeen || !incSeen) {
                if (!startSeen)
                    error(QStringLiteral("SPECTRUM_START is undefined"));
                if (!endSeen)
                    error(QStringLiteral("SPECTRUM_END is undefined"));
                if (!incSeen)
                    error(QStringLiteral("SPECTRUM_INC is undefined"));
                return -1;
            }
            // A step of zero or less would never reach the end, and a huge
            // range would define names without end.
            if (spectrumInc_ <= 0) {
                error(QStringLiteral("SPECTRUM_INC has to be positive"));
                return -1;
            }
            const long long samples =
                (static_cast<long long>(spectrumEnd_) - spectrumStart_ + spectrumInc_ - 1) / spectrumInc_;
            if (samples > kMaxSpectrumSamples) {
                error(QStringLiteral("SPECTRUM_START to SPECTRUM_END holds more than %1 samples")
                          .arg(kMaxSpectrumSamples));
                return -1;
            }
            for (long long nm = spectrumStart_; nm < spectrumEnd_; nm += spectrumInc_)
                addColumnName(QStringLiteral("R_%1").arg(nm), false);
            advance();
            return 0;
        } else {
            advance();   // a word of no meaning here is passed over
        }
        if (rc < 0)
            return -1;
    }
    return -1;
}
