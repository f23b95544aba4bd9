// Array push and pop, element writes, join, concat, slice and reverse.
function run() {
    var a = [];
    var s = 0;
    for (var r = 0; r < 20; r++) {
        for (var i = 0; i < 2000; i++) a.push(i * r);
        while (a.length > 0) s = (s + a.pop()) % 1000003;
    }
    var b = [];
    for (var j = 0; j < 5000; j++) b[j] = j;
    var joined = b.join(",");
    var c = b.concat(b).slice(4990, 5020);
    c.reverse();
    return s + " " + joined.length + " " + c[0] + " " + c[29] + " " + c.length;
}
