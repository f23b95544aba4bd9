// Prepended to every program for node: the two player functions the programs use.
function trace(value) { console.log(value === undefined ? "undefined" : String(value)); }
function getTimer() { return performance.now(); }
