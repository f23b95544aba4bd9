// Object creation by constructor and literal, and method calls through the prototype.
function Point(x, y) {
    this.x = x;
    this.y = y;
}
Point.prototype.add = function (p) { return new Point(this.x + p.x, this.y + p.y); };
Point.prototype.dot = function (p) { return this.x * p.x + this.y * p.y; };
function run() {
    var acc = new Point(0, 0);
    var d = 0;
    var tags = 0;
    for (var i = 0; i < 30000; i++) {
        var p = new Point(i % 7, i % 11);
        acc = acc.add(p);
        d = (d + p.dot(acc)) % 1000003;
        var tag = {id: i, even: i % 2 == 0};
        if (tag.even) tags++;
    }
    return acc.x + "," + acc.y + " " + d + " " + tags;
}
