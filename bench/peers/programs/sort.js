// Array sort with a comparator function, ascending and descending.
function run() {
    var seed = 42;
    var a = [];
    for (var i = 0; i < 10000; i++) {
        seed = (seed * 16807) % 2147483647;
        a.push(seed % 100000);
    }
    a.sort(function (x, y) { return x - y; });
    var check = 0;
    for (var k = 0; k < a.length; k += 10) check = (check + a[k] * k) % 1000003;
    var b = a.slice(0, 3000);
    b.sort(function (x, y) { return y - x; });
    return a[0] + " " + a[a.length - 1] + " " + check + " " + b[0] + " " + b[2999];
}
