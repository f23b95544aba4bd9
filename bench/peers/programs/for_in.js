// for..in over an object of a hundred properties (the sum does not depend on the order).
function run() {
    var o = {};
    for (var i = 0; i < 100; i++) o["k" + i] = i;
    var sum = 0;
    var count = 0;
    for (var r = 0; r < 1000; r++) {
        for (var key in o) {
            sum += o[key];
            count++;
        }
    }
    return count + " " + sum;
}
