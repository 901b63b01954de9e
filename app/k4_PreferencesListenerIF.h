#pragma once
// Who hears the preferences dialog's changes: the controller, which refreshes
// the pages when the quality-control limits or the picker values change.

class k4_PreferencesListenerIF {
public:
    virtual ~k4_PreferencesListenerIF() = default;

    // One of the five delta-E, lightness or chroma limits was stored.
    virtual void catchDeltaEThresholdsChanged() = 0;
    // The picker values were stored.
    virtual void catchPickerValuesChanged() = 0;
};
