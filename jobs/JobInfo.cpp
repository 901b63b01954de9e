#include "jobs/JobInfo.h"

#include "jobs/JobXmlText.h"

#include <QDomElement>

namespace {

struct Field {
    QString JobInfo::*member;
    const char* element;
    const char* uiName;
    int uiIndex;
};

// In the order the pages list them.
const Field kFields[] = {
    {&JobInfo::InfoCreator, "InfoCreator", "CREATOR", 8},
    {&JobInfo::InfoJobTitle, "InfoJobTitle", "CREATOR'S JOB TITLE", 7},
    {&JobInfo::InfoCompany, "InfoCompany", "COMPANY", 6},
    {&JobInfo::InfoAddress, "InfoAddress", "ADDRESS", 5},
    {&JobInfo::InfoPostalCode, "InfoPostalCode", "POSTAL CODE", 4},
    {&JobInfo::InfoCity, "InfoCity", "CITY", 3},
    {&JobInfo::InfoEmail, "InfoEmail", "MAIL ADDRESS", 2},
    {&JobInfo::InfoWebsite, "InfoWebsite", "WEBSITE", 1},
    {&JobInfo::InfoCopyright, "InfoCopyright", "COPYRIGHT", 0},
};

} // namespace

void JobInfo::setField(const QString& uiName, const QString& text)
{
    for (const Field& f : kFields)
        if (uiName == QLatin1String(f.uiName)) {
            this->*f.member = text;
            return;
        }
}

void JobInfo::readFromXml(const QDomElement& element)
{
    for (const Field& f : kFields) {
        const QString text = readUniqueTagText(element, QLatin1String(f.element));
        if (!text.isEmpty())
            this->*f.member = text;
    }
}

QString JobInfo::toUiXml() const
{
    QString xml = QStringLiteral("<info>\n");
    for (const Field& f : kFields)
        xml += QLatin1String("<item><index>") + QString::number(f.uiIndex) + QLatin1String("</index><name>")
            + xmlEscaped(QLatin1String(f.uiName)) + QLatin1String("</name><value>") + xmlEscaped(this->*f.member)
            + QLatin1String("</value></item>\n");
    xml += QLatin1String("</info>\n");
    return xml;
}

QString JobInfo::toJobXml() const
{
    if (isEmpty())
        return QString();
    QString xml = QStringLiteral("\t<JobInfo>\n");
    for (const Field& f : kFields)
        xml += xmlElementLine(2, QLatin1String(f.element), this->*f.member);
    xml += QLatin1String("\t</JobInfo>\n");
    return xml;
}

bool JobInfo::isEmpty() const
{
    for (const Field& f : kFields)
        if (!(this->*f.member).isEmpty())
            return false;
    return true;
}

bool JobInfo::operator==(const JobInfo& other) const
{
    for (const Field& f : kFields)
        if (this->*f.member != other.*f.member)
            return false;
    return true;
}
