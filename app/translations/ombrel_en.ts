<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AlertDeleteJob</name>
    <message>
        <source>DELETE JOB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you delete this Job all settings and information will be lost. Are you sure ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertDeleteSet</name>
    <message>
        <source>DELETE SET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you delete this Set all settings and information will be lost. Are you sure ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DELETE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertDuplicateJob</name>
    <message>
        <source>TYPE NEW JOBNAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertDuplicateSet</name>
    <message>
        <source>TYPE NEW SET NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertGeneric</name>
    <message>
        <source>MESSAGE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertJobCompleted</name>
    <message>
        <source>Profile creation successfully completed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertMultiTarget</name>
    <message>
        <source>ATTENTION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you select more than one Target your current Job will be a Multitargeting Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CONTINUE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertNameBase</name>
    <message>
        <source>Enter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertOKCancel</name>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TITLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MESSAGE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertSaveJob</name>
    <message>
        <source>TYPE JOBNAME TO SAVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>START PROFILING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADD NEW JOB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AlertSaveSet</name>
    <message>
        <source>TYPE SET NAME TO SAVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloseBottomBar</name>
    <message>
        <source>CLOSE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CppImageWidget</name>
    <message>
        <source>QC Quality Criteria Passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QC Quality Criteria Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10%/mean/90% ΔE:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: it is no picture the program opens (a camera raw file, TIFF, JPEG or PNG), or the file is damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error loading Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, either targetdefinition or reference data are malformed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read the Capture One TIFF!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is not a Capture One TIFF!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is from wrong camera!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File has wrong aspect ratio!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chart not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 was not found in &quot;%2&quot;. Drag the grid&apos;s corners onto the chart&apos;s outer patches, or drop a shot that shows the whole chart.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Reference Data in job, Reference Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write intermediate files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write files for profile &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad pixel data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad pixel data for profile &apos;%1&apos;, did you position the grid correctly?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target contains no samples for profile &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find destination directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No directory &apos;%1&apos; found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile creation is running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A profile is being made. Wait until it is done, or cancel it, before you start another.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write profile &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write buffer &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile creation returned an error code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborted by user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile creation aborted by user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report &quot;%1&quot; could not be written: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference data refused</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CxfReference</name>
    <message>
        <source>an object lies inside another object (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds more than %1 objects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a wavelength range without whole numbers (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is no well-formed XML: %1 (line %2, column %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the object Id &quot;%1&quot; is no sample name (up to 31 letters, digits, &quot;.&quot;, &quot;_&quot; or &quot;-&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds no object with a Lab colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the spectra have %1 values, more than %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file gives no wavelength range for its spectra</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the wavelength range (start %1 nm, increment %2 nm) is no usable one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sample &quot;%1&quot; holds &quot;%2&quot; in %3, which is no number (line %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 nm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>value %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sample &quot;%1&quot; holds &quot;%2&quot; at %3 in ReflectanceSpectrum, which is no number (line %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the spectrum of sample &quot;%1&quot; has %2 values, others have %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The CxF file &quot;%1&quot; cannot be used: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference file &quot;%1&quot; cannot be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeltaEGroup</name>
    <message>
        <source>REPORT</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopServices</name>
    <message>
        <source>Could not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xdg-open (Debian package xdg-utils) is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xdg-open stopped unexpectedly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the desktop has no program for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the program that should open it failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xdg-open ended with code %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>xdg-open did not start (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be opened: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no program to open it was found, and %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No file manager showed %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DropOverlay</name>
    <message>
        <source>DRAG &amp; DROP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>or click to browse Targetshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpertBottomBar</name>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpertModeBar</name>
    <message>
        <source>MY SET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXPERT SETTING SET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type for new or load other set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE SET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A set with the same name already exists!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DELETE CURRENT SET</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExpertModeToggle</name>
    <message>
        <source>All Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital Camera Profiles (RAW)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture One Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ICC Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilmCurveExtraction</name>
    <message>
        <source>or click to browse TIFF from Capture One</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capture One TIFF files (*.tif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilmCurveMissing</name>
    <message>
        <source>Could not find a Film Curve!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please load the corresponding TIFF processed in Capture One with these settings:
ICC Profile: &apos;Embed camera profile&apos;
Curve: &apos;Linear Response&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrontPage</name>
    <message>
        <source>There is no job to profile with yet. A job holds the charts you photograph and how their profile is made. Make your first one in the JOB EDITOR.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NEW JOB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GridBottomBar</name>
    <message>
        <source>NEXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK/SAVE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROFILE NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SELECT REFERENCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CREATE NEW REFERENCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ROWS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a reference file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GridPlacement</name>
    <message>
        <source>NEXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>START PROFILING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place the Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE PROFILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A profile with the same name already exists!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GRID NOT PLACED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chart was not found in the shot and the grid has not been moved since: a profile from it would not describe the camera. Drag the grid&apos;s corners onto the chart&apos;s outer patches first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PLACE THE GRID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROFILE ANYWAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHOTS SWAPPED?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chart wants the daylight (D65) shot and its clone the tungsten (Std. Illuminant A) shot, but the first shot is much redder than the second. Go back and drop the shots in that order, or profile them as they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageDropArea</name>
    <message>
        <source>Please choose a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DRAG &amp; DROP</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageLoading</name>
    <message>
        <source>it is a TIFF whose colour channels are stored one after the other; save it with interleaved (per pixel) channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a TIFF stored in tiles; save it in strips, as most programs do</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a TIFF of subsampled YCbCr without JPEG compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a TIFF of %1-bit samples; 8 and 16-bit integers and 32-bit floating point are read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than the program loads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is damaged or cut short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a TIFF of a compression the program does not read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is only %1 x %2 pixels; a chart of %3 x %4 patches needs a shot of at least %5 x %6 pixels (%7 pixels for each patch)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Intro1</name>
    <message>
        <source>Welcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>to the new ombrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the most accurate profiling software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start tour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OPEN PDF MANUAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip and start profiling</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start profiling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don´t show intro again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobListRow</name>
    <message>
        <source>JOBNAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CALCULATION PARAMETER SET</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobManagerBottomBar</name>
    <message>
        <source>NEW</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobSettings</name>
    <message>
        <source>Parameter is locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The parameter won&apos;t be changeable during the job procedure.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JobView</name>
    <message>
        <source>JOBNAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REFERENCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CALCULATION PARAMETER SET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QC-SET</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainToolbar</name>
    <message>
        <source>Introduction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select your Job</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ManageJobs</name>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DELETE JOB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Measure</name>
    <message>
        <source>Measure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please use the measure button on the side of the instrument to measure!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please put i1Pro on calibration plate and select an illumination standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please put i1Pro3 on calibration plate and select an illumination standard. For M3 please mount the polarizing filter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please put the Myiro-1 on its calibration plate and select an illumination standard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NoMoreJobs</name>
    <message>
        <source>NO MORE JOBS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfilingEditingToggle</name>
    <message>
        <source>PROFILING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JOB EDITOR</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfilingProgress</name>
    <message>
        <source>complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAPatchInfo</name>
    <message>
        <source>Reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>max</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ORIGINATOR is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DESCRIPTOR is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CREATED is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QaBottomBar</name>
    <message>
        <source>START</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COMPARE PROFILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROFILE NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUIT</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QaColorCorrectionList</name>
    <message>
        <source>Gray Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RESET</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QcPaintRules</name>
    <message>
        <source>GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S8</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QualityControl</name>
    <message>
        <source>Metamorfoze V2 Extra Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FADGI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RawProfileToggle</name>
    <message>
        <source>PROFILE OF RAW SHOTS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DCP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CAPTURE ONE</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReferenceCheck</name>
    <message>
        <source>The reference &quot;%1&quot; cannot be read as CGATS text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; cannot be read as CGATS text: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds no samples.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds no colours: it needs the fields LAB_L, LAB_A and LAB_B, XYZ_X, XYZ_Y and XYZ_Z, or spectra.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; lacks %2, which its colours need.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spectra of the reference &quot;%1&quot; lie on no regular grid of wavelengths, and it holds no full XYZ or L*a*b* values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %3 values on its line where the format names %4 fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds &quot;%4&quot; in %3, which is not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: L* lies between 0 and 100.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: a* and b* lie between -200 and 200.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: X, Y and Z are never negative.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: X, Y and Z lie below 1000 on any scale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; holds %4 in %3, which no colour can have: a reflectance lies between 0 and 2 (0 and 200 in percent), on the scale of the file&apos;s other samples.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose another reference for the chart &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a pipe (FIFO), not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a socket, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you have no permission to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;: patch &quot;%5&quot; has none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;: %5 patches have none, the first &quot;%6&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;, %5 of which it ignores.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; holds %2 samples for the %3 patches of the chart &quot;%4&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; could not be opened: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference &quot;%1&quot; names the patch &quot;%2&quot; twice, in its samples %3 and %4; a patch takes its colour from one sample.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; names no patch of the chart &quot;%3&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample &quot;%2&quot; of the reference &quot;%1&quot; names no patch of the chart &quot;%3&quot;: the reference holds %4 samples, the chart has %5 patches.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectTargets</name>
    <message>
        <source>Expert Mode - Define your Custom Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose a reference file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SortToggle</name>
    <message>
        <source>SORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FIXED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You changed the Sorting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now your jobs will be sorted chronologically by last used</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StageAlert</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TargetBottomBar</name>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXPERT MODE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TargetSelectionRow</name>
    <message>
        <source>SELECT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALREADY SELECTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLICK TO DESELECT / REMOVE INSTANCES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CLICK TO ADD MORE INSTANCES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MANUFACTURER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MODEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DEFAULT REFERENCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PATCHES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLUMNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ROWS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WhiteShading</name>
    <message>
        <source>or click to browse White Image for Shading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BACK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k4_Job</name>
    <message>
        <source>Unnamed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k4_PreferencesDialog</name>
    <message>
        <source>Preferences Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E in Color Patches: red starting from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E in Neutral Patches: red starting from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆Lightness in Neutral Patches: red starting from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆Chroma in Neutral Patches: red starting from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overall ∆E Average: red starting from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality Control Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picker Area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picker Values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ICC Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Extra Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FADGI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 x 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 x 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 x 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw WB - Shading corrected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw WB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw - Shading corrected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>english</source>
        <translation>English</translation>
    </message>
    <message>
        <source>german</source>
        <translation>German</translation>
    </message>
    <message>
        <source>french</source>
        <translation>French</translation>
    </message>
    <message>
        <source>italian</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>spanish</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>∆ab in Neutral Patches: red starting from</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Camera Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>k4_Report</name>
    <message>
        <source>Tessaro ombrel Profile Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Model:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target File Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>f-stop:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO Speed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focal Length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Peak</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Std.Dev.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uniformity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Light passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Full passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FADGI passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level A passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level B passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level C passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom QC passed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Extra Light failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Light failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze V2 Full failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Extra Light failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Light failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metamorfoze Full failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FADGI failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level A failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level B failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS19264 Level C failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom QCfailed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>b*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Report File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTML Documents (*.html)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E 76</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E 94</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E 2000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E 2000L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∆E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>you have no permission to write in its folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder is on a disk that cannot be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk has no room for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no file was named</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Intro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Tessaro ombrelRAW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Tessaro ombrelVideo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Tessaro ombrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SAVE JOB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A job with the same name already exists!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RENAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OVERWRITE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, folder could not be created, please correct permissions!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ombrelQt</name>
    <message>
        <source>https://www.tessaro.com/support/ombrel/film-curve-extraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job not saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a job: a name must not be empty, begin with a dot, or contain &quot;/&quot;, &quot;\&quot; or &quot;|&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too long for the name of a job: a job is kept in a file named after it, so its name can have at most %2 characters (accented letters and other special characters count as two or more); this one has %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job &quot;%1&quot; could not be saved. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job not duplicated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A job named &quot;%1&quot; exists already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job &quot;%1&quot; could not be written. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, not on calibration plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error opening device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, could not find a supported instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error initializing instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The measurement failed (instrument error %1). Nothing was stored: the patch keeps its previous reading. Please measure it again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sorry, could not write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import new reference file…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please import this CxF file in Reference Review mode!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name a reference file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A reference file &quot;%1&quot; exists already; please choose another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set not saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be the name of a set: a name must not be empty, begin with a dot, or contain &quot;/&quot;, &quot;\&quot; or &quot;|&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too long for the name of a set: a set is kept in a file named after it, so its name can have at most %2 characters (accented letters and other special characters count as two or more); this one has %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The set &quot;%1&quot; could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures and camera raw files (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No PDF manual is installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No PDF manual is installed: the program looked for %1 in %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not used; the chart keeps its reference.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference not saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The reference file &quot;%1&quot; could not be copied: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>script</name>
    <message>
        <source>PROFILE TYPE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles are optimized for art reproduction, photography or for scanning originals.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEMPERATURE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As Shot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D65 + Std. Illuminant A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ILLUMINANTS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Illuminant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make a profile that simulates different lighting. Various CIE standards are selectable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CIE D50</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard Illuminants</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fluorescent Illuminants</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom Illuminants</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Art Repro / Archival</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repro+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grayscale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photography (match Generic)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXPOSURE OFFSET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure Offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase the exposure by a multiple of half stops.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GRAY EDIT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A gray correction will be applied, based on specific gray patches in the selected target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLOR EDIT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A color correction will be applied, based on specific color patches in the selected target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SHADING</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A second image of a gray or white card will be used to compensate for inhomogeneous lighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BATCH MODE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>batch mode not implemented</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROFILE OPTIMIZATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile Optimization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color error is defined in ∆E. ∆E2000L is the newest formula.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WHITE POINT/EXP.COMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>White Point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Exposure will make the identical profile from different exposures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Exposure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CONNECTION SPACE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GRAY WEIGHT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray Weight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray Weight not implemented</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Much More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUALITY CONTROL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Different quality control formulas can be selected to evaluate the final profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OBSERVER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Observer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The ten degree observer is used for looking at large color areas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2-Degree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10-Degree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag &amp; Drop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expert Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multitargeting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Illuminants</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signal Colors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag the raw shot of your chart onto the job, or click to browse for it. While the shot loads, the job shows how far loading has come.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The corners of the chart are found automatically and a quick profile is made at once. Each patch shows two triangles: the reference color and the color through the profile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom and rotate the shot, and use the loupe to read the red, green and blue values of a pixel. A profile name is suggested for you.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The expert settings decide which profile you get: a DCP from raw files, an ICC profile otherwise. Lock settings in the job editor so that they stay as they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A job can hold several targets, for instance a color chart and a spectrally measured patch of a special pigment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For a profile with two illuminants shoot the chart in daylight first (shown bluish), then under Tungsten light (shown yellowish).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Signal colors show at a glance which patches pass quality control. Hover over a patch to read its values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the Lab and LCh values of each patch. The quantifier slider starts at 50 %, and a dot marks the average.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare your new profile with an existing profile of the same camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create jobs for your daily work. Choosing &apos;D65 + Std. Illuminant A&apos; makes a job with two targets by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort your jobs, deactivate the ones you do not need, delete or duplicate them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the reference files and the expert settings of a job at any time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select your Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage your Jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Targets Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select your Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measure your Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Film Curve Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract Film Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Supply White Image for Shading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Place the Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating Profile...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot Save Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>requires spectral reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight (D65)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight shot (D65)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tungsten (A)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tungsten shot (Std. Illuminant A)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO/TS 19264 Level C</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
