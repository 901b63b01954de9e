<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AlertDeleteJob</name>
    <message>
        <source>DELETE JOB</source>
        <translation>JOB LÖSCHEN</translation>
    </message>
    <message>
        <source>If you delete this Job all settings and information will be lost. Are you sure ?</source>
        <translation>Wenn Sie diesen Job löschen, gehen alle Einstellungen und Angaben verloren. Sind Sie sicher?</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>LÖSCHEN</translation>
    </message>
</context>
<context>
    <name>AlertDeleteSet</name>
    <message>
        <source>DELETE SET</source>
        <translation>SET LÖSCHEN</translation>
    </message>
    <message>
        <source>If you delete this Set all settings and information will be lost. Are you sure ?</source>
        <translation>Wenn Sie dieses Set löschen, gehen alle Einstellungen und Angaben verloren. Sind Sie sicher?</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation>LÖSCHEN</translation>
    </message>
</context>
<context>
    <name>AlertDuplicateJob</name>
    <message>
        <source>TYPE NEW JOBNAME</source>
        <translation>NEUEN JOBNAMEN EINGEBEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
</context>
<context>
    <name>AlertDuplicateSet</name>
    <message>
        <source>TYPE NEW SET NAME</source>
        <translation>NEUEN SETNAMEN EINGEBEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
</context>
<context>
    <name>AlertGeneric</name>
    <message>
        <source>MESSAGE</source>
        <translation>MELDUNG</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AlertJobCompleted</name>
    <message>
        <source>Profile creation successfully completed!</source>
        <translation>Profil erfolgreich erstellt!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AlertMultiTarget</name>
    <message>
        <source>ATTENTION</source>
        <translation>ACHTUNG</translation>
    </message>
    <message>
        <source>If you select more than one Target your current Job will be a Multitargeting Job</source>
        <translation>Wenn Sie mehr als ein Target wählen, wird Ihr aktueller Job ein Multitarget-Job</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>CONTINUE</source>
        <translation>WEITER</translation>
    </message>
</context>
<context>
    <name>AlertNameBase</name>
    <message>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
</context>
<context>
    <name>AlertOKCancel</name>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TITLE</source>
        <translation>TITEL</translation>
    </message>
    <message>
        <source>MESSAGE</source>
        <translation>MELDUNG</translation>
    </message>
</context>
<context>
    <name>AlertSaveJob</name>
    <message>
        <source>TYPE JOBNAME TO SAVE</source>
        <translation>JOBNAMEN ZUM SPEICHERN EINGEBEN</translation>
    </message>
    <message>
        <source>Save Job</source>
        <translation>Job speichern</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
    <message>
        <source>START PROFILING</source>
        <translation>PROFILIERUNG STARTEN</translation>
    </message>
    <message>
        <source>ADD NEW JOB</source>
        <translation>NEUEN JOB HINZUFÜGEN</translation>
    </message>
</context>
<context>
    <name>AlertSaveSet</name>
    <message>
        <source>TYPE SET NAME TO SAVE</source>
        <translation>SETNAMEN ZUM SPEICHERN EINGEBEN</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SPEICHERN</translation>
    </message>
</context>
<context>
    <name>CloseBottomBar</name>
    <message>
        <source>CLOSE</source>
        <translation>SCHLIESSEN</translation>
    </message>
</context>
<context>
    <name>CppImageWidget</name>
    <message>
        <source>QC Quality Criteria Passed</source>
        <translation>QK: Qualitätskriterien erfüllt</translation>
    </message>
    <message>
        <source>QC Quality Criteria Failed</source>
        <translation>QK: Qualitätskriterien nicht erfüllt</translation>
    </message>
    <message>
        <source>10%/mean/90% ΔE:</source>
        <translation>10 %/Mittel/90 % ΔE:</translation>
    </message>
    <message>
        <source>Error loading image</source>
        <translation>Fehler beim Laden des Bildes</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: it is no picture the program opens (a camera raw file, TIFF, JPEG or PNG), or the file is damaged.</source>
        <translation>„%1“ konnte nicht gelesen werden: Es ist kein Bild, das das Programm öffnet (Kamera-Rohdatei, TIFF, JPEG oder PNG), oder die Datei ist beschädigt.</translation>
    </message>
    <message>
        <source>Error loading Job</source>
        <translation>Fehler beim Laden des Jobs</translation>
    </message>
    <message>
        <source>Error, either targetdefinition or reference data are malformed</source>
        <translation>Fehler: Targetdefinition oder Referenzdaten sind fehlerhaft</translation>
    </message>
    <message>
        <source>Could not read the Capture One TIFF!</source>
        <translation>Das Capture-One-TIFF konnte nicht gelesen werden!</translation>
    </message>
    <message>
        <source>File is not a Capture One TIFF!</source>
        <translation>Die Datei ist kein Capture-One-TIFF!</translation>
    </message>
    <message>
        <source>File is from wrong camera!</source>
        <translation>Die Datei stammt von einer anderen Kamera!</translation>
    </message>
    <message>
        <source>File has wrong aspect ratio!</source>
        <translation>Die Datei hat ein falsches Seitenverhältnis!</translation>
    </message>
    <message>
        <source>Chart not found</source>
        <translation>Farbtafel nicht gefunden</translation>
    </message>
    <message>
        <source>The %1 was not found in &quot;%2&quot;. Drag the grid&apos;s corners onto the chart&apos;s outer patches, or drop a shot that shows the whole chart.</source>
        <translation>%1 wurde in „%2“ nicht gefunden. Ziehen Sie die Ecken des Rasters auf die äußeren Farbfelder der Farbtafel, oder legen Sie eine Aufnahme ab, die die ganze Farbtafel zeigt.</translation>
    </message>
    <message>
        <source>chart</source>
        <translation>Die Farbtafel</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No Reference Data in job, Reference Path</source>
        <translation>Keine Referenzdaten im Job, Referenzpfad</translation>
    </message>
    <message>
        <source>Failed to write intermediate files</source>
        <translation>Zwischendateien konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Failed to write files for profile &apos;%1&apos;.</source>
        <translation>Die Dateien für das Profil „%1“ konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Bad pixel data</source>
        <translation>Ungültige Pixeldaten</translation>
    </message>
    <message>
        <source>Bad pixel data for profile &apos;%1&apos;, did you position the grid correctly?</source>
        <translation>Ungültige Pixeldaten für das Profil „%1“. Sitzt das Raster richtig?</translation>
    </message>
    <message>
        <source>Empty target</source>
        <translation>Leeres Target</translation>
    </message>
    <message>
        <source>Target contains no samples for profile &apos;%1&apos;.</source>
        <translation>Das Target enthält keine Messwerte für das Profil „%1“.</translation>
    </message>
    <message>
        <source>Cannot find destination directory</source>
        <translation>Zielordner nicht gefunden</translation>
    </message>
    <message>
        <source>No directory &apos;%1&apos; found.</source>
        <translation>Der Ordner „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Profile creation is running</source>
        <translation>Profilerstellung läuft</translation>
    </message>
    <message>
        <source>A profile is being made. Wait until it is done, or cancel it, before you start another.</source>
        <translation>Ein Profil wird gerade erstellt. Warten Sie, bis es fertig ist, oder brechen Sie ab, bevor Sie ein weiteres starten.</translation>
    </message>
    <message>
        <source>Could not write profile &apos;%1&apos;</source>
        <translation>Das Profil „%1“ konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Could not write buffer &apos;%1&apos;</source>
        <translation>Der Puffer „%1“ konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Profile creation returned an error code %1</source>
        <translation>Die Profilerstellung meldete den Fehlercode %1</translation>
    </message>
    <message>
        <source>An error occured</source>
        <translation>Ein Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>Aborted by user</source>
        <translation>Vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>Profile creation aborted by user</source>
        <translation>Profilerstellung vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: %2.</source>
        <translation>„%1“ konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Could not write the report</source>
        <translation>Der Bericht konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>The report &quot;%1&quot; could not be written: %2.</source>
        <translation>Der Bericht „%1“ konnte nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Reference data refused</source>
        <translation>Referenzdaten abgelehnt</translation>
    </message>
