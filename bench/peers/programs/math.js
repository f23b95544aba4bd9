// Number work through Math: floor, sqrt, abs, max, and the conditional operator.
function run() {
    var s = 0;
    for (var i = 1; i < 50000; i++) {
        s += Math.floor(Math.sqrt(i)) + Math.abs(i % 7 - 3) + Math.max(i % 5, 2) + (i % 3 == 0 ? 1 : 0);
    }
    return s;
}
