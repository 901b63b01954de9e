/*
 * Turns the text printed by iccdump into a Dump that a test can compare with a profile object, and
 * renders header values in iccdump's wording so that both sides compare as plain strings.
 * parseIccdump fills the dump from the tool's lines; the word functions go the other way, from a
 * numeric signature or version to text. A header line or tag detail that is not found leaves its
 * field empty or zero.
 */
#pragma once
// What Argyll's iccdump says of a profile, and the words it uses for header fields.

#include "framework/IccSignature.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <map>

// Unpacks the characters from the highest byte down, so 0x52474220 gives "RGB " with its trailing
// space.
inline QString signatureText(tSRO_Signature s)
{
    const char text[4] = {char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
    return QString::fromLatin1(text, 4);
}

// What Argyll's iccdump says of a profile.
struct DumpedTag {
    QString signature;
    QString type;
    uint32_t size = 0;
    QVector<double> xyz;  // first XYZ number of an 'XYZ ' tag
    QString ascii;        // ASCII part of a 'desc' tag
};
struct Dump {
    QString version, deviceClass, colorSpace, pcs;
    QVector<DumpedTag> tags;
};

inline Dump parseIccdump(const QString& text)
{
    Dump dump;
    const QStringList lines = text.split('\n');
    auto field = [](const QString& line) { return line.section('=', 1).trimmed(); };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.startsWith("  Version"))
            dump.version = field(line);
        else if (line.startsWith("  Device Class"))
            dump.deviceClass = field(line);
        else if (line.startsWith("  Color Space"))
            dump.colorSpace = field(line);
        else if (line.startsWith("  Conn. Space"))
            dump.pcs = field(line);
        else if (line.startsWith("tag ")) {
            DumpedTag tag;
            // The details are found by their distance from the "tag " line: signature one below,
            // type two, size four. value() gives an empty string past the end, so a cut-off dump
            // yields empty fields and size 0.
            tag.signature = lines.value(i + 1).section('\'', 1, 1);
            tag.type = lines.value(i + 2).section('\'', 1, 1);
            tag.size = lines.value(i + 4).section("size", 1).trimmed().toUInt();
            for (int k = i + 5; k < lines.size() && !lines[k].startsWith("tag "); ++k) {
                if (tag.type == "XYZ " && tag.xyz.isEmpty() && lines[k].trimmed().startsWith("0:")) {
                    // Drops the index before the colon and everything from '[' on, so "0: 0.5, 1,
                    // 0.25 [x]" gives 0.5, 1 and 0.25.
                    for (const QString& v : lines[k].section(':', 1).section('[', 0, 0).split(',', Qt::SkipEmptyParts))
                        tag.xyz << v.trimmed().toDouble();
                }
                if (tag.type == "desc" && lines[k].contains("ASCII data")) {
                    for (int a = k + 1; a < lines.size() && lines[a].trimmed().startsWith("0x"); ++a)
                        tag.ascii += lines[a].section(": ", 1);
                }
            }
            dump.tags << tag;
        }
    }
    return dump;
}

inline QString classWord(tSRO_Signature s)
{
    static const std::map<tSRO_Signature, QString> words = {
        {iccSignature("scnr"), "Input"},      {iccSignature("mntr"), "Display"},
        {iccSignature("prtr"), "Output"},     {iccSignature("link"), "Link"},
        {iccSignature("spac"), "Color Space"}, {iccSignature("abst"), "Abstract"},
        {iccSignature("nmcl"), "Named Color"}};
    const auto it = words.find(s);
    // A signature without a word of its own is shown as its four characters.
    return it == words.end() ? signatureText(s) : it->second;
}

inline QString spaceWord(tSRO_Signature s)
{
    static const std::map<tSRO_Signature, QString> words = {
        {iccSignature("RGB "), "RGB"}, {iccSignature("Lab "), "Lab"},   {iccSignature("XYZ "), "XYZ"},
        {iccSignature("GRAY"), "Gray"}, {iccSignature("CMYK"), "CMYK"}};
    const auto it = words.find(s);
    return it == words.end() ? signatureText(s) : it->second;
}

inline QString versionText(uint32_t v)
{
    // The major version takes a whole byte, the next two parts four bits each: 0x04300000 gives
    // "4.3.0".
    return QString("%1.%2.%3").arg(v >> 24).arg((v >> 20) & 0xF).arg((v >> 16) & 0xF);
}

