.pragma library
// Opens a FileDialog in `folder` (a local-file URL). Beside the program's
// widgets Qt shows a widget file dialog, which is made on the first open and
// only then takes a folder; the folder given before opening counts for the
// other kinds. So it is given before and again after opening.
function openIn(dialog, folder) {
    dialog.folder = folder;
    dialog.open();
    dialog.folder = folder;
}