</context>
<context>
    <name>CxfReference</name>
    <message>
        <source>an object lies inside another object (line %1)</source>
        <translation>ein Objekt liegt in einem anderen Objekt (Zeile %1)</translation>
    </message>
    <message>
        <source>the file holds more than %1 objects</source>
        <translation>die Datei enthält mehr als %1 Objekte</translation>
    </message>
    <message>
        <source>a wavelength range without whole numbers (line %1)</source>
        <translation>ein Wellenlängenbereich ohne ganze Zahlen (Zeile %1)</translation>
    </message>
    <message>
        <source>the file is no well-formed XML: %1 (line %2, column %3)</source>
        <translation>die Datei ist kein wohlgeformtes XML: %1 (Zeile %2, Spalte %3)</translation>
    </message>
    <message>
        <source>the object Id &quot;%1&quot; is no sample name (up to 31 letters, digits, &quot;.&quot;, &quot;_&quot; or &quot;-&quot;)</source>
        <translation>die Objekt-Id „%1“ ist kein Feldname (bis zu 31 Buchstaben, Ziffern, „.“, „_“ oder „-“)</translation>
    </message>
    <message>
        <source>the file holds no object with a Lab colour</source>
        <translation>die Datei enthält kein Objekt mit einer Lab-Farbe</translation>
    </message>
    <message>
        <source>the spectra have %1 values, more than %2</source>
        <translation>die Spektren haben %1 Werte, mehr als %2</translation>
    </message>
    <message>
        <source>the file gives no wavelength range for its spectra</source>
        <translation>die Datei nennt keinen Wellenlängenbereich für ihre Spektren</translation>
    </message>
    <message>
        <source>the wavelength range (start %1 nm, increment %2 nm) is no usable one</source>
        <translation>der Wellenlängenbereich (Beginn %1 nm, Schritt %2 nm) ist nicht verwendbar</translation>
    </message>
    <message>
        <source>sample &quot;%1&quot; holds &quot;%2&quot; in %3, which is no number (line %4)</source>
        <translation>das Messfeld „%1“ enthält „%2“ in %3; das ist keine Zahl (Zeile %4)</translation>
    </message>
    <message>
        <source>%1 nm</source>
        <translation>%1 nm</translation>
    </message>
    <message>
        <source>value %1</source>
        <translation>Wert %1</translation>
    </message>
    <message>
        <source>sample &quot;%1&quot; holds &quot;%2&quot; at %3 in ReflectanceSpectrum, which is no number (line %4)</source>
        <translation>das Messfeld „%1“ enthält „%2“ bei %3 in ReflectanceSpectrum; das ist keine Zahl (Zeile %4)</translation>
    </message>
    <message>
        <source>the spectrum of sample &quot;%1&quot; has %2 values, others have %3</source>
        <translation>das Spektrum des Messfelds „%1“ hat %2 Werte, andere haben %3</translation>
    </message>
    <message>
        <source>The CxF file &quot;%1&quot; cannot be used: %2.</source>
        <translation>Die CxF-Datei „%1“ kann nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>The reference file &quot;%1&quot; cannot be written: %2</source>
        <translation>Die Referenzdatei „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>DeltaEGroup</name>
    <message>
        <source>REPORT</source>
        <translation>BERICHT</translation>
    </message>
</context>
<context>
    <name>DesktopServices</name>
    <message>
        <source>Could not open</source>
        <translation>Konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>xdg-open (Debian package xdg-utils) is not installed</source>
        <translation>xdg-open (Debian-Paket xdg-utils) ist nicht installiert</translation>
    </message>
    <message>
        <source>xdg-open stopped unexpectedly</source>
        <translation>xdg-open wurde unerwartet beendet</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>the desktop has no program for it</source>
        <translation>der Desktop hat kein Programm dafür</translation>
    </message>
    <message>
        <source>the program that should open it failed</source>
        <translation>das Programm, das sie öffnen sollte, ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>xdg-open ended with code %1</source>
        <translation>xdg-open endete mit Code %1</translation>
    </message>
    <message>
        <source>xdg-open did not start (%1)</source>
        <translation>xdg-open startete nicht (%1)</translation>
    </message>
    <message>
        <source>%1 could not be opened: %2.</source>
        <translation>%1 konnte nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>no program to open it was found, and %1</source>
        <translation>es wurde kein Programm zum Öffnen gefunden, und %1</translation>
    </message>
    <message>
        <source>No file manager showed %1: %2.</source>
        <translation>Kein Dateimanager zeigte %1: %2.</translation>
    </message>
</context>
<context>
    <name>DropOverlay</name>
    <message>
        <source>DRAG &amp; DROP</source>
        <translation>DRAG &amp; DROP</translation>
    </message>
    <message>
        <source>or click to browse Targetshot</source>
        <translation>oder klicken, um die Targetaufnahme zu wählen</translation>
    </message>
    <message>
        <source>Please choose a file</source>
        <translation>Bitte wählen Sie eine Datei</translation>
    </message>
</context>
<context>
    <name>ExpertBottomBar</name>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation>JOB SPEICHERN</translation>
    </message>
</context>
<context>
    <name>ExpertModeBar</name>
    <message>
        <source>MY SET</source>
        <translation>MEIN SET</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopie</translation>
    </message>
    <message>
        <source>EXPERT SETTING SET</source>
        <translation>SET DER EXPERTENEINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Type for new or load other set</source>
        <translation>Namen für ein neues Set eingeben oder anderes Set laden</translation>
    </message>
    <message>
        <source>SAVE SET</source>
        <translation>SET SPEICHERN</translation>
    </message>
    <message>
        <source>A set with the same name already exists!</source>
        <translation>Ein Set mit diesem Namen gibt es bereits!</translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation>UMBENENNEN</translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation>ÜBERSCHREIBEN</translation>
    </message>
    <message>
        <source>DELETE CURRENT SET</source>
        <translation>AKTUELLES SET LÖSCHEN</translation>
    </message>
</context>
<context>
    <name>ExpertModeToggle</name>
    <message>
        <source>All Profiles</source>
        <translation>Alle Profile</translation>
    </message>
    <message>
        <source>Digital Camera Profiles (RAW)</source>
        <translation>Digitalkamera-Profile (RAW)</translation>
    </message>
    <message>
        <source>Capture One Profiles</source>
        <translation>Capture-One-Profile</translation>
    </message>
    <message>
        <source>ICC Profiles</source>
        <translation>ICC-Profile</translation>
    </message>
    <message>
        <source>Custom Information</source>
        <translation>Eigene Angaben</translation>
    </message>
</context>
<context>
    <name>FilmCurveExtraction</name>
    <message>
        <source>or click to browse TIFF from Capture One</source>
        <translation>oder klicken, um das TIFF aus Capture One zu wählen</translation>
    </message>
    <message>
        <source>Capture One TIFF files (*.tif)</source>
        <translation>Capture-One-TIFF-Dateien (*.tif)</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
</context>
<context>
    <name>FilmCurveMissing</name>
    <message>
        <source>Could not find a Film Curve!</source>
        <translation>Keine Filmkurve gefunden!</translation>
    </message>
    <message>
        <source>Please load the corresponding TIFF processed in Capture One with these settings:
ICC Profile: &apos;Embed camera profile&apos;
Curve: &apos;Linear Response&apos;</source>
        <translation>Bitte laden Sie das zugehörige, in Capture One mit diesen Einstellungen entwickelte TIFF:
ICC-Profil: „Embed camera profile“
Kurve: „Linear Response“</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FrontPage</name>
    <message>
        <source>There is no job to profile with yet. A job holds the charts you photograph and how their profile is made. Make your first one in the JOB EDITOR.</source>
        <translation>Es gibt noch keinen Job zum Profilieren. Ein Job enthält die Farbtafeln, die Sie fotografieren, und wie ihr Profil entsteht. Legen Sie Ihren ersten im JOB-EDITOR an.</translation>
    </message>
    <message>
        <source>NEW JOB</source>
        <translation>NEUER JOB</translation>
    </message>
