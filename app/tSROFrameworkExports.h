#pragma once
// The framework front as flat C functions, so that any host program can use
// it. Texts go in and out as UTF-8 C strings; a null argument counts as an
// empty text. Each function creates the process-wide front first when it does
// not exist yet; when that fails, text results are "" and the others do
// nothing. A returned text belongs to the front and stays valid until the
// process ends. GUI thread only.

#ifdef __cplusplus
extern "C" {
#endif

// The About panel, modal, showing `profilerVersion` (else the library version).
void tSRO_aboutPanel(const char* profilerVersion);
// `tagName` of the XML file `fileName` (a bare name is looked up in Resources/).
const char* tSRO_findCustomElement(const char* fileName, const char* tagName);
// `tagName` of the style file, with its language fallbacks.
const char* tSRO_findStyleElement(const char* tagName);
// The program folder, in native separators.
const char* tSRO_getAppContentPath(void);
// The folder of the organisation's settings, in native separators.
const char* tSRO_getPrefsPath(void);
// A string preference: `framework` non-zero reads the framework's store, zero the product's.
const char* tSRO_getPrefsValue(const char* key, int framework);
void tSRO_setPrefsValue(const char* key, const char* value, int framework);
// An update check the user asked for.
void tSRO_searchUpdate(void);
// Opens the PDF manual.
void tSRO_showHelp(void);
// The Support panel, modal, showing `profilerVersion` (else the library version, else "N/A").
void tSRO_showSupport(const char* profilerVersion);
// The splash screen, then the automatic update check.
void tSRO_splashPanel(void);

#ifdef __cplusplus
}
#endif
