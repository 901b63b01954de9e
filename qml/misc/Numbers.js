.pragma library
// Numbers as the pages show them.

// One decimal, as the controller writes its texts: a value that rounds to
// zero reads "0.0", never "-0.0".
function oneDecimal(value) {
    var text = Number(value).toFixed(1);
    return text === "-0.0" ? "0.0" : text;
}