</context>
<context>
    <name>GridBottomBar</name>
    <message>
        <source>NEXT</source>
        <translation>WEITER</translation>
    </message>
    <message>
        <source>BACK/SAVE</source>
        <translation>ZURÜCK/SPEICHERN</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
    <message>
        <source>PROFILE NAME</source>
        <translation>PROFILNAME</translation>
    </message>
    <message>
        <source>SELECT REFERENCE</source>
        <translation>REFERENZ WÄHLEN</translation>
    </message>
    <message>
        <source>CREATE NEW REFERENCE</source>
        <translation>NEUE REFERENZ ERSTELLEN</translation>
    </message>
    <message>
        <source>ROWS</source>
        <translation>ZEILEN</translation>
    </message>
    <message>
        <source>COLS</source>
        <translation>SPALTEN</translation>
    </message>
    <message>
        <source>Please choose a reference file</source>
        <translation>Bitte wählen Sie eine Referenzdatei</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>GridPlacement</name>
    <message>
        <source>NEXT</source>
        <translation>WEITER</translation>
    </message>
    <message>
        <source>START PROFILING</source>
        <translation>PROFILIERUNG STARTEN</translation>
    </message>
    <message>
        <source>Place the Grid</source>
        <translation>Raster platzieren</translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation>Profil speichern</translation>
    </message>
    <message>
        <source>SAVE PROFILE</source>
        <translation>PROFIL SPEICHERN</translation>
    </message>
    <message>
        <source>A profile with the same name already exists!</source>
        <translation>Ein Profil mit diesem Namen gibt es bereits!</translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation>UMBENENNEN</translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation>ÜBERSCHREIBEN</translation>
    </message>
    <message>
        <source>GRID NOT PLACED</source>
        <translation>RASTER NICHT PLATZIERT</translation>
    </message>
    <message>
        <source>The chart was not found in the shot and the grid has not been moved since: a profile from it would not describe the camera. Drag the grid&apos;s corners onto the chart&apos;s outer patches first.</source>
        <translation>Die Farbtafel wurde in der Aufnahme nicht gefunden, und das Raster wurde seither nicht bewegt: Ein Profil daraus würde die Kamera nicht beschreiben. Ziehen Sie zuerst die Ecken des Rasters auf die äußeren Farbfelder der Farbtafel.</translation>
    </message>
    <message>
        <source>PLACE THE GRID</source>
        <translation>RASTER PLATZIEREN</translation>
    </message>
    <message>
        <source>PROFILE ANYWAY</source>
        <translation>TROTZDEM PROFILIEREN</translation>
    </message>
    <message>
        <source>SHOTS SWAPPED?</source>
        <translation>AUFNAHMEN VERTAUSCHT?</translation>
    </message>
    <message>
        <source>The chart wants the daylight (D65) shot and its clone the tungsten (Std. Illuminant A) shot, but the first shot is much redder than the second. Go back and drop the shots in that order, or profile them as they are.</source>
        <translation>Das Target verlangt die Tageslichtaufnahme (D65) und sein Klon die Kunstlichtaufnahme (Normlichtart A), doch die erste Aufnahme ist viel röter als die zweite. Gehen Sie zurück und legen Sie die Aufnahmen in dieser Reihenfolge ab, oder profilieren Sie sie, wie sie sind.</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
</context>
<context>
    <name>ImageDropArea</name>
    <message>
        <source>Please choose a file</source>
        <translation>Bitte wählen Sie eine Datei</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>DRAG &amp; DROP</source>
        <translation>DRAG &amp; DROP</translation>
    </message>
</context>
<context>
    <name>ImageLoading</name>
    <message>
        <source>it is a TIFF whose colour channels are stored one after the other; save it with interleaved (per pixel) channels</source>
        <translation>Es ist ein TIFF, dessen Farbkanäle nacheinander gespeichert sind; speichern Sie es mit verschachtelten Kanälen (pro Pixel)</translation>
    </message>
    <message>
        <source>it is a TIFF stored in tiles; save it in strips, as most programs do</source>
        <translation>Es ist ein in Kacheln gespeichertes TIFF; speichern Sie es in Streifen, wie es die meisten Programme tun</translation>
    </message>
    <message>
        <source>it is a TIFF of subsampled YCbCr without JPEG compression</source>
        <translation>Es ist ein TIFF mit unterabgetastetem YCbCr ohne JPEG-Kompression</translation>
    </message>
    <message>
        <source>it is a TIFF of %1-bit samples; 8 and 16-bit integers and 32-bit floating point are read</source>
        <translation>Es ist ein TIFF mit %1-Bit-Werten; gelesen werden 8- und 16-Bit-Ganzzahlen und 32-Bit-Gleitkommazahlen</translation>
    </message>
    <message>
        <source>it is larger than the program loads</source>
        <translation>Es ist größer, als das Programm lädt</translation>
    </message>
    <message>
        <source>the file is damaged or cut short</source>
        <translation>Die Datei ist beschädigt oder unvollständig</translation>
    </message>
    <message>
        <source>it is a TIFF of a compression the program does not read (%1)</source>
        <translation>Es ist ein TIFF mit einer Kompression, die das Programm nicht liest (%1)</translation>
    </message>
    <message>
        <source>it is only %1 x %2 pixels; a chart of %3 x %4 patches needs a shot of at least %5 x %6 pixels (%7 pixels for each patch)</source>
        <translation>Es ist nur %1 x %2 Pixel groß; eine Farbtafel mit %3 x %4 Farbfeldern braucht eine Aufnahme von mindestens %5 x %6 Pixeln (%7 Pixel für jedes Farbfeld)</translation>
    </message>
</context>
<context>
    <name>Intro1</name>
    <message>
        <source>Welcome</source>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>to the new ombrel</source>
        <translation>beim neuen ombrel</translation>
    </message>
    <message>
        <source>the most accurate profiling software</source>
        <translation>die genaueste Profilierungssoftware</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Start tour</source>
        <translation>Rundgang starten</translation>
    </message>
    <message>
        <source>OPEN PDF MANUAL</source>
        <translation>PDF-HANDBUCH ÖFFNEN</translation>
    </message>
    <message>
        <source>Skip and start profiling</source>
        <translation>Überspringen und mit dem Profilieren beginnen</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Start profiling</source>
        <translation>Profilieren beginnen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Don´t show intro again</source>
        <translation>Einführung nicht mehr zeigen</translation>
    </message>
</context>
<context>
    <name>JobListRow</name>
    <message>
        <source>JOBNAME</source>
        <translation>JOBNAME</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>MODELL</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>REFERENZ</translation>
    </message>
    <message>
        <source>CALCULATION PARAMETER SET</source>
        <translation>SET DER BERECHNUNGSPARAMETER</translation>
    </message>
</context>
<context>
    <name>JobManagerBottomBar</name>
    <message>
        <source>NEW</source>
        <translation>NEU</translation>
    </message>
</context>
<context>
    <name>JobSettings</name>
    <message>
        <source>Parameter is locked</source>
        <translation>Parameter ist gesperrt</translation>
    </message>
    <message>
        <source>The parameter won&apos;t be changeable during the job procedure.</source>
        <translation>Der Parameter lässt sich während des Jobs nicht ändern.</translation>
    </message>
</context>
<context>
    <name>JobView</name>
    <message>
        <source>JOBNAME</source>
        <translation>JOBNAME</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>MODELL</translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation>REFERENZ</translation>
    </message>
    <message>
        <source>CALCULATION PARAMETER SET</source>
        <translation>SET DER BERECHNUNGSPARAMETER</translation>
    </message>
    <message>
        <source>QC-SET</source>
        <translation>QK-SET</translation>
    </message>
</context>
<context>
    <name>MainToolbar</name>
    <message>
        <source>Introduction</source>
        <translation>Einführung</translation>
    </message>
    <message>
        <source>Select your Job</source>
        <translation>Wählen Sie Ihren Job</translation>
    </message>
</context>
<context>
    <name>ManageJobs</name>
    <message>
        <source>Copy</source>
        <translation>Kopie</translation>
    </message>
    <message>
        <source>DELETE JOB</source>
        <translation>JOB LÖSCHEN</translation>
    </message>
</context>
<context>
    <name>Measure</name>
    <message>
        <source>Measure</source>
        <translation>Messen</translation>
    </message>
    <message>
        <source>Please use the measure button on the side of the instrument to measure!</source>
        <translation>Bitte messen Sie mit der Messtaste an der Seite des Geräts!</translation>
    </message>
    <message>
        <source>Please put i1Pro on calibration plate and select an illumination standard</source>
        <translation>Bitte setzen Sie das i1Pro auf die Kalibrierkachel und wählen Sie eine Normlichtart</translation>
    </message>
    <message>
        <source>Please put i1Pro3 on calibration plate and select an illumination standard. For M3 please mount the polarizing filter.</source>
        <translation>Bitte setzen Sie das i1Pro3 auf die Kalibrierkachel und wählen Sie eine Normlichtart. Für M3 bitte den Polfilter aufsetzen.</translation>
    </message>
    <message>
        <source>Please put the Myiro-1 on its calibration plate and select an illumination standard</source>
        <translation>Bitte setzen Sie das Myiro-1 auf seine Kalibrierkachel und wählen Sie eine Normlichtart</translation>
    </message>
</context>
<context>
    <name>NoMoreJobs</name>
    <message>
        <source>NO MORE JOBS</source>
        <translation>KEINE WEITEREN JOBS</translation>
    </message>
