#pragma once
// Everything one profiling run needs of its job, copied when the run is
// queued, so the job may change (or go) while the run goes on. Paths and
// texts are UTF-8 for the engine.

#include "colour/Spectrum.h"
#include "engine/ProfileRequest.h"
#include "framework/TransferFunction.h"

#include <QByteArray>

#include <memory>
#include <optional>

struct ProfilingJob {
    QByteArray devicePath;      // ".pix"
    QByteArray measurementPath; // ".cie"
    QByteArray profilePath;     // the profile file to write
    bool transmissive = false;
    bool negative = false;
    bool maintainOriginalGray = false; // the job's two engine switches
    bool addWhiteAnchors = false;
    bool xyzConnection = false;
    bool dcp = false;
    bool withP1mx = false;
    int colourDifference = -1; // dE formula 0..3; negative: dE 2000
    QByteArray cameraModel;
    std::optional<Spectrum> illuminantSpectrum; // viewing illuminant
    TransferFunction transferFunction;
    std::shared_ptr<const TargetTable> targets; // never changed once queued
    ProfileSettings settings{};
    QByteArray workFolder;
    QByteArray copyright;
    QByteArray exifText;
    QByteArray jobText;

    // The three paths a run cannot do without.
    bool hasPaths() const { return !devicePath.isEmpty() && !measurementPath.isEmpty() && !profilePath.isEmpty(); }
};
