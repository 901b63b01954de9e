.pragma library
// Controls report to their owner by calling a named function on the item the
// owner handed them (parentItem or superItem); no owner or no such function
// means no call. The arguments after the name are passed on.
function call(target, name) {
    if (!target || typeof target[name] !== "function")
        return undefined;
    return target[name].apply(target, Array.prototype.slice.call(arguments, 2));
}

// The forbidden characters of names that become file names; the controller
// checks names again, this only keeps them out of the fields.
var nameCharacters = /^[^\\\/:*?"<>|]*$/;
