#pragma once
// The chart item as the controller calls it. The chart view on the profiling
// page registers itself with the controller when QML creates it; the
// controller binds it to the job on show and resets it when the job changes.
// Header-only, so the chart item can implement it without the views library
// depending on the front end; tests give a stub.

#include <QString>

class ombrelQtChartItemIF {
public:
    virtual ~ombrelQtChartItemIF() = default;

    // Binds the item to the job of that name; an empty or unknown name binds
    // it to no job.
    virtual void setJobByName(const QString& name) = 0;
    // Forgets the shots handed to the item, its statistics and (unless
    // `keepRotations`) the rotations of the shots.
    virtual void resetRuntime(bool keepRotations) = 0;
    // Index of the shot on show among the shots handed to the item; 0 when
    // it shows none.
    virtual int currentShotIndex() const = 0;
};
