#pragma once
// A job's nine information texts (creator, company, copyright, ...), edited
// on the job pages by their UI names and stored in job and set files.

#include <QString>

class QDomElement;

class JobInfo {
public:
    QString InfoCreator;
    QString InfoJobTitle;
    QString InfoCompany;
    QString InfoAddress;
    QString InfoPostalCode;
    QString InfoCity;
    QString InfoEmail;
    QString InfoWebsite;
    QString InfoCopyright;

    // Sets the text whose UI name ("CREATOR", "POSTAL CODE", ...) is `uiName`;
    // another name changes nothing.
    void setField(const QString& uiName, const QString& text);
    // Each of the nine elements found once inside `element` with a non-empty
    // text replaces its field.
    void readFromXml(const QDomElement& element);
    // The "<info>" list of the pages.
    QString toUiXml() const;
    // The JobInfo element of a job file (one tab deep); "" when every text is
    // empty.
    QString toJobXml() const;
    bool isEmpty() const;
    bool operator==(const JobInfo& other) const;
};
