// Building strings by += in a loop: one string of 20,000 one-character appends, and 500 lines
// of 100 appends of a number each, every line then read.
function run() {
    var s = "";
    for (var i = 0; i < 20000; i++) s += "x";
    var chars = 0;
    var zeros = 0;
    for (var r = 0; r < 500; r++) {
        var line = "";
        for (var j = 0; j < 100; j++) line += (j + r) % 10;
        chars += line.length;
        if (line.charAt(50) == "0") zeros++;
    }
    return s.length + " " + s.substr(19990, 5) + " " + chars + " " + zeros;
}