</context>
<context>
    <name>ProfilingEditingToggle</name>
    <message>
        <source>PROFILING</source>
        <translation>PROFILIERUNG</translation>
    </message>
    <message>
        <source>JOB EDITOR</source>
        <translation>JOB-EDITOR</translation>
    </message>
</context>
<context>
    <name>ProfilingProgress</name>
    <message>
        <source>complete</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>ABBRECHEN</translation>
    </message>
</context>
<context>
    <name>QAPatchInfo</name>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>max</source>
        <translation>max</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ORIGINATOR is missing</source>
        <translation>ORIGINATOR fehlt</translation>
    </message>
    <message>
        <source>DESCRIPTOR is missing</source>
        <translation>DESCRIPTOR fehlt</translation>
    </message>
    <message>
        <source>CREATED is missing</source>
        <translation>CREATED fehlt</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>QaBottomBar</name>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
    <message>
        <source>COMPARE PROFILE</source>
        <translation>PROFIL VERGLEICHEN</translation>
    </message>
    <message>
        <source>PROFILE NAME</source>
        <translation>PROFILNAME</translation>
    </message>
    <message>
        <source>QUIT</source>
        <translation>BEENDEN</translation>
    </message>
</context>
<context>
    <name>QaColorCorrectionList</name>
    <message>
        <source>Gray Edit</source>
        <translation>Graukorrektur</translation>
    </message>
    <message>
        <source>Color Edit</source>
        <translation>Farbkorrektur</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>ZURÜCKSETZEN</translation>
    </message>
</context>
<context>
    <name>QcPaintRules</name>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>PM</source>
        <translation>PM</translation>
    </message>
    <message>
        <source>PY</source>
        <translation>PY</translation>
    </message>
    <message>
        <source>PR</source>
        <translation>PR</translation>
    </message>
    <message>
        <source>PG</source>
        <translation>PG</translation>
    </message>
    <message>
        <source>PB</source>
        <translation>PB</translation>
    </message>
    <message>
        <source>SX</source>
        <translation>SX</translation>
    </message>
    <message>
        <source>S1</source>
        <translation>S1</translation>
    </message>
    <message>
        <source>S2</source>
        <translation>S2</translation>
    </message>
    <message>
        <source>S3</source>
        <translation>S3</translation>
    </message>
    <message>
        <source>S4</source>
        <translation>S4</translation>
    </message>
    <message>
        <source>S5</source>
        <translation>S5</translation>
    </message>
    <message>
        <source>S6</source>
        <translation>S6</translation>
    </message>
    <message>
        <source>S7</source>
        <translation>S7</translation>
    </message>
    <message>
        <source>S8</source>
        <translation>S8</translation>
    </message>
</context>
<context>
    <name>QualityControl</name>
    <message>
        <source>Metamorfoze V2 Extra Light</source>
        <translation>Metamorfoze V2 Extra Light</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light</source>
        <translation>Metamorfoze V2 Light</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full</source>
        <translation>Metamorfoze V2 Full</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation>ISO/TS 19264 Stufe A</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation>ISO/TS 19264 Stufe B</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation>ISO/TS 19264 Stufe C</translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light</source>
        <translation>Metamorfoze Extra Light</translation>
    </message>
    <message>
        <source>Metamorfoze Light</source>
        <translation>Metamorfoze Light</translation>
    </message>
    <message>
        <source>Metamorfoze Full</source>
        <translation>Metamorfoze Full</translation>
    </message>
    <message>
        <source>FADGI</source>
        <translation>FADGI</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
</context>
<context>
    <name>RawProfileToggle</name>
    <message>
        <source>PROFILE OF RAW SHOTS</source>
        <translation>PROFIL VON RAW-AUFNAHMEN</translation>
    </message>
    <message>
        <source>DCP</source>
        <translation>DCP</translation>
    </message>
    <message>
        <source>CAPTURE ONE</source>
        <translation>CAPTURE ONE</translation>
    </message>
</context>
<context>
    <name>ReferenceCheck</name>
    <message>
        <source>The reference &quot;%1&quot; cannot be read as CGATS text.</source>
        <translation>Die Referenz „%1“ lässt sich nicht als CGATS-Text lesen.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; cannot be read as CGATS text: %2.</source>
        <translation>Die Referenz „%1“ lässt sich nicht als CGATS-Text lesen: %2.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds no samples.</source>
        <translation>Die Referenz „%1“ enthält keine Messfelder.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds no colours: it needs the fields LAB_L, LAB_A and LAB_B, XYZ_X, XYZ_Y and XYZ_Z, or spectra.</source>
        <translation>Die Referenz „%1“ enthält keine Farben: Sie braucht die Felder LAB_L, LAB_A und LAB_B, XYZ_X, XYZ_Y und XYZ_Z oder Spektren.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; lacks %2, which its colours need.</source>
        <translation>Der Referenz „%1“ fehlen Felder, die ihre Farben brauchen: %2.</translation>
    </message>
    <message>
        <source>The spectra of the reference &quot;%1&quot; lie on no regular grid of wavelengths, and it holds no full XYZ or L*a*b* values.</source>
        <translation>Die Spektren der Referenz „%1“ liegen auf keinem regelmäßigen Raster von Wellenlängen, und sie enthält keine vollständigen XYZ- oder L*a*b*-Werte.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %3 values on its line where the format names %4 fields.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ hat in seiner Zeile %3 Werte, wo das Format %4 Felder nennt.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds &quot;%4&quot; in %3, which is not a number.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält „%4“ in %3; das ist keine Zahl.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: L* lies between 0 and 100.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält %4 in %3; das kann keine Farbe haben: L* liegt zwischen 0 und 100.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: a* and b* lie between -200 and 200.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält %4 in %3; das kann keine Farbe haben: a* und b* liegen zwischen -200 und 200.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: X, Y and Z are never negative.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält %4 in %3; das kann keine Farbe haben: X, Y und Z sind nie negativ.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: X, Y and Z lie below 1000 on any scale.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält %4 in %3; das kann keine Farbe haben: X, Y und Z liegen auf jeder Skala unter 1000.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: a reflectance lies between 0 and 2 (0 and 200 in percent), on the scale of the file&apos;s other samples.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ enthält %4 in %3; das kann keine Farbe haben: Ein Remissionswert liegt zwischen 0 und 2 (0 und 200 in Prozent), auf der Skala der übrigen Messfelder der Datei.</translation>
    </message>
    <message>
        <source>Please choose another reference for the chart &quot;%1&quot;.</source>
        <translation>Bitte wählen Sie eine andere Referenz für die Farbtafel „%1“.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; could not be opened: %2.</source>
        <translation>Die Referenz „%1“ konnte nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>es gibt sie nicht</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>sie ist ein Ordner</translation>
    </message>
    <message>
        <source>it is a pipe (FIFO), not a file</source>
        <translation>sie ist eine Pipe (FIFO), keine Datei</translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation>sie ist ein Socket, keine Datei</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>sie ist ein Gerät, keine Datei</translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation>Sie haben keine Rechte, sie zu lesen</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>sie ist größer als %1 MB</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;: patch &quot;%5&quot; has none.</source>
        <translation>Die Referenz „%1“ enthält %2 Messfelder für die %3 Farbfelder der Farbtafel „%4“: Das Farbfeld „%5“ hat keines.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;: %5 patches have none, the first &quot;%6&quot;.</source>
        <translation>Die Referenz „%1“ enthält %2 Messfelder für die %3 Farbfelder der Farbtafel „%4“: %5 Farbfelder haben keines, als erstes „%6“.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;, %5 of which it ignores.</source>
        <translation>Die Referenz „%1“ enthält %2 Messfelder für die %3 Farbfelder der Farbtafel „%4“, von denen sie %5 übergeht.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;.</source>
        <translation>Die Referenz „%1“ enthält %2 Messfelder für die %3 Farbfelder der Farbtafel „%4“.</translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; names the patch &quot;%2&quot; twice, in its samples %3 and %4; a patch takes its colour from one sample.</source>
        <translation>Die Referenz „%1“ nennt das Farbfeld „%2“ zweimal, in ihren Messfeldern %3 und %4; ein Farbfeld erhält seine Farbe aus einem einzigen Messfeld.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; names no patch of the chart &quot;%3&quot;.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ nennt kein Farbfeld der Farbtafel „%3“.</translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; names no patch of the chart &quot;%3&quot;: the reference holds %4 samples, the chart has %5 patches.</source>
        <translation>Das Messfeld „%2“ der Referenz „%1“ nennt kein Farbfeld der Farbtafel „%3“: Die Referenz enthält %4 Messfelder, die Farbtafel hat %5 Farbfelder.</translation>
    </message>
