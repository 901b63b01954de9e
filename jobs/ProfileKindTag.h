#pragma once
// The kind of profile a job makes, as the profile page tags it and as the
// list of profiles to compare with is chosen: "C1" (a Capture One ICC
// profile), "DCP" (a DNG camera profile) or "ICC". The chart view and the
// controller both decide it by this one rule.

#include <QString>

class k4_JobIF;

// "C1" when every shot carries a transfer function, or when every shot is a
// raw file, the job makes Capture One profiles instead of DCPs and the chart
// data are no DCP data; else "DCP" when every shot is a raw file (and the job
// makes DCPs) or the chart data are DCP data; else "ICC".
QString profileKindTag(const k4_JobIF& job);
