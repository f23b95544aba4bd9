// Closures: counters that keep state, and adders made and called at once.
function makeCounter(step) {
    var n = 0;
    return function () {
        n += step;
        return n;
    };
}
function makeAdder(a) {
    return function (b) { return a + b; };
}
function run() {
    var counters = [];
    for (var i = 0; i < 100; i++) counters.push(makeCounter(i));
    var total = 0;
    for (var r = 0; r < 500; r++) {
        for (var c = 0; c < 100; c++) total = (total + counters[c]()) % 1000003;
    }
    var s = 0;
    for (var k = 0; k < 20000; k++) s = makeAdder(k)(s) % 1000003;
    return total + " " + s;
}
