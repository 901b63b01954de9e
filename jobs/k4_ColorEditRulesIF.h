#pragma once
// The two questions the expert-setting rules ask before they free the gray
// and primary corrections: may this profile type have colour corrections, and
// may the job's colours be edited at all. A scanner profile may not: its
// corrections are always on. The settings object answers from its own ICC
// profile type unless an answer is installed here (the controller, or a test
// that drives each branch of the rules). Header-only, so the controller can
// implement it without the jobs library depending on the front end.

#include <QString>

class k4_ColorEditRulesIF {
public:
    virtual ~k4_ColorEditRulesIF() = default;
    // `profileTypeKey` is the UI key of the setting being changed
    // ("profileTypeICC", "profileTypeC1", ...), or empty.
    virtual bool isColorCorrectionAllowed(const QString& profileTypeKey) const = 0;
    virtual bool isColorEditAllowed() const = 0;
};