</context>
<context>
    <name>SelectTargets</name>
    <message>
        <source>Expert Mode - Define your Custom Information</source>
        <translation>Expertenmodus – Eigene Angaben festlegen</translation>
    </message>
    <message>
        <source>Please choose a reference file</source>
        <translation>Bitte wählen Sie eine Referenzdatei</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>SortToggle</name>
    <message>
        <source>SORT</source>
        <translation>SORTIERUNG</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>FIXED</source>
        <translation>FEST</translation>
    </message>
    <message>
        <source>You changed the Sorting</source>
        <translation>Sie haben die Sortierung geändert</translation>
    </message>
    <message>
        <source>Now your jobs will be sorted chronologically by last used</source>
        <translation>Ihre Jobs werden jetzt nach der letzten Verwendung sortiert</translation>
    </message>
</context>
<context>
    <name>StageAlert</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TargetBottomBar</name>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
    <message>
        <source>EXPERT MODE</source>
        <translation>EXPERTENMODUS</translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation>JOB SPEICHERN</translation>
    </message>
</context>
<context>
    <name>TargetSelectionRow</name>
    <message>
        <source>SELECT</source>
        <translation>WÄHLEN</translation>
    </message>
    <message>
        <source>ALREADY SELECTED</source>
        <translation>BEREITS GEWÄHLT</translation>
    </message>
    <message>
        <source>CLICK TO DESELECT / REMOVE INSTANCES</source>
        <translation>KLICKEN ZUM ABWÄHLEN / ENTFERNEN</translation>
    </message>
    <message>
        <source>CLICK TO ADD MORE INSTANCES</source>
        <translation>KLICKEN ZUM HINZUFÜGEN WEITERER EXEMPLARE</translation>
    </message>
    <message>
        <source>MANUFACTURER</source>
        <translation>HERSTELLER</translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation>MODELL</translation>
    </message>
    <message>
        <source>DEFAULT REFERENCE</source>
        <translation>STANDARDREFERENZ</translation>
    </message>
    <message>
        <source>PATCHES</source>
        <translation>FARBFELDER</translation>
    </message>
    <message>
        <source>COLUMNS</source>
        <translation>SPALTEN</translation>
    </message>
    <message>
        <source>ROWS</source>
        <translation>ZEILEN</translation>
    </message>
</context>
<context>
    <name>WhiteShading</name>
    <message>
        <source>or click to browse White Image for Shading</source>
        <translation>oder klicken, um das Weißbild für die Shading-Korrektur zu wählen</translation>
    </message>
    <message>
        <source>BACK</source>
        <translation>ZURÜCK</translation>
    </message>
</context>
<context>
    <name>k4_Job</name>
    <message>
        <source>Unnamed</source>
        <translation>Unbenannt</translation>
    </message>
</context>
<context>
    <name>k4_PreferencesDialog</name>
    <message>
        <source>Preferences Dialog</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>∆E in Color Patches: red starting from</source>
        <translation>∆E in Farbfeldern: rot ab</translation>
    </message>
    <message>
        <source>∆E in Neutral Patches: red starting from</source>
        <translation>∆E in Graufeldern: rot ab</translation>
    </message>
    <message>
        <source>∆Lightness in Neutral Patches: red starting from</source>
        <translation>∆Helligkeit in Graufeldern: rot ab</translation>
    </message>
    <message>
        <source>∆Chroma in Neutral Patches: red starting from</source>
        <translation>∆Buntheit in Graufeldern: rot ab</translation>
    </message>
    <message>
        <source>Overall ∆E Average: red starting from</source>
        <translation>∆E-Mittelwert insgesamt: rot ab</translation>
    </message>
    <message>
        <source>Quality Control Method</source>
        <translation>Verfahren der Qualitätskontrolle</translation>
    </message>
    <message>
        <source>Picker Area</source>
        <translation>Pipettenbereich</translation>
    </message>
    <message>
        <source>Picker Values</source>
        <translation>Pipettenwerte</translation>
    </message>
    <message>
        <source>ICC Version</source>
        <translation>ICC-Version</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Extra Light</source>
        <translation>Metamorfoze V2 Extra Light</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light</source>
        <translation>Metamorfoze V2 Light</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full</source>
        <translation>Metamorfoze V2 Full</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation>ISO/TS 19264 Stufe A</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation>ISO/TS 19264 Stufe B</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation>ISO/TS 19264 Stufe C</translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light</source>
        <translation>Metamorfoze Extra Light</translation>
    </message>
    <message>
        <source>Metamorfoze Light</source>
        <translation>Metamorfoze Light</translation>
    </message>
    <message>
        <source>Metamorfoze Full</source>
        <translation>Metamorfoze Full</translation>
    </message>
    <message>
        <source>FADGI</source>
        <translation>FADGI</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>1 x 1</source>
        <translation>1 x 1</translation>
    </message>
    <message>
        <source>3 x 3</source>
        <translation>3 x 3</translation>
    </message>
    <message>
        <source>5 x 5</source>
        <translation>5 x 5</translation>
    </message>
    <message>
        <source>Raw WB - Shading corrected</source>
        <translation>Raw WA – Shading-korrigiert</translation>
    </message>
    <message>
        <source>Raw WB</source>
        <translation>Raw WA</translation>
    </message>
    <message>
        <source>Raw - Shading corrected</source>
        <translation>Raw – Shading-korrigiert</translation>
    </message>
    <message>
        <source>Raw</source>
        <translation>Raw</translation>
    </message>
    <message>
        <source>2.0</source>
        <translation>2.0</translation>
    </message>
    <message>
        <source>4.4</source>
        <translation>4.4</translation>
    </message>
    <message>
        <source>english</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>german</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>french</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>italian</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>spanish</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>japanese</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>russian</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>Chinesisch</translation>
    </message>
    <message>
        <source>∆ab in Neutral Patches: red starting from</source>
        <translation>∆ab in Graufeldern: rot ab</translation>
    </message>
    <message>
        <source>GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</source>
        <translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation>
    </message>
    <message>
        <source>FRENCH: The changed language will take effect after the next start of the program.</source>
        <translation>La nouvelle langue sera appliquée au prochain démarrage du programme.</translation>
    </message>
    <message>
        <source>ITALIAN: The changed language will take effect after the next start of the program.</source>
        <translation>La nuova lingua sarà attiva al prossimo avvio del programma.</translation>
    </message>
    <message>
        <source>SPANISH: The changed language will take effect after the next start of the program.</source>
        <translation>El nuevo idioma se aplicará la próxima vez que se inicie el programa.</translation>
    </message>
    <message>
        <source>JAPANESE: The changed language will take effect after the next start of the program.</source>
        <translation>変更した言語は、次回プログラムを起動したときに有効になります。</translation>
    </message>
    <message>
        <source>RUSSIAN: The changed language will take effect after the next start of the program.</source>
        <translation>Новый язык вступит в силу при следующем запуске программы.</translation>
    </message>
    <message>
        <source>CHINESE: The changed language will take effect after the next start of the program.</source>
        <translation>更改的语言将在下次启动程序后生效。</translation>
    </message>
    <message>
        <source>ENGLISH: The changed language will take effect after the next start of the program.</source>
        <translation>The changed language will take effect after the next start of the program.</translation>
    </message>
