#pragma once
// The CGATS scanner over a Qt I/O device. The caller opens and closes the
// device. Every input ends with one extra line feed, so that a last token
// without a line end is still complete.

#include "charts/ISO12642_Scanner.h"

#include <QByteArray>

class QIODevice;

class ISO12642_QFile_Scanner : public ISO12642_Scanner {
public:
    explicit ISO12642_QFile_Scanner(QIODevice* device);
    ~ISO12642_QFile_Scanner() override;

    char getChar() override;
    void appendChar(char c) override;
    void clearToken() override;
    const char* tokenText() const override;

private:
    QIODevice* device_;
    QByteArray token_;
    bool ended_ = false;
};
