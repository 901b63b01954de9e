#pragma once
// Keyword-driven reader of CGATS / ISO 12642 text: header keyword values,
// the column names of the data-format block and a table of value texts.
// Values stay text; callers give the columns their meaning. A parser reads
// one input once; construct a fresh scanner and parser per text.

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class ISO12642_Scanner;

class ISO12642_Parser : public QObject {
public:
    // Sane limits for counts stated by outside files; larger values are errors.
    static constexpr int kMaxNumberOfFields = 10000;
    static constexpr int kMaxNumberOfSets = 1000000;

    explicit ISO12642_Parser(ISO12642_Scanner* scanner);
    ~ISO12642_Parser() override;

    virtual bool addColumnName(const QString& name, bool extra);
    virtual QStringList columnNames() const;
    virtual bool setColumnIndex(int column, const QString& name);
    virtual int columnIndex(const QString& name) const;
    virtual void setRowCount(int n);
    virtual bool setValue(int row, int column, const QString& text);
    virtual bool setNamedValue(int row, const QString& name, const QString& text);
    virtual QString value(int row, int column) const;
    virtual QString namedValue(int row, const QString& name) const;
    virtual bool setNumberOfFields(int n);
    virtual bool setNumberOfSets(int n);
    virtual bool setKeywordValue(const QString& name, const QString& text);
    // 0 on success, -1 on a fatal error (the contents are then partial).
    virtual int parse();
    virtual void error(const QString& text);
    // A keyword a file may leave out: kept with the messages like an error,
    // but traced as what it is, since it fails nothing.
    void warning(const QString& text);
    // For the program's own reference files, whose layout is fixed without
    // ORIGINATOR, DESCRIPTOR and CREATED: their absence is then no news, and
    // parse says nothing of it. Call before parse.
    void setHeaderKeywordsOptional(bool optional) { headerKeywordsOptional_ = optional; }
    // Hook for identifiers that are no registered keyword: a negative result
    // refuses the word, 0 or more accepts it.
    virtual int parseUnknownKeyword(const QString& word);

    QString keywordValue(const QString& name) const;
    QStringList columnsInOrder() const;
    int readDataFormat();
    int readData();
    QString errorText() const;

    int numberOfFields() const { return numberOfFields_; }
    int numberOfSets() const { return numberOfSets_; }
    // Values are placed by count alone, whatever line they stand on. The
    // first line of the data block holding another number of values than the
    // format names fields (from there on every row is shifted): the row it
    // begins, -1 when each line holds one row, and how many values it holds.
    // Also known after a parse that failed on the count of values.
    int misfitRow() const { return misfitRow_; }
    int misfitRowValues() const { return misfitRowValues_; }
    QStringList keywordNames() const { return keywordNames_; }
    QStringList extraColumns() const { return extraColumns_; }

protected:
    // The look-ahead token (code and text) and the step to the next one.
    int currentToken() const { return token_; }
    const QString& currentText() const { return text_; }
    int advance();
    int lineNumber() const;

private:
    bool readCount(int token, int limit, int& out);

    ISO12642_Scanner* scanner_;
    int token_ = 0;
    QString text_;
    int numberOfFields_ = -1;
    int numberOfSets_ = -1;
    bool dataFormatRead_ = false;
    bool dataRead_ = false;
    bool headerKeywordsOptional_ = false;
    int misfitRow_ = -1;
    int misfitRowValues_ = 0;
    QString messages_;
    QMap<QString, int> keywordKinds_;
    QMap<QString, QString> keywordValues_;
    QStringList keywordNames_;
    QStringList extraColumns_;
    QStringList knownFieldNames_;
    QSet<QString> knownFieldSet_;   // the same names, for quick look-ups
    QMap<QString, int> columnIndex_;
    std::vector<std::vector<QString>> rows_;
};