</context>
<context>
    <name>k4_QaColorCorrections</name>
    <message>
        <source> not found! Do you want to select another profile?</source>
        <translation> nicht gefunden! Möchten Sie ein anderes Profil wählen?</translation>
    </message>
    <message>
        <source>Select Camera Profile</source>
        <translation>Kameraprofil wählen</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>k4_Report</name>
    <message>
        <source>Tessaro ombrel Profile Report</source>
        <translation>Tessaro ombrel Profilbericht</translation>
    </message>
    <message>
        <source>Camera Model:</source>
        <translation>Kameramodell:</translation>
    </message>
    <message>
        <source>Target File Name:</source>
        <translation>Dateiname des Targets:</translation>
    </message>
    <message>
        <source>Exposure Time:</source>
        <translation>Belichtungszeit:</translation>
    </message>
    <message>
        <source>f-stop:</source>
        <translation>Blende:</translation>
    </message>
    <message>
        <source>ISO Speed:</source>
        <translation>ISO-Empfindlichkeit:</translation>
    </message>
    <message>
        <source>Focal Length:</source>
        <translation>Brennweite:</translation>
    </message>
    <message>
        <source>Profile Name:</source>
        <translation>Profilname:</translation>
    </message>
    <message>
        <source>Profile Type:</source>
        <translation>Profiltyp:</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <source>Peak</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Std.Dev.</source>
        <translation>Std.-Abw.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Uniformity</source>
        <translation>Gleichmäßigkeit</translation>
    </message>
    <message>
        <source>Reflection</source>
        <translation>Reflexion</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Color Difference</source>
        <translation>Farbabstand</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Referenz</translation>
    </message>
    <message>
        <source> passed</source>
        <translation> bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light passed</source>
        <translation>Metamorfoze Extra Light bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Light passed</source>
        <translation>Metamorfoze Light bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Full passed</source>
        <translation>Metamorfoze Full bestanden</translation>
    </message>
    <message>
        <source>FADGI passed</source>
        <translation>FADGI bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level A passed</source>
        <translation>ISO/TS19264 Stufe A bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level B passed</source>
        <translation>ISO/TS19264 Stufe B bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level C passed</source>
        <translation>ISO/TS19264 Stufe C bestanden</translation>
    </message>
    <message>
        <source>Custom QC passed</source>
        <translation>Benutzerdefinierte QK bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Extra Light failed</source>
        <translation>Metamorfoze V2 Extra Light nicht bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light failed</source>
        <translation>Metamorfoze V2 Light nicht bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full failed</source>
        <translation>Metamorfoze V2 Full nicht bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light failed</source>
        <translation>Metamorfoze Extra Light nicht bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Light failed</source>
        <translation>Metamorfoze Light nicht bestanden</translation>
    </message>
    <message>
        <source>Metamorfoze Full failed</source>
        <translation>Metamorfoze Full nicht bestanden</translation>
    </message>
    <message>
        <source>FADGI failed</source>
        <translation>FADGI nicht bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level A failed</source>
        <translation>ISO/TS19264 Stufe A nicht bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level B failed</source>
        <translation>ISO/TS19264 Stufe B nicht bestanden</translation>
    </message>
    <message>
        <source>ISO/TS19264 Level C failed</source>
        <translation>ISO/TS19264 Stufe C nicht bestanden</translation>
    </message>
    <message>
        <source>Custom QCfailed</source>
        <translation>Benutzerdefinierte QK nicht bestanden</translation>
    </message>
    <message>
        <source>R %</source>
        <translation>R %</translation>
    </message>
    <message>
        <source>G %</source>
        <translation>G %</translation>
    </message>
    <message>
        <source>B %</source>
        <translation>B %</translation>
    </message>
    <message>
        <source>L*</source>
        <translation>L*</translation>
    </message>
    <message>
        <source>a*</source>
        <translation>a*</translation>
    </message>
    <message>
        <source>b*</source>
        <translation>b*</translation>
    </message>
    <message>
        <source>PDF Report File Name</source>
        <translation>Dateiname des Berichts</translation>
    </message>
    <message>
        <source>HTML Documents (*.html)</source>
        <translation>HTML-Dokumente (*.html)</translation>
    </message>
    <message>
        <source>∆E 76</source>
        <translation>∆E 76</translation>
    </message>
    <message>
        <source>∆E 94</source>
        <translation>∆E 94</translation>
    </message>
    <message>
        <source>∆E 2000</source>
        <translation>∆E 2000</translation>
    </message>
    <message>
        <source>∆E 2000L</source>
        <translation>∆E 2000L</translation>
    </message>
    <message>
        <source>∆E</source>
        <translation>∆E</translation>
    </message>
    <message>
        <source>you have no permission to write in its folder</source>
        <translation>Sie haben keine Schreibrechte für seinen Ordner</translation>
    </message>
    <message>
        <source>its folder is on a disk that cannot be written</source>
        <translation>sein Ordner liegt auf einem Datenträger, der nicht beschrieben werden kann</translation>
    </message>
    <message>
        <source>the disk has no room for it</source>
        <translation>auf dem Datenträger ist kein Platz dafür</translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation>sein Ordner existiert nicht</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>ein Ordner trägt diesen Namen</translation>
    </message>
    <message>
        <source>no file was named</source>
        <translation>es wurde keine Datei angegeben</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Support...</source>
        <translation>Support...</translation>
    </message>
    <message>
        <source>Show Intro</source>
        <translation>Einführung zeigen</translation>
    </message>
    <message>
        <source>About Tessaro ombrelRAW</source>
        <translation>Über Tessaro ombrelRAW</translation>
    </message>
    <message>
        <source>About Tessaro ombrelVideo</source>
        <translation>Über Tessaro ombrelVideo</translation>
    </message>
    <message>
        <source>About Tessaro ombrel</source>
        <translation>Über Tessaro ombrel</translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation>JOB SPEICHERN</translation>
    </message>
    <message>
        <source>A job with the same name already exists!</source>
        <translation>Einen Job mit diesem Namen gibt es bereits!</translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation>UMBENENNEN</translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation>ÜBERSCHREIBEN</translation>
    </message>
    <message>
        <source>Error, folder could not be created, please correct permissions!</source>
        <translation>Fehler: Der Ordner konnte nicht angelegt werden, bitte prüfen Sie die Zugriffsrechte!</translation>
    </message>
