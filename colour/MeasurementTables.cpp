#include "colour/MeasurementTables.h"

#include "colour/CieTables.h"

// Address constants only: both lists are constant-initialised.
const MeasurementIlluminant kMeasurementIlluminants[kMeasurementIlluminantCount] = {
    {"SE", 300, 830, 5, cie::kEqualEnergy5nm},
    {"A", 300, 830, 5, cie::kIlluminantA5nm},
    {"B", 320, 780, 5, cie::kIlluminantB5nm},
    {"C", 300, 830, 5, cie::kIlluminantC5nm},
    {"D50", 300, 830, 5, cie::kIlluminantD50_5nm},
    {"D55", 300, 830, 5, cie::kIlluminantD55_5nm},
    {"D65", 300, 830, 5, cie::kIlluminantD65_5nm},
    {"D75", 320, 780, 5, cie::kIlluminantD75_5nm},
    {"UV", 380, 750, 5, cie::kIlluminantUV5nm},
    {"F2", 380, 780, 5, cie::kIlluminantF5nm[1]},
    {"F11", 380, 780, 5, cie::kIlluminantF5nm[10]},
    {"LED_B3", 380, 780, 5, cie::kIlluminantLedB3_5nm},
};

const MeasurementObserver kMeasurementObservers[kMeasurementObserverCount] = {
    {"2", 360, 780, 5, cie::kObserver2Degree5nm},
    {"10", 360, 780, 5, cie::kObserver10Degree5nm},
};

static_assert(tableValueCount(300, 830, 5) == cie::kWide5nmCount, "wide 5 nm tables");
static_assert(tableValueCount(320, 780, 5) == cie::kNarrow5nmCount, "B and D75");
static_assert(tableValueCount(380, 750, 5) == cie::kUltraviolet5nmCount, "UV");
static_assert(tableValueCount(380, 780, 5) == cie::kLamp5nmCount, "lamps");
static_assert(tableValueCount(360, 780, 5) == cie::kObserver5nmCount, "observers");
