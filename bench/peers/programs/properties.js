// Property reads and writes on objects, a nested object and array elements.
function run() {
    var o = {a: 1, b: 2, c: 3, inner: {v: 0}};
    var arr = [];
    for (var i = 0; i < 1000; i++) arr[i] = i;
    var s = 0;
    for (var j = 0; j < 60000; j++) {
        o.a = o.b + o.c;
        o.inner.v = (o.inner.v + o.a + j) % 1000;
        o.b = j & 15;
        s = (s + arr[j % 1000] + o.inner.v) % 1000003;
    }
    return s + " " + o.a + " " + o.inner.v;
}
