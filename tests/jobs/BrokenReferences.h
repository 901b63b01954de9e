#pragma once
// Argyll's ColorChecker 24 reference (Debian's argyll-ref: 24 samples A01 to
// D06, SAMPLE_ID and L*a*b*) broken one way each, as a user's hand or a
// faulty export breaks it, with what the program tells of each.

#include <QByteArray>
#include <QString>

#include <vector>

namespace brokenrefs {

struct BrokenReference {
    const char* name;
    QByteArray text;
    // The refusal's account of the fault, "%1" standing for the file shown.
    QString told;
};

// Empty when `colorChecker` is empty.
std::vector<BrokenReference> brokenColorCheckers(const QByteArray& colorChecker);

} // namespace brokenrefs
