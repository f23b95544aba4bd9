function add(a, b) { return a + b; }
var f = function (x) { return x ? -x : ~x; };
var o = {name: "n", list: [1, 2.5, 0x1F, "s\n\t\u00e9"], nested: {deep: null}};
o.list.push(add(1, f(2)));
delete o.name;
trace(o instanceof Object);
try { throw new Error("e"); } catch (e) { trace(e.message); } finally { trace("done"); }
with (o) { trace(nested); }
tellTarget ("_root") { gotoAndStop(2); }