</context>
<context>
    <name>ombrelQt</name>
    <message>
        <source>https://www.tessaro.com/support/ombrel/film-curve-extraction</source>
        <translation>https://www.tessaro.com/support/ombrel/film-curve-extraction</translation>
    </message>
    <message>
        <source>Job not saved</source>
        <translation>Job nicht gespeichert</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a job: a name must not be empty, begin with a dot, or contain &quot;/&quot;, &quot;\&quot; or &quot;|&quot;.</source>
        <translation>„%1“ kann nicht der Name eines Jobs sein: Ein Name darf nicht leer sein, nicht mit einem Punkt beginnen und kein „/“, „\“ oder „|“ enthalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too long for the name of a job: a job is kept in a file named after it, so its name can have at most %2 characters (accented letters and other special characters count as two or more); this one has %3.</source>
        <translation>„%1“ ist zu lang für den Namen eines Jobs: Ein Job wird in einer Datei unter seinem Namen gespeichert, daher darf sein Name höchstens %2 Zeichen lang sein (Umlaute, Buchstaben mit Akzent und andere Sonderzeichen zählen doppelt oder mehr); dieser hat %3.</translation>
    </message>
    <message>
        <source>The job &quot;%1&quot; could not be saved. %2</source>
        <translation>Der Job „%1“ konnte nicht gespeichert werden. %2</translation>
    </message>
    <message>
        <source>Job not duplicated</source>
        <translation>Job nicht dupliziert</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a job.</source>
        <translation>„%1“ kann nicht der Name eines Jobs sein.</translation>
    </message>
    <message>
        <source>A job named &quot;%1&quot; exists already.</source>
        <translation>Ein Job namens „%1“ existiert bereits.</translation>
    </message>
    <message>
        <source>The job &quot;%1&quot; could not be written. %2</source>
        <translation>Der Job „%1“ konnte nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Error, not on calibration plate</source>
        <translation>Fehler: nicht auf der Kalibrierkachel</translation>
    </message>
    <message>
        <source>Error opening device</source>
        <translation>Fehler beim Öffnen des Geräts</translation>
    </message>
    <message>
        <source>Error, could not find a supported instrument</source>
        <translation>Fehler: kein unterstütztes Messgerät gefunden</translation>
    </message>
    <message>
        <source>Error initializing instrument</source>
        <translation>Fehler beim Initialisieren des Messgeräts</translation>
    </message>
    <message>
        <source>The measurement failed (instrument error %1). Nothing was stored: the patch keeps its previous reading. Please measure it again.</source>
        <translation>Die Messung ist fehlgeschlagen (Gerätefehler %1). Nichts wurde gespeichert: Das Farbfeld behält seinen bisherigen Messwert. Bitte messen Sie es erneut.</translation>
    </message>
    <message>
        <source>Sorry, could not write</source>
        <translation>Konnte leider nicht schreiben</translation>
    </message>
    <message>
        <source>Import new reference file…</source>
        <translation>Neue Referenzdatei importieren…</translation>
    </message>
    <message>
        <source>Please import this CxF file in Reference Review mode!</source>
        <translation>Bitte importieren Sie diese CxF-Datei im Modus zur Referenzprüfung!</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name a reference file.</source>
        <translation>„%1“ kann keine Referenzdatei benennen.</translation>
    </message>
    <message>
        <source>A reference file &quot;%1&quot; exists already; please choose another name.</source>
        <translation>Eine Referenzdatei „%1“ existiert bereits; bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>Set not saved</source>
        <translation>Set nicht gespeichert</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a set: a name must not be empty, begin with a dot, or contain &quot;/&quot;, &quot;\&quot; or &quot;|&quot;.</source>
        <translation>„%1“ kann nicht der Name eines Sets sein: Ein Name darf nicht leer sein, nicht mit einem Punkt beginnen und kein „/“, „\“ oder „|“ enthalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too long for the name of a set: a set is kept in a file named after it, so its name can have at most %2 characters (accented letters and other special characters count as two or more); this one has %3.</source>
        <translation>„%1“ ist zu lang für den Namen eines Sets: Ein Set wird in einer Datei unter seinem Namen gespeichert, daher darf sein Name höchstens %2 Zeichen lang sein (Umlaute, Buchstaben mit Akzent und andere Sonderzeichen zählen doppelt oder mehr); dieser hat %3.</translation>
    </message>
    <message>
        <source>The set &quot;%1&quot; could not be written.</source>
        <translation>Das Set „%1“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Pictures and camera raw files (%1)</source>
        <translation>Bilder und Kamera-Rohdateien (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>Could not open</source>
        <translation>Konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>No PDF manual is installed.</source>
        <translation>Es ist kein PDF-Handbuch installiert.</translation>
    </message>
    <message>
        <source>No PDF manual is installed: the program looked for %1 in %2.</source>
        <translation>Es ist kein PDF-Handbuch installiert: Das Programm hat %1 in %2 gesucht.</translation>
    </message>
    <message>
        <source>It is not used; the chart keeps its reference.</source>
        <translation>Sie wird nicht verwendet; die Farbtafel behält ihre Referenz.</translation>
    </message>
    <message>
        <source>Reference refused</source>
        <translation>Referenz abgelehnt</translation>
    </message>
    <message>
        <source>Reference not saved</source>
        <translation>Referenz nicht gespeichert</translation>
    </message>
    <message>
        <source>The reference file &quot;%1&quot; could not be copied: %2</source>
        <translation>Die Referenzdatei „%1“ konnte nicht kopiert werden: %2</translation>
    </message>
</context>
<context>
    <name>script</name>
    <message>
        <source>PROFILE TYPE</source>
        <translation>PROFILTYP</translation>
    </message>
    <message>
        <source>Profile Type</source>
        <translation>Profiltyp</translation>
    </message>
    <message>
        <source>Profiles are optimized for art reproduction, photography or for scanning originals.</source>
        <translation>Profile werden für Kunstreproduktion, Fotografie oder das Scannen von Vorlagen optimiert.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>TEMPERATURE</source>
        <translation>FARBTEMPERATUR</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>Farbtemperatur</translation>
    </message>
    <message>
        <source>Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw.</source>
        <translation>Erstellen Sie ein Profil aus einer Aufnahme oder aus Tageslicht- und Kunstlichtaufnahmen. Mit Letzteren können Sie den Temperaturregler in Adobe Camera Raw verwenden.</translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation>Wie Aufnahme</translation>
    </message>
    <message>
        <source>D65 + Std. Illuminant A</source>
        <translation>D65 + Normlichtart A</translation>
    </message>
    <message>
        <source>ILLUMINANTS</source>
        <translation>LICHTARTEN</translation>
    </message>
    <message>
        <source>Illuminant</source>
        <translation>Lichtart</translation>
    </message>
    <message>
        <source>Make a profile that simulates different lighting. Various CIE standards are selectable.</source>
        <translation>Erstellen Sie ein Profil, das eine andere Beleuchtung simuliert. Verschiedene CIE-Normlichtarten stehen zur Wahl.</translation>
    </message>
    <message>
        <source>CIE D50</source>
        <translation>CIE D50</translation>
    </message>
    <message>
        <source>Standard Illuminants</source>
        <translation>Normlichtarten</translation>
    </message>
    <message>
        <source>Fluorescent Illuminants</source>
        <translation>Leuchtstofflampen</translation>
    </message>
    <message>
        <source>Custom Illuminants</source>
        <translation>Eigene Lichtarten</translation>
    </message>
    <message>
        <source>Art Repro / Archival</source>
        <translation>Kunstrepro / Archiv</translation>
    </message>
    <message>
        <source>Photography</source>
        <translation>Fotografie</translation>
    </message>
    <message>
        <source>Scanner</source>
        <translation>Scanner</translation>
    </message>
    <message>
        <source>Repro+</source>
        <translation>Repro+</translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation>Graustufen</translation>
    </message>
    <message>
        <source>Photography (match Generic)</source>
        <translation>Fotografie (wie Generic)</translation>
    </message>
    <message>
        <source>EXPOSURE OFFSET</source>
        <translation>BELICHTUNGSKORREKTUR</translation>
    </message>
    <message>
        <source>Exposure Offset</source>
        <translation>Belichtungskorrektur</translation>
    </message>
    <message>
        <source>Increase the exposure by a multiple of half stops.</source>
        <translation>Erhöht die Belichtung um ein Vielfaches einer halben Blendenstufe.</translation>
    </message>
    <message>
        <source>Auto </source>
        <translation>Auto </translation>
    </message>
    <message>
        <source>None </source>
        <translation>Keine </translation>
    </message>
    <message>
        <source>GRAY EDIT</source>
        <translation>GRAUKORREKTUR</translation>
    </message>
    <message>
        <source>Gray Edit</source>
        <translation>Graukorrektur</translation>
    </message>
    <message>
        <source>A gray correction will be applied, based on specific gray patches in the selected target.</source>
        <translation>Eine Graukorrektur wird angewendet, gestützt auf bestimmte Graufelder des gewählten Targets.</translation>
    </message>
    <message>
        <source>COLOR EDIT</source>
        <translation>FARBKORREKTUR</translation>
    </message>
    <message>
        <source>Color Edit</source>
        <translation>Farbkorrektur</translation>
    </message>
    <message>
        <source>A color correction will be applied, based on specific color patches in the selected target.</source>
        <translation>Eine Farbkorrektur wird angewendet, gestützt auf bestimmte Farbfelder des gewählten Targets.</translation>
    </message>
    <message>
        <source>SHADING</source>
        <translation>SHADING</translation>
    </message>
    <message>
        <source>Shading</source>
        <translation>Shading</translation>
    </message>
    <message>
        <source>A second image of a gray or white card will be used to compensate for inhomogeneous lighting.</source>
        <translation>Eine zweite Aufnahme einer Grau- oder Weißkarte gleicht ungleichmäßige Ausleuchtung aus.</translation>
    </message>
    <message>
        <source>BATCH MODE</source>
        <translation>STAPELBETRIEB</translation>
    </message>
    <message>
        <source>Batch Mode</source>
        <translation>Stapelbetrieb</translation>
    </message>
    <message>
        <source>batch mode not implemented</source>
        <translation>Stapelbetrieb nicht verfügbar</translation>
    </message>
    <message>
        <source>PROFILE OPTIMIZATION</source>
        <translation>PROFILOPTIMIERUNG</translation>
    </message>
    <message>
        <source>Profile Optimization</source>
        <translation>Profiloptimierung</translation>
    </message>
    <message>
        <source>Color error is defined in ∆E. ∆E2000L is the newest formula.</source>
        <translation>Der Farbfehler wird in ∆E angegeben. ∆E2000L ist die neueste Formel.</translation>
    </message>
    <message>
        <source>WHITE POINT/EXP.COMP</source>
        <translation>WEISSPUNKT/BEL.-AUSGLEICH</translation>
    </message>
    <message>
        <source>White Point</source>
        <translation>Weißpunkt</translation>
    </message>
    <message>
        <source>Auto Exposure will make the identical profile from different exposures.</source>
        <translation>Die automatische Belichtung erstellt aus verschiedenen Belichtungen dasselbe Profil.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Auto Exposure</source>
        <translation>Automatische Belichtung</translation>
    </message>
    <message>
        <source>CONNECTION SPACE</source>
        <translation>VERBINDUNGSFARBRAUM</translation>
    </message>
    <message>
        <source>Connection Space</source>
        <translation>Verbindungsfarbraum</translation>
    </message>
    <message>
        <source>Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision.</source>
        <translation>Wählen Sie Lab, wenn Sie den Color Editor in Capture One verwenden möchten. Sonst ist XYZ genauer.</translation>
    </message>
    <message>
        <source>GRAY WEIGHT</source>
        <translation>GRAUGEWICHTUNG</translation>
    </message>
    <message>
        <source>Gray Weight</source>
        <translation>Graugewichtung</translation>
    </message>
    <message>
        <source>Gray Weight not implemented</source>
        <translation>Graugewichtung nicht verfügbar</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Much More</source>
        <translation>Viel mehr</translation>
    </message>
    <message>
        <source>QUALITY CONTROL</source>
        <translation>QUALITÄTSKONTROLLE</translation>
    </message>
    <message>
        <source>Quality Control</source>
        <translation>Qualitätskontrolle</translation>
    </message>
    <message>
        <source>Different quality control formulas can be selected to evaluate the final profile.</source>
        <translation>Zur Bewertung des fertigen Profils stehen verschiedene Verfahren der Qualitätskontrolle zur Wahl.</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>OBSERVER</source>
        <translation>BEOBACHTER</translation>
    </message>
    <message>
        <source>Observer</source>
        <translation>Beobachter</translation>
    </message>
    <message>
        <source>The ten degree observer is used for looking at large color areas.</source>
        <translation>Der 10°-Beobachter gilt für die Betrachtung großer Farbflächen.</translation>
    </message>
    <message>
        <source>2-Degree</source>
        <translation>2 Grad</translation>
    </message>
    <message>
        <source>10-Degree</source>
        <translation>10 Grad</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Kontrolle</translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation>Jobs</translation>
    </message>
    <message>
        <source>Drag &amp; Drop</source>
        <translation>Drag &amp; Drop</translation>
    </message>
    <message>
        <source>Place Grid</source>
        <translation>Raster platzieren</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Expert Mode</source>
        <translation>Expertenmodus</translation>
    </message>
    <message>
        <source>Multitargeting</source>
        <translation>Multitargeting</translation>
    </message>
    <message>
        <source>Illuminants</source>
        <translation>Lichtarten</translation>
    </message>
    <message>
        <source>Signal Colors</source>
        <translation>Signalfarben</translation>
    </message>
    <message>
        <source>Quality Statistics</source>
        <translation>Qualitätsstatistik</translation>
    </message>
    <message>
        <source>Compare Profile</source>
        <translation>Profil vergleichen</translation>
    </message>
    <message>
        <source>Create Jobs</source>
        <translation>Jobs erstellen</translation>
    </message>
    <message>
        <source>Manage Jobs</source>
        <translation>Jobs verwalten</translation>
    </message>
    <message>
        <source>Edit Jobs</source>
        <translation>Jobs bearbeiten</translation>
    </message>
    <message>
        <source>Drag the raw shot of your chart onto the job, or click to browse for it. While the shot loads, the job shows how far loading has come.</source>
        <translation>Ziehen Sie die Rohaufnahme Ihrer Farbtafel auf den Job, oder klicken Sie, um sie zu wählen. Während die Aufnahme lädt, zeigt der Job den Fortschritt.</translation>
    </message>
    <message>
        <source>The corners of the chart are found automatically and a quick profile is made at once. Each patch shows two triangles: the reference color and the color through the profile.</source>
        <translation>Die Ecken der Farbtafel werden automatisch gefunden, und sofort entsteht ein Schnellprofil. Jedes Farbfeld zeigt zwei Dreiecke: die Referenzfarbe und die Farbe durch das Profil.</translation>
    </message>
    <message>
        <source>Zoom and rotate the shot, and use the loupe to read the red, green and blue values of a pixel. A profile name is suggested for you.</source>
        <translation>Zoomen und drehen Sie die Aufnahme und lesen Sie mit der Lupe die Rot-, Grün- und Blauwerte eines Pixels ab. Ein Profilname wird Ihnen vorgeschlagen.</translation>
    </message>
    <message>
        <source>The expert settings decide which profile you get: a DCP from raw files, an ICC profile otherwise. Lock settings in the job editor so that they stay as they are.</source>
        <translation>Die Experteneinstellungen bestimmen, welches Profil Sie erhalten: ein DCP aus Rohdateien, sonst ein ICC-Profil. Sperren Sie Einstellungen im Job-Editor, damit sie bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>A job can hold several targets, for instance a color chart and a spectrally measured patch of a special pigment.</source>
        <translation>Ein Job kann mehrere Targets enthalten, zum Beispiel eine Farbtafel und ein spektral gemessenes Feld eines besonderen Pigments.</translation>
    </message>
    <message>
        <source>For a profile with two illuminants shoot the chart in daylight first (shown bluish), then under Tungsten light (shown yellowish).</source>
        <translation>Für ein Profil mit zwei Lichtarten fotografieren Sie die Farbtafel zuerst bei Tageslicht (bläulich dargestellt), dann bei Kunstlicht (gelblich dargestellt).</translation>
    </message>
    <message>
        <source>Signal colors show at a glance which patches pass quality control. Hover over a patch to read its values.</source>
        <translation>Signalfarben zeigen auf einen Blick, welche Farbfelder die Qualitätskontrolle bestehen. Zeigen Sie auf ein Farbfeld, um seine Werte zu lesen.</translation>
    </message>
    <message>
        <source>Read the Lab and LCh values of each patch. The quantifier slider starts at 50 %, and a dot marks the average.</source>
        <translation>Lesen Sie die Lab- und LCh-Werte jedes Farbfelds. Der Quantil-Regler beginnt bei 50 %, ein Punkt markiert den Mittelwert.</translation>
    </message>
    <message>
        <source>Compare your new profile with an existing profile of the same camera.</source>
        <translation>Vergleichen Sie Ihr neues Profil mit einem vorhandenen Profil derselben Kamera.</translation>
    </message>
    <message>
        <source>Create jobs for your daily work. Choosing &apos;D65 + Std. Illuminant A&apos; makes a job with two targets by itself.</source>
        <translation>Erstellen Sie Jobs für Ihre tägliche Arbeit. Mit „D65 + Normlichtart A“ entsteht von selbst ein Job mit zwei Targets.</translation>
    </message>
    <message>
        <source>Sort your jobs, deactivate the ones you do not need, delete or duplicate them.</source>
        <translation>Sortieren Sie Ihre Jobs, deaktivieren Sie die nicht benötigten, löschen oder duplizieren Sie sie.</translation>
    </message>
    <message>
        <source>Change the reference files and the expert settings of a job at any time.</source>
        <translation>Ändern Sie die Referenzdateien und die Experteneinstellungen eines Jobs jederzeit.</translation>
    </message>
    <message>
        <source>Select your Job</source>
        <translation>Wählen Sie Ihren Job</translation>
    </message>
    <message>
        <source>Manage your Jobs</source>
        <translation>Ihre Jobs verwalten</translation>
    </message>
    <message>
        <source>Targets Overview</source>
        <translation>Übersicht der Targets</translation>
    </message>
    <message>
        <source>Select your Target</source>
        <translation>Wählen Sie Ihr Target</translation>
    </message>
    <message>
        <source>Measure your Target</source>
        <translation>Messen Sie Ihr Target</translation>
    </message>
    <message>
        <source>Film Curve Missing</source>
        <translation>Filmkurve fehlt</translation>
    </message>
    <message>
        <source>Extract Film Curve</source>
        <translation>Filmkurve gewinnen</translation>
    </message>
    <message>
        <source>Supply White Image for Shading</source>
        <translation>Weißbild für die Shading-Korrektur liefern</translation>
    </message>
    <message>
        <source>Place the Grid</source>
        <translation>Raster platzieren</translation>
    </message>
    <message>
        <source>Creating Profile...</source>
        <translation>Profil wird erstellt...</translation>
    </message>
    <message>
        <source>Cannot Save Job</source>
        <translation>Job kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>requires spectral reference</source>
        <translation>erfordert spektrale Referenzdaten</translation>
    </message>
    <message>
        <source>Daylight (D65)</source>
        <translation>Tageslicht (D65)</translation>
    </message>
    <message>
        <source>Daylight shot (D65)</source>
        <translation>Tageslichtaufnahme (D65)</translation>
    </message>
    <message>
        <source>Tungsten (A)</source>
        <translation>Kunstlicht (A)</translation>
    </message>
    <message>
        <source>Tungsten shot (Std. Illuminant A)</source>
        <translation>Kunstlichtaufnahme (Normlichtart A)</translation>
    </message>
    <message>
        <source>New Job</source>
        <translation>Neuer Job</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation>ISO/TS 19264 Stufe A</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation>ISO/TS 19264 Stufe B</translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation>ISO/TS 19264 Stufe C</translation>
    </message>
</context>
</TS>
