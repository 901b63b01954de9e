#pragma once
// Pieces shared by every XML text of the jobs: the job file, the set file and
// the lists the pages read. Texts are built by concatenation; each value
// passes through xmlEscaped on its way in, and readers take an element's text
// only when its tag occurs exactly once below the element searched.

#include <QString>

class QDomElement;

// `text` as XML character data: "&", "<" and ">" as entities, a carriage
// return as a character reference (a parser would otherwise turn "\r\n" into
// "\n"), and characters XML 1.0 cannot carry (other control characters,
// unpaired surrogates, U+FFFE, U+FFFF) left out, so the document stays
// well-formed whatever the user typed.
QString xmlEscaped(const QString& text);

// `text` without the characters xmlEscaped leaves out, unescaped.
QString xmlCarriedText(const QString& text);

// `tabs` tabs, then "<tag>" + escaped value + "</tag>" and a line end.
QString xmlElementLine(int tabs, const QString& tag, const QString& value);

// The text of the one descendant of `element` named `tag` (any depth). When
// `attribute` is given, it names an attribute on the way in and receives that
// attribute's value ("" when absent) on the way out. No such element, or
// more than one, gives "" (the attribute name stays); more than one is an
// error, and a debug line names the tag. The text comes without the
// characters XML cannot carry (a lenient parser lets some through), white
// space alone reads as no text (as a parser reads it outside CDATA), so a
// value holds what writing it would keep and a file read and written again
// applies as it was read.
QString readUniqueTagText(const QDomElement& element, const QString& tag, QString* attribute = nullptr);

// "file:///" + path in URL form ("file:///" alone for an empty path); what the
// pages turn back into a path with a URL, never by cutting the prefix.
QString localFileUrlText(const QString& path);
