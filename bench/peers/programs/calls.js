// Function calls: a recursive one and a plain one with three arguments.
function fib(n) {
    if (n < 2) return n;
    return fib(n - 1) + fib(n - 2);
}
function add3(a, b, c) {
    return a + b + c;
}
function run() {
    var s = 0;
    for (var i = 0; i < 100000; i++) s = add3(s, i, 1) % 1000003;
    return "fib " + fib(22) + " sum " + s;
}
